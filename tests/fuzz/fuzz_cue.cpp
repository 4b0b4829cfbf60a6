// Feeds arbitrary bytes to the cue sheet reader. Whatever it reads stays within
// the entry bound, every length is known or -1, and the text made of it has
// no line longer than a template can make and no stray line break.
#include "contents/ContentsText.h"
#include "contents/CueSheet.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(const Contents& contents)
{
    if (contents.entries.size() > size_t(kMaxContentsEntries) || contents.omitted < 0)
        std::abort();
    for (const ContentsEntry& e : contents.entries)
        if (e.durationMs < -1 || e.title.size() > kMaxContentsField || e.artist.size() > kMaxContentsField)
            std::abort();
    const QStringList lines = FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
    if (lines.size() > kMaxContentsEntries + 3)
        std::abort();
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) || line.size() > 4 * kMaxContentsField)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Audio lengths from the names, so that they vary with the input.
    const Contents contents = ParseCueSheet(bytes, [](const QString& name) -> qint64 {
        return name.isEmpty() ? -1 : qint64(name.size()) * 61000 - (name[0].unicode() & 1) * 100000;
    });
    Check(contents);
    return 0;
}
