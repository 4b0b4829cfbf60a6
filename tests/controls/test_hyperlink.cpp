#include "controls/HyperLink.h"
#include "controls/LinkCommand.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const COLORREF kLink = RGB(0, 0, 255), kActive = RGB(255, 0, 0), kVisited = RGB(0, 0, 200), kHover = RGB(255, 255, 0);

// Every test starts from known colours, an empty XDG world and captured
// openings and messages.
class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHyperLink::SetTextColours(kLink, kActive, kVisited, kHover);
        CHyperLink::SetShellOpenHook([this](const QUrl& u) {
            opened << u.toString();
            return shellOk;
        });
        CHyperLink::SetMessageHook([this](const QString& t) { messages << t; });
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            qputenv(v, dir.path().toUtf8());
        top.resize(300, 200);
        top.show();
        QApplication::setActiveWindow(&top);
    }
    void TearDown() override
    {
        CHyperLink::SetShellOpenHook({});
        CHyperLink::SetMessageHook({});
    }
    CHyperLink* Make(const QString& text, const QString& url, unsigned addStyle = CHyperLink::LinkHoverColour)
    {
        auto* l = new CHyperLink(text, &top);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setGeometry(10, 10, 120, 30);
        l->m_strUrl = url;
        l->PreSubclassWindow();
        l->ChangeStyle(0, addStyle);
        l->show();
        return l;
    }
    static void Enter(QWidget* w)
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    static void Leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;
    QWidget top;
    QStringList opened;
    QStringList messages;
    bool shellOk = true;
};

} // namespace

TEST_F(HyperLinkTest, ColourRuleOrder)
{
    using L = CHyperLink;
    struct Row {
        bool hover, active, visited;
        unsigned style;
        COLORREF want;
    } table[] = {
        {true, true, true, L::LinkHoverColour, kHover},
        {true, true, true, 0, kActive}, // hover needs its style bit
        {false, true, true, L::LinkHoverColour, kActive},
        {false, true, true, L::LinkNoActiveColour, kVisited},
        {true, true, false, L::LinkNoActiveColour, kLink},
        {false, false, true, L::LinkHoverColour, kVisited},
        {false, false, false, L::LinkHoverColour, kLink},
        {true, false, false, L::LinkHoverColour | L::LinkNoActiveColour, kHover},
    };
    for (const Row& r : table)
        EXPECT_EQ(L::TextColour(r.hover, r.active, r.visited, r.style), r.want)
            << r.hover << r.active << r.visited << " style " << r.style;
}

TEST_F(HyperLinkTest, ColoursAreClassWideAndMinusOneIsTheHighlight)
{
    CHyperLink* mail = Make("Mail Us", "mailto:a@b.example");
    CHyperLink* web = Make("Visit Us", "http://b.example/");
    CHyperLink::SetTextColours(kLink, kActive, kLink, RGB(0, 255, 0));
    CHyperLink::SetTextColours(kLink, kActive, kLink, RGB(255, 255, 0));
    Enter(mail);
    Enter(web);
    EXPECT_EQ(mail->CurrentColour(), RGB(255, 255, 0));
    EXPECT_EQ(web->CurrentColour(), RGB(255, 255, 0));

    CHyperLink::SetTextColours(kLink, kActive, kVisited, COLORREF(-1));
    EXPECT_EQ(CHyperLink::s_crHover, FromQColor(QApplication::palette().color(QPalette::Highlight)));
}

TEST_F(HyperLinkTest, AttachingFillsTargetTextFontCursorAndTip)
{
    CHyperLink* a = Make("Visit Us", "");
    EXPECT_EQ(a->m_strUrl, "Visit Us");
    CHyperLink* b = Make("", "http://b.example/");
    EXPECT_EQ(b->text(), "http://b.example/");
    EXPECT_EQ(b->toolTip(), "http://b.example/");
    EXPECT_TRUE(b->font().underline());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(b->m_nLinkStyle, CHyperLink::kDefaultStyle | CHyperLink::LinkHoverColour);

    auto* plain = new CHyperLink("x", &top);
    plain->m_nLinkStyle = CHyperLink::LinkNoHandCursor;
    plain->PreSubclassWindow();
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(plain->font().underline());
}

TEST_F(HyperLinkTest, ChangeStyle)
{
    CHyperLink* l = Make("Mail Us", "mailto:a@b.example", 0);
    const unsigned before = l->m_nLinkStyle;
    EXPECT_FALSE(l->ChangeStyle(CHyperLink::LinkUnderline | CHyperLink::LinkOpenOnPress, CHyperLink::LinkUnderline));
    EXPECT_EQ(l->m_nLinkStyle, before);
    EXPECT_TRUE(l->font().underline());

    EXPECT_TRUE(l->ChangeStyle(CHyperLink::LinkUnderline, CHyperLink::LinkNoHandCursor));
    EXPECT_FALSE(l->font().underline());
    EXPECT_FALSE(l->m_fontLink.underline());
    EXPECT_EQ(l->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(l->m_nLinkStyle, (before & ~CHyperLink::LinkUnderline) | CHyperLink::LinkNoHandCursor);

    // Without a redraw only the bits change.
    EXPECT_TRUE(l->ChangeStyle(0, CHyperLink::LinkUnderline, false));
    EXPECT_FALSE(l->font().underline());
    EXPECT_TRUE(l->m_nLinkStyle & CHyperLink::LinkUnderline);
}

TEST_F(HyperLinkTest, FitToTextKeepsTheAlignedEdgeOrCentre)
{
    struct Row {
        Qt::Alignment align;
        const char* name;
    } rows[] = {{Qt::AlignLeft | Qt::AlignTop, "left"},
                {Qt::AlignHCenter | Qt::AlignTop, "centre"},
                {Qt::AlignRight | Qt::AlignTop, "right"},
                {Qt::AlignLeft | Qt::AlignVCenter, "left, centred vertically"}};
    for (const Row& r : rows) {
        auto* l = new CHyperLink("Visit Us", &top);
        l->setAlignment(r.align);
        l->setFrameStyle(QFrame::Box | QFrame::Plain); // a 1-pixel border on each side
        const QRect start(20, 30, 121, 41);
        l->setGeometry(start);
        l->m_strUrl = "http://b.example/";
        l->PreSubclassWindow();
        const QFontMetrics fm(l->m_fontLink);
        const int tw = fm.horizontalAdvance("Visit Us"), th = fm.height();
        // Fitted within the window rectangle; then the 2-pixel border is added.
        const int wW = 121, wH = 41;
        int left = 20, top_ = 30;
        if (r.align & Qt::AlignHCenter)
            left += (wW - tw) / 2;
        else if (r.align & Qt::AlignRight)
            left += wW - tw;
        if (r.align & Qt::AlignVCenter)
            top_ += (wH - th) / 2;
        int w = tw, h = th;
        if (r.align & Qt::AlignHCenter)
            w = wW - 2 * ((wW - tw) / 2);
        if (r.align & Qt::AlignVCenter)
            h = wH - 2 * ((wH - th) / 2);
        EXPECT_EQ(l->geometry(), QRect(left, top_, w + 2, h + 2)) << r.name;

        // Without LinkAutoSize nothing moves.
        l->ChangeStyle(CHyperLink::LinkAutoSize, 0);
        l->setGeometry(start);
        l->FitToText();
        EXPECT_EQ(l->geometry(), start) << r.name;
    }
}

TEST_F(HyperLinkTest, HoverFollowsTheMouse)
{
    CHyperLink* l = Make("Mail Us", "mailto:a@b.example");
    EXPECT_EQ(l->CurrentColour(), kLink);
    Enter(l);
    EXPECT_TRUE(l->m_bHover);
    EXPECT_EQ(l->CurrentColour(), kHover);
    // The underline shows the colour unblended.
    const QImage img = l->grab().toImage();
    bool found = false;
    for (int y = 0; y < img.height() && !found; ++y)
        for (int x = 0; x < img.width() && !found; ++x)
            found = FromQColor(QColor(img.pixel(x, y))) == kHover;
    EXPECT_TRUE(found);

    QMouseEvent out(QEvent::MouseMove, QPointF(500, 5), l->mapToGlobal(QPointF(500, 5)), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(l, &out);
    EXPECT_FALSE(l->m_bHover);
    Enter(l);
    Leave(l);
    EXPECT_FALSE(l->m_bHover);
    EXPECT_EQ(l->CurrentColour(), kLink);
}

TEST_F(HyperLinkTest, PressActivatesAndReleaseFollows)
{
    CHyperLink* l = Make("Visit Us", "http://b.example/");
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(l->hasFocus());
    EXPECT_TRUE(l->m_bActive);
    EXPECT_EQ(l->CurrentColour(), kActive);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened, QStringList{"http://b.example/"});
    EXPECT_TRUE(l->m_bVisited);
    EXPECT_TRUE(l->m_bActive); // still focused
    EXPECT_EQ(l->CurrentColour(), kActive);
    // Visited shows once the focus has gone.
    top.setFocus();
    EXPECT_FALSE(l->m_bActive);
    EXPECT_EQ(l->CurrentColour(), kVisited);

    // Released off the link: nothing opens.
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(400, 3));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(HyperLinkTest, OpenOnPressOpensOnceOnPress)
{
    CHyperLink* l = Make("Visit Us", "http://b.example/", CHyperLink::LinkOpenOnPress);
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.size(), 1);
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.size(), 1);

    // Without LinkFocusOnClick a press leaves the focus where it was.
    CHyperLink* noFocus = Make("x", "http://c.example/");
    noFocus->ChangeStyle(CHyperLink::LinkFocusOnClick, 0);
    top.setFocus();
    QTest::mousePress(noFocus, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(noFocus->hasFocus());
    EXPECT_TRUE(noFocus->m_bActive);
    QTest::mouseRelease(noFocus, Qt::LeftButton, {}, QPoint(3, 3));
}

TEST_F(HyperLinkTest, SpaceFollowsOtherKeysDoNot)
{
    CHyperLink* l = Make("Visit Us", "http://b.example/");
    l->setFocus();
    EXPECT_EQ(l->CurrentColour(), kActive);
    QTest::keyClick(l, Qt::Key_A);
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    QTest::keyClick(l, Qt::Key_Space);
    EXPECT_EQ(opened, QStringList{"http://b.example/"});
}

TEST_F(HyperLinkTest, FailureIsReportedAndLeavesTheLinkUnvisited)
{
    shellOk = false; // and the XDG world registers no web browser
    CHyperLink* l = Make("Visit Us", "http://b.example/");
    QTest::keyClick(l, Qt::Key_Space);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Can't open link:\n\nhttp://b.example/\n\nThere is no application associated\nwith the "
                           "given filename extension.");
    EXPECT_FALSE(l->m_bVisited);
    CHyperLink::ShowOpenError("mailto:someone@example.com", 99);
    EXPECT_EQ(messages[1], "Can't open link:\n\nmailto:someone@example.com\n\nUnknown Error (99) occurred.");
}

// The desktop's own opener, not the test hook: the launcher is a script in a
// private PATH directory that records its call and exits with a given status.
class DesktopLinkTest : public HyperLinkTest {
protected:
    void SetUp() override
    {
        HyperLinkTest::SetUp();
        CHyperLink::SetShellOpenHook({});
        savedPath = qgetenv("PATH");
        QDir().mkpath(dir.path() + "/bin");
        qputenv("PATH", (dir.path() + "/bin:" + QString::fromUtf8(savedPath)).toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        HyperLinkTest::TearDown();
    }
    void Launcher(int exitCode)
    {
        Write("bin/xdg-open",
              "#!/bin/sh\necho \"$1\" > '" + Marker().toUtf8() + "'\nexit " + QByteArray::number(exitCode) + "\n",
              true);
    }
    void RegisterBrowser(int exitCode = 0)
    {
        // The registered program is the launcher script too: it stands for a
        // browser or mail program and records that it ran.
        Write("applications/web.desktop",
              "[Desktop Entry]\nType=Application\nName=Web\nExec=" + dir.path().toUtf8() + "/bin/xdg-open %u\n");
        Write("mimeapps.list", "[Default Applications]\nx-scheme-handler/http=web.desktop;\n"
                               "x-scheme-handler/mailto=web.desktop;\ntext/html=web.desktop;\n");
        Launcher(exitCode);
    }
    void Write(const QString& rel, const QByteArray& text, bool executable = false)
    {
        QFile f(dir.path() + "/" + rel);
        QDir().mkpath(QFileInfo(f).path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QString Marker() const { return dir.path() + "/launched"; }
    QByteArray savedPath;
};

TEST_F(DesktopLinkTest, LauncherFailureFoundLaterIsStillReported)
{
    struct Case {
        const char* url;
        bool emptyPath; // no launcher can be found: the registered program is run itself
        int exitCode;
        const char* reason; // empty: opened
    };
    const char* noAssoc = "There is no application associated\nwith the given filename extension.";
    const char* unknown = "The filename association is\nincomplete or invalid.";
    const Case cases[] = {
        {"http://b.example/", false, 3, noAssoc},
        {"http://b.example/", false, 2, "The specified file was not found."},
        {"http://b.example/", false, 0, ""},
        {"mailto:someone@example.com", false, 1, unknown},
        {"mailto:someone@example.com", false, 0, ""},
        {"http://b.example/", true, 1, unknown},
        {"mailto:someone@example.com", true, 1, unknown},
        {"mailto:someone@example.com", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.url << " empty PATH " << c.emptyPath << " exit " << c.exitCode);
        messages.clear();
        QFile::remove(Marker());
        RegisterBrowser(c.exitCode);
        qputenv("PATH", c.emptyPath ? QByteArray() : (dir.path() + "/bin:" + QString::fromUtf8(savedPath)).toUtf8());
        CHyperLink* l = Make("Visit Us", c.url);
        QTest::keyClick(l, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([] { return CHyperLink::RunningLaunchers() == 0; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(Marker()); }, 20000));
        QApplication::processEvents();
        if (*c.reason) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0], QString("Can't open link:\n\n") + c.url + "\n\n" + c.reason);
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
        delete l;
    }
}

TEST_F(DesktopLinkTest, NothingRegisteredFailsAtOnceWithoutStartingTheLauncher)
{
    Launcher(0); // a launcher that would claim success
    for (const char* url : {"http://b.example/", "mailto:someone@example.com"}) {
        SCOPED_TRACE(url);
        messages.clear();
        CHyperLink* l = Make("Mail Us", url);
        QTest::keyClick(l, Qt::Key_Space);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QString("Can't open link:\n\n") + url +
                                   "\n\nThere is no application associated\nwith the given filename extension.");
        EXPECT_FALSE(l->m_bVisited);
        EXPECT_FALSE(QFile::exists(Marker()));
        delete l;
    }
}
