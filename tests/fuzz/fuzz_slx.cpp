// Feeds arbitrary bytes to the .slx reader. Whatever loads must save, load back
// to the same bytes, and show as valid JSON; whatever fails must leave the
// document exactly as it was.
#include "doc/DocJson.h"
#include "doc/SleevixDoc.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    CSleevixDoc doc;
    doc.Edit([&](CLabelData& d) { d.m_strText = QStringLiteral("before"); });
    const QByteArray before = doc.Save();
    QString error;
    // The picture is not read: its path comes from the input and could name
    // anything on this machine.
    if (!doc.LoadFields(bytes, &error)) {
        if (error != QStringLiteral("Unexpected file format.") || doc.Save() != before)
            std::abort();
        return 0;
    }

    const QByteArray saved = doc.Save();
    CSleevixDoc again;
    if (!again.LoadFields(saved, &error) || again.Save() != saved)
        std::abort();
    // An empty path is safe to load for real, and must give the same document.
    if (doc.Data().m_picture.GetPath().isEmpty()) {
        CSleevixDoc full;
        full.Edit([&](CLabelData& d) { d.m_strText = QStringLiteral("before"); });
        if (!full.Load(bytes, &error) || full.Save() != saved)
            std::abort();
    }

    QJsonParseError parse;
    QJsonDocument::fromJson(DocToJson(doc.Data()).toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError)
        std::abort();
    return 0;
}
