// Writes the manual page sleevix(1) to the file named by its one argument; the
// build runs it, so that the page always lists the options the programs take.
#include "app/CommandHelp.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sleevix_manual OUT.1\n");
        return 1;
    }
    QFile out(QFile::decodeName(argv[1]));
    const QByteArray page = CommandLineManual().toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size() || !out.flush()) {
        std::fprintf(stderr, "sleevix_manual: cannot write %s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
