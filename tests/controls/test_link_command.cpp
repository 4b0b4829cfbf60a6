#include "controls/HyperLink.h"
#include "controls/LinkCommand.h"

#include "test_names.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace linkcmd;

namespace {

struct CutCase {
    const char* command;
    const char* cut;
};

class CutTest : public ::testing::TestWithParam<CutCase> { };

TEST_P(CutTest, CutsAtThePlaceholder)
{
    EXPECT_EQ(CutAtPlaceholder(GetParam().command), QString(GetParam().cut)) << GetParam().command;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutTest,
    ::testing::Values(CutCase{R"(firefox "%u")", "firefox "}, // quoted: cut at the quote, the space stays
                      CutCase{R"(firefox %u)", "firefox "},   // bare
                      CutCase{R"(browser)", "browser"},       // none: unchanged
                      CutCase{R"(browser --new-window %U --private)", "browser --new-window "}, // options after it go
                      CutCase{R"("/opt/my browser/run" "%f" -x)", R"("/opt/my browser/run" )"},
                      CutCase{R"(app %F "%u")", "app %F "}, // the quoted one is looked for first
                      CutCase{R"(app %%u %u)", "app %%u "}, // %% is a literal percent sign
                      CutCase{R"(app --url=%u --x)", "app --url="}, CutCase{R"(%u)", ""}),
    [](const auto& test) { return TestName(test.param.command, test.index); });

struct SplitCase {
    const char* command;
    bool ok;
    QStringList argv;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitTest, SplitsByTheQuotingRules)
{
    DesktopEntry e;
    e.name = "Web";
    e.path = "/p/web.desktop";
    e.icon = "web-icon";
    QStringList argv;
    EXPECT_EQ(SplitCommand(GetParam().command, argv, &e), GetParam().ok) << GetParam().command;
    if (GetParam().ok) {
        EXPECT_EQ(argv, GetParam().argv) << GetParam().command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitTest,
    ::testing::Values(SplitCase{"firefox ", true, {"firefox"}}, SplitCase{"  app   -a\t-b ", true, {"app", "-a", "-b"}},
                      SplitCase{R"("/opt/my browser/run" --flag)", true, {"/opt/my browser/run", "--flag"}},
                      SplitCase{R"(app "a \"q\" \$HOME \\ \`x\`")", true, {"app", R"(a "q" $HOME \ `x`)"}},
                      SplitCase{R"(app "")", true, {"app", ""}},
                      SplitCase{"app %% %c %k %d", true, {"app", "%", "Web", "/p/web.desktop"}},
                      SplitCase{"app %i -x", true, {"app", "--icon", "web-icon", "-x"}},
                      SplitCase{"app --name=%c", true, {"app", "--name=Web"}},
                      SplitCase{R"(app "unterminated)", false, {}}, SplitCase{"", true, {}}),
    [](const auto& test) { return TestName(test.param.command, test.index); });

TEST(LinkCommand, TargetIsAppendedAsOneUnchangedArgument)
{
    const QStringList targets = {"http://example.com/a b",
                                 R"(x" "y)",
                                 "a;touch /tmp/never",
                                 "$(touch /tmp/never)",
                                 "`touch /tmp/never`",
                                 "'single' & | > <",
                                 "-",
                                 ""};
    DesktopEntry e;
    for (const char* exec : {R"(browser "%u")", "browser %u", "browser"}) {
        e.exec = exec;
        for (const QString& t : targets) {
            QString program;
            QStringList args;
            ASSERT_EQ(BuildCommand(e, t, program, args), OpenResult::Ok) << exec;
            EXPECT_EQ(program, "browser");
            // The two spaces left by a quoted placeholder make no empty argument.
            EXPECT_EQ(args, QStringList{t}) << exec << " / " << t.toStdString();
        }
    }
    e.exec = "browser --new-tab";
    QString program;
    QStringList args;
    ASSERT_EQ(BuildCommand(e, "T", program, args), OpenResult::Ok);
    EXPECT_EQ(args, QStringList({"--new-tab", "T"}));

    e.exec = R"(browser "--x=%u")";
    EXPECT_EQ(BuildCommand(e, "T", program, args), OpenResult::AssocIncomplete);
    e.exec = "%u";
    EXPECT_EQ(BuildCommand(e, "T", program, args), OpenResult::FileNotFound);
}

TEST(LinkCommand, ErrorTexts)
{
    struct {
        int code;
        const char* text;
    } table[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-7, "Unknown Error (-7) occurred."},
    };
    for (const auto& row : table)
        EXPECT_EQ(ErrorText(row.code), QString(row.text)) << row.code;
}

TEST(LinkCommand, FailuresReportTheirCodes)
{
    const std::pair<OpenResult, const char*> table[] = {
        {OpenResult::FileNotFound, "The specified file was not found."},
        {OpenResult::AccessDenied, "The operating system denied\naccess to the specified file."},
        {OpenResult::AssocIncomplete, "The filename association is\nincomplete or invalid."},
        {OpenResult::NoAssoc, "There is no application associated\nwith the given filename extension."},
    };
    for (const auto& [result, text] : table)
        EXPECT_EQ(ErrorText(ErrorCode(result)), QString(text)) << text;
}

// A private XDG world in a temporary directory; restores the environment after.
class XdgWorld {
public:
    XdgWorld()
    {
        for (const char* v : kVars)
            m_saved.push_back({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", Path("etc").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", Path("share").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~XdgWorld()
    {
        for (const auto& s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString Path(const QString& rel) const { return m_dir.path() + "/" + rel; }
    void Write(const QString& rel, const QByteArray& text, bool executable = false) const
    {
        const QString p = Path(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }
    void App(const QString& rel, const QByteArray& exec, const QByteArray& extra = {}) const
    {
        Write(rel, "[Desktop Entry]\nType=Application\nName=Web\nExec=" + exec + "\n" + extra);
    }
    // A program that writes its arguments, one a line, to `out`, atomically.
    QString Recorder(const QString& out) const
    {
        const QString script = Path("bin/record.sh");
        Write("bin/record.sh",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + ".tmp' && mv '" + out.toUtf8() + ".tmp' '" +
                  out.toUtf8() + "'\n",
              true);
        return script;
    }

private:
    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                            "XDG_CURRENT_DESKTOP"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_dir;
    std::vector<Saved> m_saved;
};

QString HandlerName()
{
    const auto h = FindHandler("text/html");
    return h ? QFileInfo(h->path).fileName() : QString("(none)");
}

QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList l = QString::fromUtf8(f.readAll()).split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

TEST(LinkCommand, FindsTheRegisteredHandlerTheFreedesktopWay)
{
    XdgWorld w;
    EXPECT_EQ(HandlerName(), "(none)");

    // Associations and the cache count only when no default is installed.
    w.App("share/applications/cached.desktop", "cached %u");
    w.Write("share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=cached.desktop;\n");
    EXPECT_EQ(HandlerName(), "cached.desktop");
    w.App("data/applications/added.desktop", "added %u");
    w.Write("etc/mimeapps.list", "[Added Associations]\ntext/html=added.desktop;\n");
    EXPECT_EQ(HandlerName(), "added.desktop");

    // The first installed default wins; dashes in an id may stand for folders.
    w.App("share/applications/vendor/web.desktop", "vendorweb %u");
    w.Write("config/mimeapps.list",
            "[Default Applications]\ntext/html=missing.desktop;vendor-web.desktop;\ntext/plain=other.desktop\n");
    EXPECT_EQ(HandlerName(), "web.desktop");

    // A hidden entry is no handler.
    w.App("data/applications/hidden.desktop", "hidden %u", "Hidden=true\n");
    w.Write("config/mimeapps.list", "[Default Applications]\ntext/html=hidden.desktop;\n");
    EXPECT_EQ(HandlerName(), "added.desktop");

    // The desktop's own list comes before the general one in the same folder.
    w.App("data/applications/desk.desktop", "desk %u");
    w.Write("config/test-mimeapps.list", "[Default Applications]\ntext/html=desk.desktop\n");
    qputenv("XDG_CURRENT_DESKTOP", "Test");
    EXPECT_EQ(HandlerName(), "desk.desktop");

    // Escapes in the Exec value are resolved.
    w.App("data/applications/esc.desktop", R"("/opt/my\sbrowser" %u)");
    w.Write("config/test-mimeapps.list", "[Default Applications]\ntext/html=esc.desktop\n");
    ASSERT_TRUE(FindHandler("text/html"));
    EXPECT_EQ(FindHandler("text/html")->exec, R"("/opt/my browser" %u)");
}

TEST(LinkCommand, HostileTargetsReachTheProgramAsOneArgumentAndRunNothing)
{
    XdgWorld w;
    const QString out = w.Path("argv.txt");
    const QString pwned = w.Path("pwned");
    const QString recorder = w.Recorder(out);
    w.App("data/applications/rec.desktop", ("\"" + recorder + "\" --flag \"%u\" --dropped").toUtf8());
    w.Write("config/mimeapps.list", "[Default Applications]\ntext/html=rec.desktop;\n");
    CHyperLink::SetShellOpenHook([](const QUrl&) { return false; });

    const QStringList targets = {
        "http://example.com/a b \"quoted\" 'single'",
        "http://x/;touch " + pwned + "1",
        "$(touch " + pwned + "2)",
        "`touch " + pwned + "3`",
        "x && touch " + pwned + "4 | cat > " + pwned + "5",
    };
    for (const QString& t : targets) {
        QFile::remove(out);
        EXPECT_EQ(CHyperLink::OpenUrl(t), OpenResult::Ok) << t.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000)) << t.toStdString();
        EXPECT_EQ(ReadLines(out), QStringList({"--flag", t})) << t.toStdString();
    }
    // One more run after the last: anything a shell had started before it is done.
    QFile::remove(out);
    ASSERT_EQ(CHyperLink::OpenUrl("last"), OpenResult::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000));
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(QFile::exists(pwned + QString::number(i))) << i;
    CHyperLink::SetShellOpenHook({});
}

TEST(LinkCommand, OpenUrlCodes)
{
    XdgWorld w;
    bool shellOk = true;
    QUrl seen;
    CHyperLink::SetShellOpenHook([&](const QUrl& u) {
        seen = u;
        return shellOk;
    });
    EXPECT_EQ(CHyperLink::OpenUrl("mailto:support@example.com"), OpenResult::Ok);
    EXPECT_EQ(seen, QUrl("mailto:support@example.com"));

    shellOk = false;
    EXPECT_EQ(CHyperLink::OpenUrl("http://example.com/"), OpenResult::NoAssoc); // no handler either
    w.Write("config/mimeapps.list", "[Default Applications]\ntext/html=app.desktop;\n");
    w.App("data/applications/app.desktop", (w.Path("bin/missing") + " %u").toUtf8());
    EXPECT_EQ(CHyperLink::OpenUrl("http://example.com/"), OpenResult::FileNotFound);
    w.App("data/applications/app.desktop", "no-such-program-anywhere-h5 %u");
    EXPECT_EQ(CHyperLink::OpenUrl("http://example.com/"), OpenResult::FileNotFound);
    w.Write("bin/notexec.sh", "#!/bin/sh\n", false);
    w.App("data/applications/app.desktop", (w.Path("bin/notexec.sh") + " %u").toUtf8());
    EXPECT_EQ(CHyperLink::OpenUrl("http://example.com/"), OpenResult::AccessDenied);
    w.App("data/applications/app.desktop", "app \"%u");
    EXPECT_EQ(CHyperLink::OpenUrl("http://example.com/"), OpenResult::AssocIncomplete);
    CHyperLink::SetShellOpenHook({});
}
