// Runs the command line in-process and keeps what it printed, for the command-line tests.
#pragma once

#include "app/CommandLine.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

inline CliResult RunCli(const QStringList& args)
{
    CliResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = RunCommandLine(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The whole file, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
