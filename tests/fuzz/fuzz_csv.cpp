// Feeds arbitrary bytes to the table reader. It must stop within its limits;
// whatever it reads, written back as quoted CSV, must read back the same.
#include "sheet/CsvReader.h"

#include <QBuffer>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<QStringList> ReadAll(const QByteArray& bytes, const CsvLimits& limits, bool* ok)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, limits);
    std::vector<QStringList> records;
    QStringList fields;
    for (;;) {
        const CsvReader::Status s = reader.Next(fields);
        if (s == CsvReader::Status::Record) {
            if (fields.size() > limits.maxFields || fields.isEmpty())
                std::abort();
            // A byte of Windows-1252 is up to three of UTF-8.
            const qsizetype maxUtf8 = limits.maxFieldBytes * (reader.ReadsWindows1252() ? 3 : 1);
            for (const QString& f : fields)
                if (f.toUtf8().size() > maxUtf8)
                    std::abort();
            records.push_back(fields);
            if (records.size() > std::size_t(bytes.size()) + 1)
                std::abort(); // every record consumes input
            continue;
        }
        *ok = s == CsvReader::Status::End;
        if (!*ok && reader.ErrorString().isEmpty())
            std::abort();
        if (reader.Next(fields) != s)
            std::abort();
        return records;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CsvLimits limits;
    limits.maxFields = 64;
    limits.maxFieldBytes = 512;
    limits.maxRecordBytes = 4096;
    bool ok = false;
    const std::vector<QStringList> records = ReadAll(bytes, limits, &ok);
    if (!ok)
        return 0;

    QByteArray again;
    for (const QStringList& r : records) {
        QStringList quoted;
        for (const QString& f : r)
            quoted << QLatin1Char('"') + QString(f).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                          QLatin1Char('"');
        again += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    CsvLimits roomy = limits;
    roomy.maxRecordBytes = 3 * 4 * limits.maxRecordBytes + 16;
    roomy.maxFieldBytes = 3 * limits.maxFieldBytes;
    bool ok2 = false;
    if (ReadAll(again, roomy, &ok2) != records || !ok2)
        std::abort();
    return 0;
}
