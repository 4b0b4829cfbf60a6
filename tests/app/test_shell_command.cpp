#include "app/ShellCommand.h"
#include "app/SleevixApp.h"

#include "doc/SleevixDoc.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {

struct ParseCase {
    const char* name;
    QStringList args;
    ShellCommand::Kind kind;
    QString file;
    QString printer;
};
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseShell : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseShell, Arguments)
{
    const ParseCase& c = GetParam();
    const ShellCommand cmd = ParseShellCommand(c.args);
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.file, c.file);
    EXPECT_EQ(cmd.printer, c.printer);
    EXPECT_EQ(cmd.error.isEmpty(), c.kind != ShellCommand::Invalid);
}

INSTANTIATE_TEST_SUITE_P(
    App, ParseShell,
    ::testing::Values(
        ParseCase{"Nothing", {}, ShellCommand::FileNew, {}, {}},
        ParseCase{"File", {"a.slx"}, ShellCommand::FileOpen, "a.slx", {}},
        ParseCase{"AbsoluteFile", {"/p.slx"}, ShellCommand::FileOpen, "/p.slx", {}},
        ParseCase{"DashDashFile", {"--", "-odd.slx"}, ShellCommand::FileOpen, "-odd.slx", {}},
        ParseCase{"Print", {"--print", "a.slx"}, ShellCommand::FilePrint, "a.slx", {}},
        ParseCase{"ShortPrint", {"/p", "a.slx"}, ShellCommand::FilePrint, "a.slx", {}},
        ParseCase{"ShortPrintUpper", {"/P", "a.slx"}, ShellCommand::FilePrint, "a.slx", {}},
        ParseCase{"PrintTo", {"--print-to", "Office", "a.slx"}, ShellCommand::FilePrintTo, "a.slx", "Office"},
        ParseCase{"ShortPrintTo", {"/pt", "a.slx", "Office"}, ShellCommand::FilePrintTo, "a.slx", "Office"},
        ParseCase{"PrintWithoutFile", {"--print"}, ShellCommand::Invalid, {}, {}},
        ParseCase{"PrintToWithoutFile", {"--print-to", "Office"}, ShellCommand::Invalid, {}, {}},
        ParseCase{"TwoFiles", {"a.slx", "b.slx"}, ShellCommand::Invalid, {}, {}},
        ParseCase{"UnknownOption", {"--frobnicate"}, ShellCommand::Invalid, {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PrintCommand, ReportsWhatStopsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("label.slx");
    CSleevixDoc doc;
    QString error;
    ASSERT_TRUE(doc.WriteFile(file, &error));

    struct Case {
        ShellCommand::Kind kind;
        QString file;
        QString printer;
        const char* message;
    };
    std::vector<Case> cases = {
        {ShellCommand::FilePrint, dir.filePath("missing.slx"), {}, "Failed to open document."},
        {ShellCommand::FilePrintTo, file, "No Such Printer Here", "Printer \"No Such Printer Here\" was not found."},
    };
    // Only where nothing would really be printed.
    if (QPrinterInfo::defaultPrinter().isNull())
        cases.push_back({ShellCommand::FilePrint, file, {}, "No printer is installed."});
    for (const Case& c : cases) {
        ShellCommand cmd;
        cmd.kind = c.kind;
        cmd.file = c.file;
        cmd.printer = c.printer;
        ::testing::internal::CaptureStderr();
        const int rc = RunPrintCommand(cmd);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

} // namespace
