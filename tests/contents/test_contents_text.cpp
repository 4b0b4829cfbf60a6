// The line templates: fields, optional parts, escapes, and the number formats.
#include "contents/ContentsText.h"
#include "test_names.h"

#include <gtest/gtest.h>

namespace {

Contents Album()
{
    Contents c;
    c.kind = ContentsKind::Music;
    c.artist = QStringLiteral("The Band");
    c.title = QStringLiteral("Album");
    c.year = 1999;
    ContentsEntry a;
    a.track = 1;
    a.title = QStringLiteral("Opening");
    a.durationMs = 225000;
    a.name = QStringLiteral("01 opening.flac");
    ContentsEntry b;
    b.track = 2;
    b.disc = 1;
    b.title = QStringLiteral("Guest Spot");
    b.artist = QStringLiteral("Guest");
    b.durationMs = 2607400;
    // A byte that is not UTF-8, kept as the file system has it (platform/NativePath.h).
    b.name = QStringLiteral("sub/02 caf") + QChar(0xDCE9) + QStringLiteral(".flac");
    c.entries = {a, b};
    c.totalDurationMs = a.durationMs + b.durationMs;
    return c;
}

struct TemplateCase {
    const char* label;
    ContentsTemplate t;
    QStringList expected;
};

class Templates : public ::testing::TestWithParam<TemplateCase> { };

TEST_P(Templates, Lines)
{
    EXPECT_EQ(FormatContentsLines(Album(), GetParam().t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Templates,
    ::testing::Values(
        TemplateCase{"defaults",
                     DefaultContentsTemplate(ContentsKind::Music),
                     {"The Band - Album (1999)", "1. Opening  3:45", "2. Guest Spot  43:27", "Total 47:12"}},
        TemplateCase{"artist_and_name",
                     {"{track}/{disc} {artist}: {title} [{name}]", "{album}", ""},
                     {"Album", "1/ The Band: Opening 01 opening.flac", "2/1 Guest: Guest Spot 02 caf\uFFFD.flac"}},
        TemplateCase{"sections_drop_on_any_empty_field",
                     {"[disc {disc}, ]{n}", "[{album} {nothing}]x", "[{count} tracks: {total}]"},
                     {"Album {nothing}x", "1", "disc 1, 2", "2 tracks: 47:12"}},
        TemplateCase{"escapes_and_unclosed",
                     {"\\{title\\} \\[{n}\\] {title", "\\\\", "[{year}"},
                     {"\\", "{title} [1] {title", "{title} [2] {title", "1999"}},
        TemplateCase{"line_breaks_are_blanks_and_trailing_blanks_go",
                     {"{title}\r\n{duration}   ", "  ", ""},
                     {"Opening  3:45", "Guest Spot  43:27"}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(ContentsText, JoinedWithTheLabelsLineBreaks)
{
    EXPECT_EQ(FormatContents(Album(), {"{title}", "", "[Total {total}]"}),
              QStringLiteral("Opening\r\nGuest Spot\r\nTotal 47:12"));
}

TEST(ContentsText, TotalOnlyWhenComplete)
{
    Contents c = Album();
    c.totalComplete = false;
    EXPECT_EQ(FormatContentsLines(c, {"", "", "[Total {total}]"}), QStringList({"", ""}));
}

TEST(ContentsText, AtMost999LinesThenHowManyMore)
{
    Contents c;
    c.entries.resize(1200);
    c.omitted = 5;
    const QStringList lines = FormatContentsLines(c, {"{n}", "", ""});
    ASSERT_EQ(lines.size(), kMaxContentsEntries + 1);
    EXPECT_EQ(lines[kMaxContentsEntries - 1], QStringLiteral("999"));
    EXPECT_EQ(lines.back(), QStringLiteral("... and 206 more"));
}

TEST(ContentsText, Durations)
{
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{-1, ""},
                 {0, "0:00"},
                 {499, "0:00"},
                 {500, "0:01"},
                 {59499, "0:59"},
                 {59500, "1:00"},
                 {225000, "3:45"},
                 {3599499, "59:59"},
                 {3600000, "1:00:00"},
                 {3723000, "1:02:03"},
                 {360000000, "100:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

TEST(ContentsText, Sizes)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{-1, ""},
                 {0, "0 bytes"},
                 {1, "1 byte"},
                 {1023, "1023 bytes"},
                 {1024, "1.0 KB"},
                 {3584, "3.5 KB"},
                 {10188, "9.9 KB"},
                 {10189, "10 KB"},
                 {1048524, "1024 KB"},
                 {1048525, "1.0 MB"},
                 {1457664, "1.4 MB"},
                 {qint64(700) << 20, "700 MB"},
                 {qint64(5) << 40, "5.0 TB"},
                 {std::numeric_limits<qint64>::max(), "8192 PB"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(ContentsText, UnknownFields)
{
    EXPECT_EQ(UnknownContentsFields(QStringLiteral("{track}. {titel} \\{x} {size} {titel} {}")),
              QStringList({"titel", ""}));
}

} // namespace
