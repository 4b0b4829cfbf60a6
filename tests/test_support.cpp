// Gives every test folder's support library at least one source (and a home for
// its precompiled headers) when the folder has no helper_*.cpp of its own, and
// holds the helpers of test_support.h.
#include "test_support.h"

#include <QFile>

QByteArray ReadDirect(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
