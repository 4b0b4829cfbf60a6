// The Frame Properties dialog, alone and as the label view's command.
#include "doc_setup.h"
#include "helper_pages.h"

#include "../view/fake_view_host.h"
#include "controls/FlatComboBox.h"
#include "doc/SleevixDoc.h"
#include "pages/FramePropFrm.h"
#include "pages/FramePropertiesDlg.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

CFramePropertiesDlg* AsDialog(QWidget* modal)
{
    return qobject_cast<CFramePropertiesDlg*>(modal);
}

TEST(FramePropertiesDlg, ShowsTheValuesItWasGiven)
{
    CFramePropertiesDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Frame Properties");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_cboFrameWidth->currentText(), "1 pt - Light");
    EXPECT_EQ(dlg.m_cboLineCount->currentText(), "Three");
    EXPECT_EQ(dlg.m_cboLineStyle->currentText(), "Solid");
    EXPECT_TRUE(dlg.m_chkRoundFrame->isChecked());
    EXPECT_TRUE(dlg.m_chkRoundFrame->isEnabled());

    dlg.m_nFrameWidth = 4;
    dlg.m_nLineCount = 0;
    dlg.m_nLineStyle = 3;
    dlg.m_bRoundFrame = 1;
    dlg.m_bEnableRound = 0;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_cboFrameWidth->currentText(), "4 pt - Bold");
    EXPECT_EQ(dlg.m_cboLineCount->currentText(), "None");
    EXPECT_EQ(dlg.m_cboLineStyle->currentText(), "Dashdotted");
    EXPECT_TRUE(dlg.m_chkRoundFrame->isChecked());
    EXPECT_FALSE(dlg.m_chkRoundFrame->isEnabled());
}

TEST(FramePropertiesDlg, TabOrderStartsAtOk)
{
    CFramePropertiesDlg dlg;
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.focusWidget(), dlg.m_btnOk);
    std::vector<QWidget*> order;
    QWidget* w = dlg.m_btnOk;
    for (int i = 0; i < 6; ++i) {
        order.push_back(w);
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
            w = w->nextInFocusChain();
    }
    const std::vector<QWidget*> expected = {dlg.m_btnOk,         dlg.m_btnCancel,    dlg.m_cboLineCount,
                                            dlg.m_chkRoundFrame, dlg.m_cboLineStyle, dlg.m_cboFrameWidth};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(w, dlg.m_btnOk);
}

struct RunCase {
    const char* name;
    FrameProperties in;
    std::function<void(CFramePropertiesDlg*)> act;
    bool result;
    FrameProperties out;
};

class RunDialog : public ::testing::TestWithParam<RunCase> { };

TEST_P(RunDialog, CopiesBackUnlessCancelled)
{
    const RunCase& c = GetParam();
    FrameProperties values = c.in;
    bool acted = false;
    OnNextModal([&](QWidget* modal) {
        CFramePropertiesDlg* dlg = AsDialog(modal);
        ASSERT_NE(dlg, nullptr);
        c.act(dlg);
        acted = true;
    });
    EXPECT_EQ(RunFramePropertiesDialog(values, true, nullptr), c.result);
    EXPECT_TRUE(acted);
    EXPECT_EQ(values.nFrameWidth, c.out.nFrameWidth);
    EXPECT_EQ(values.nLineCount, c.out.nLineCount);
    EXPECT_EQ(values.nLineStyle, c.out.nLineStyle);
    EXPECT_EQ(values.bRoundFrame, c.out.bRoundFrame);
}

void ClickOk(CFramePropertiesDlg* d)
{
    QTest::mouseClick(d->m_btnOk, Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunDialog,
    ::testing::Values(RunCase{"BoldAndOk",
                              {3, 1, 0, 1},
                              [](CFramePropertiesDlg* d) {
                                  ASSERT_TRUE(ChooseText(d->m_cboFrameWidth, "4 pt - Bold"));
                                  ClickOk(d);
                              },
                              true,
                              {3, 1, 0, 4}},
                      RunCase{"BoldAndCancel",
                              {3, 1, 0, 1},
                              [](CFramePropertiesDlg* d) {
                                  ASSERT_TRUE(ChooseText(d->m_cboFrameWidth, "4 pt - Bold"));
                                  QTest::mouseClick(d->m_btnCancel, Qt::LeftButton);
                              },
                              false,
                              {3, 1, 0, 1}},
                      RunCase{"EscapeCancels",
                              {3, 1, 0, 1},
                              [](CFramePropertiesDlg* d) {
                                  ASSERT_TRUE(ChooseText(d->m_cboLineCount, "One"));
                                  QTest::keyClick(d, Qt::Key_Escape);
                              },
                              false,
                              {3, 1, 0, 1}},
                      RunCase{"EnterIsOk",
                              {3, 1, 0, 1},
                              [](CFramePropertiesDlg* d) {
                                  ASSERT_TRUE(ChooseText(d->m_cboLineCount, "One"));
                                  ASSERT_TRUE(ChooseText(d->m_cboLineStyle, "Dashed"));
                                  QTest::mouseClick(d->m_chkRoundFrame, Qt::LeftButton);
                                  d->m_btnOk->setFocus();
                                  QTest::keyClick(d->m_btnOk, Qt::Key_Return);
                              },
                              true,
                              {1, 0, 1, 1}},
                      RunCase{"WidthOutsideTheListGoesBackUnchanged", {2, 0, 2, 12}, ClickOk, true, {2, 0, 2, 12}},
                      RunCase{"ZeroWidthGoesBackUnchanged", {2, 0, 2, 0}, ClickOk, true, {2, 0, 2, 0}},
                      RunCase{"ValuesOutsideEveryListGoBackUnchanged", {9, 1, -4, 1}, ClickOk, true, {9, 1, -4, 1}}),
    [](const ::testing::TestParamInfo<RunCase>& test) { return std::string(test.param.name); });

TEST(FramePropertiesDlg, OutOfRangeWidthSelectsNothing)
{
    CFramePropertiesDlg dlg;
    for (int width : {0, 5, 12, std::numeric_limits<std::int32_t>::min()}) {
        dlg.m_nFrameWidth = width;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_cboFrameWidth->currentIndex(), -1) << width;
    }
}

class FrameCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        host.editFrame = RunFramePropertiesDialog;
        view.SetHost(&host);
        page.SetLabelView(&view);
        page.OnInitialUpdate();
    }

    MessageCapture capture;
    CSleevixDoc doc;
    FakeViewHost host;
    CSleevixView view{&doc};
    CFramePropFrm page{&doc};
};

TEST_F(FrameCommandTest, OkStoresInTheDocumentAndTheLabelPageFollows)
{
    OnNextModal([](QWidget* modal) {
        CFramePropertiesDlg* d = AsDialog(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ChooseText(d->m_cboFrameWidth, "2 pt - Normal"));
        ASSERT_TRUE(ChooseText(d->m_cboLineCount, "Four"));
        QTest::mouseClick(d->m_chkRoundFrame, Qt::LeftButton);
        ClickOk(d);
    });
    view.OnFrameProperties();
    EXPECT_EQ(doc.Data().m_nFrameWidth, 2);
    EXPECT_EQ(doc.Data().m_nLineCount, 4);
    EXPECT_EQ(doc.Data().m_bRoundFrame, 0);
    EXPECT_TRUE(doc.IsModified());
    // At once: the page follows the document's announcement, not a later event.
    EXPECT_EQ(page.m_cboFrameWidth->currentText(), "2 pt - Normal");
    EXPECT_EQ(page.m_cboLineCount->currentText(), "Four");
    EXPECT_FALSE(page.m_chkRoundFrame->isChecked());
}

TEST_F(FrameCommandTest, CancelLeavesTheDocumentAlone)
{
    OnNextModal([](QWidget* modal) {
        CFramePropertiesDlg* d = AsDialog(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ChooseText(d->m_cboFrameWidth, "4 pt - Bold"));
        QTest::mouseClick(d->m_btnCancel, Qt::LeftButton);
    });
    view.OnFrameProperties();
    EXPECT_EQ(doc.Data().m_nFrameWidth, 1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(FrameCommandTest, DocumentWithoutRoundedFramesGetsADisabledBox)
{
    SetUpFields(doc)->m_bWin9x = true;
    bool enabled = true;
    OnNextModal([&](QWidget* modal) {
        CFramePropertiesDlg* d = AsDialog(modal);
        ASSERT_NE(d, nullptr);
        enabled = d->m_chkRoundFrame->isEnabled();
        ClickOk(d);
    });
    view.OnFrameProperties();
    EXPECT_FALSE(enabled);
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);
    EXPECT_FALSE(doc.IsModified()); // OK without a change is no edit
}

} // namespace
