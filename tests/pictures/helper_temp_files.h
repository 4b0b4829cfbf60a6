#pragma once
// A test fixture with a folder of its own, removed afterwards, and a way to
// put a file with given bytes into it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TempFilesTest : public ::testing::Test {
protected:
    // Writes bytes to name in the fixture's folder; returns the file's path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};
