#include "sheet/SheetDocuments.h"

#include "doc/SleevixDoc.h"

#include <QRegularExpression>

namespace sheet {

void ApplyOpenedState(CSleevixDoc& doc)
{
    std::int32_t w = 0, h = 0;
    if (!doc.GetAppliedLabelSize(w, h))
        return;
    doc.m_nLabelWidth = w;
    doc.m_nLabelHeight = h;
    if (kLabelTypes[doc.m_nLabelType].resetsLineCount)
        doc.m_nLineCount = 0;
}

bool LoadLabelDocument(const QString& path, CSleevixDoc& doc, QString* error)
{
    QString why;
    if (!doc.ReadFile(path, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    ApplyOpenedState(doc);
    return true;
}

void SharePicture(CPicture& to, const CPicture& from)
{
    // A loaded picture is immutable, so sharing its source is as good as a copy.
    to.m_nWidth = from.m_nWidth;
    to.m_nHeight = from.m_nHeight;
    to.m_hmWidth = from.m_hmWidth;
    to.m_hmHeight = from.m_hmHeight;
    to.m_pPicture = from.m_pPicture;
    to.m_strPath = from.m_strPath;
    to.m_bLoaded = from.m_bLoaded;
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
