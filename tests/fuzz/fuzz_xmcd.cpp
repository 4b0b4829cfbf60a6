// Feeds arbitrary bytes to the disc-database reader: bounded entries, lengths
// known or -1, and text without stray line breaks.
#include "contents/ContentsText.h"
#include "contents/DiscFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)IsDiscFile(bytes);
    const Contents contents = ParseDiscFile(bytes);
    if (contents.entries.size() > size_t(kMaxContentsEntries) || contents.omitted < 0)
        std::abort();
    // Every kept or counted track came from an offset line of the input, or
    // from a title (up to a disc's 99 tracks).
    if (qint64(contents.entries.size()) + contents.omitted > qint64(size) / 2 + 99)
        std::abort();
    qint64 sum = 0;
    for (const ContentsEntry& e : contents.entries) {
        if (e.durationMs < -1 || e.title.size() > kMaxContentsField)
            std::abort();
        if (e.durationMs > 0)
            sum += e.durationMs;
    }
    if (contents.totalComplete && contents.omitted == 0 && contents.totalDurationMs >= 0 &&
        contents.totalDurationMs != sum)
        std::abort();
    const QStringList lines = FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            std::abort();
    return 0;
}
