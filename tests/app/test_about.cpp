#include "app/AboutDlg.h"
#include "controls/HyperLink.h"
#include "forms/DialogBuilder.h"
#include "platform/WinTypes.h"
#include "res/AboutTemplate.h"
#include "res/Commands.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Settings go to a private folder for the length of a test.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        CHyperLink::SetShellOpenHook([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override { CHyperLink::SetShellOpenHook({}); }
    static QPlainTextEdit* Edit(CAboutDlg& dlg, int id)
    {
        return dlg.findChild<QPlainTextEdit*>(QStringLiteral("dlg_%1").arg(id));
    }
    static void Enter(QWidget* w)
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

TEST_F(AboutTest, ShowsTheProductTextAndTheNotice)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "About");
    EXPECT_EQ(dlg.m_strProduct, "Sleevix\r\nBy Brantel Group\r\n\r\nVersion 0.8 beta");
    QPlainTextEdit* product = Edit(dlg, IDC_ABOUT_PRODUCT);
    QPlainTextEdit* notice = Edit(dlg, IDC_ABOUT_NOTICE);
    ASSERT_TRUE(product && notice);
    // Four lines, the third empty.
    QTextDocument* doc = product->document();
    ASSERT_EQ(doc->blockCount(), 4);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), "Sleevix");
    EXPECT_EQ(doc->findBlockByNumber(1).text(), "By Brantel Group");
    EXPECT_EQ(doc->findBlockByNumber(2).text(), "");
    EXPECT_EQ(doc->findBlockByNumber(3).text(), "Version 0.8 beta");
    // The last line shows whole, a few pixels clear of the box's bottom edge.
    dlg.show();
    QApplication::processEvents();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    EXPECT_GE(product->viewport()->height() - 1 - product->cursorRect(end).bottom(), 3);
    EXPECT_EQ(notice->toPlainText(), CAboutDlg::DefaultNotice());
    EXPECT_TRUE(CAboutDlg::DefaultNotice().contains("copyright"));

    // Read-only, yet the text can be selected and copied.
    for (QPlainTextEdit* e : {product, notice}) {
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_TRUE(e->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        EXPECT_TRUE(e->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
    product->selectAll();
    product->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "Sleevix\nBy Brantel Group\n\nVersion 0.8 beta");

    // The program icon and the OK button, which has the focus.
    bool iconShown = false;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        iconShown = iconShown || !l->pixmap().isNull();
    EXPECT_TRUE(iconShown);
    auto* ok = qobject_cast<QPushButton*>(dlg.findChild<QPushButton*>("dlg_1"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_EQ(dlg.size(), MapDialogSize(QSize(271, 117), BaseUnitsFor(DialogFont())));
}

TEST_F(AboutTest, LinksTargetsAndColours)
{
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.m_linkMail && dlg.m_linkWeb);
    EXPECT_EQ(dlg.m_linkMail->text(), "Mail Us");
    EXPECT_EQ(dlg.m_linkWeb->text(), "Visit Us");
    EXPECT_EQ(dlg.m_linkMail->m_strUrl, "mailto:" + CAboutDlg::DefaultMailAddress());
    EXPECT_EQ(dlg.m_linkWeb->m_strUrl, CAboutDlg::DefaultWebSite());
    EXPECT_EQ(dlg.m_linkWeb->toolTip(), CAboutDlg::DefaultWebSite());
    for (CHyperLink* l : {dlg.m_linkMail, dlg.m_linkWeb})
        EXPECT_EQ(l->m_nLinkStyle, CHyperLink::kDefaultStyle | CHyperLink::LinkHoverColour);

    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Both links use the second set of colours: blue, yellow under the mouse.
    for (CHyperLink* l : {dlg.m_linkMail, dlg.m_linkWeb}) {
        EXPECT_EQ(l->CurrentColour(), RGB(0, 0, 255));
        Enter(l);
        EXPECT_EQ(l->CurrentColour(), RGB(255, 255, 0));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
    }
    // Red while pressed and focused, and following a link leaves the box open.
    QTest::mouseClick(dlg.m_linkWeb, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened, QStringList{CAboutDlg::DefaultWebSite()});
    EXPECT_EQ(dlg.m_linkWeb->CurrentColour(), RGB(255, 0, 0));
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg.m_linkMail, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.last(), "mailto:" + CAboutDlg::DefaultMailAddress());
    // Followed and no longer focused: the visited colour, blue again.
    EXPECT_EQ(dlg.m_linkWeb->CurrentColour(), RGB(0, 0, 255));
    EXPECT_TRUE(dlg.m_linkWeb->m_bVisited);
}

TEST_F(AboutTest, NoticeAndTargetsComeFromTheSettings)
{
    {
        QSettings s(QLatin1String(shelltext::kSettingsOrganization), QLatin1String(shelltext::kSettingsApplication));
        s.setValue("About/Notice", "Our own words.");
        s.setValue("About/MailAddress", "help@example.org");
        s.setValue("About/WebSite", "https://example.org/sleevix");
    }
    CAboutDlg dlg;
    EXPECT_EQ(Edit(dlg, IDC_ABOUT_NOTICE)->toPlainText(), "Our own words.");
    EXPECT_EQ(dlg.m_linkMail->m_strUrl, "mailto:help@example.org");
    EXPECT_EQ(dlg.m_linkWeb->m_strUrl, "https://example.org/sleevix");
}

TEST_F(AboutTest, DoModalResults)
{
    {
        CAboutDlg dlg;
        QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton*>("dlg_1")->click(); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        CAboutDlg dlg;
        QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}
