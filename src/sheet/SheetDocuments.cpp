#include "sheet/SheetDocuments.h"

#include "doc/SleevixDoc.h"

#include <QRegularExpression>

namespace sheet {

bool LoadLabelDocument(const QString& path, CLabelData& label, QString* error)
{
    CSleevixDoc doc;
    QString why;
    if (!doc.ReadFile(path, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    label = doc.Data();
    return true;
}

bool ParseLabelArgument(const QString& arg, QString* path, int* copies, QString* error)
{
    static const QRegularExpression count(QStringLiteral("^(.+):([+-]?[0-9]+)$"));
    const QRegularExpressionMatch m = count.match(arg);
    if (!m.hasMatch()) {
        *path = arg;
        *copies = 1;
        return true;
    }
    bool ok = false;
    const qlonglong n = m.captured(2).toLongLong(&ok);
    if (!ok || n < 0 || n > kMaxCopies) {
        if (error)
            *error = QStringLiteral("bad number of copies \"%1\" in \"%2\": expected 0 to %3")
                         .arg(m.captured(2), arg)
                         .arg(kMaxCopies);
        return false;
    }
    *path = m.captured(1);
    *copies = int(n);
    return true;
}

} // namespace sheet
