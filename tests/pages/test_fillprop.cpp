// The Fill page driven through its real controls.
#include "doc_setup.h"
#include "helper_pages.h"

#include "../view/fake_view_host.h"
#include "controls/FlatComboBox.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "pages/FillPropertiesFrm.h"
#include "view/SleevixView.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FillPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        view = std::make_unique<CSleevixView>(&doc);
        view->SetHost(&host);
        page = std::make_unique<CFillPropertiesFrm>(&doc);
        page->SetLabelView(view.get());
        page->show();
        page->OnInitialUpdate();
    }

    MessageCapture capture;
    CSleevixDoc doc;
    FakeViewHost host;
    std::unique_ptr<CSleevixView> view;
    std::unique_ptr<CFillPropertiesFrm> page;
};

TEST_F(FillPageTest, NewDocumentShowsSolidAndADisabledHatchList)
{
    EXPECT_EQ(page->m_cboFillStyle->currentText(), "Solid Background");
    EXPECT_EQ(page->m_cboHatch->currentText(), "Horizontal hatch");
    EXPECT_FALSE(page->m_cboHatch->isEnabled());
    EXPECT_TRUE(page->m_btnFillColor->isEnabled());
    EXPECT_TRUE(page->m_btnInnerColor->isEnabled());
    EXPECT_FALSE(page->m_btnFillColor->m_hIconHot.isNull());
    EXPECT_FALSE(page->m_btnInnerColor->m_hIconHot.isNull());
    // A disabled list can't be opened.
    EXPECT_FALSE(ChooseItem(page->m_cboHatch, 3));
    EXPECT_EQ(doc.Data().m_nHatchStyle, HS_HORIZONTAL);
}

TEST_F(FillPageTest, HatchedFillAndPatternThenBackToSolid)
{
    ASSERT_TRUE(ChooseText(page->m_cboFillStyle, "Hatched Background"));
    EXPECT_TRUE(page->m_cboHatch->isEnabled());
    EXPECT_EQ(doc.Data().m_bSolidFill, 0);
    EXPECT_EQ(doc.Data().m_nHatchStyle, HS_HORIZONTAL);
    EXPECT_TRUE(doc.IsModified());

    ASSERT_TRUE(ChooseText(page->m_cboHatch, "Crosshatch at 45 degrees"));
    EXPECT_EQ(doc.Data().m_nHatchStyle, HS_DIAGCROSS);

    ASSERT_TRUE(ChooseText(page->m_cboFillStyle, "Solid Background"));
    EXPECT_FALSE(page->m_cboHatch->isEnabled());
    EXPECT_EQ(doc.Data().m_bSolidFill, 1);
    EXPECT_EQ(doc.Data().m_nHatchStyle, HS_DIAGCROSS);
}

TEST_F(FillPageTest, EveryPatternStoresItsStyle)
{
    ASSERT_TRUE(ChooseText(page->m_cboFillStyle, "Hatched Background"));
    const char* names[] = {"Horizontal hatch", "Vertical Hatch", "Downward Hatch",
                           "Upward Hatch",     "Crosshatch",     "Crosshatch at 45 degrees"};
    const int styles[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    for (int i = 5; i >= 0; --i) {
        ASSERT_TRUE(ChooseText(page->m_cboHatch, names[i]));
        EXPECT_EQ(doc.Data().m_nHatchStyle, styles[i]) << names[i];
    }
}

TEST_F(FillPageTest, ReopeningShowsTheStoredFill)
{
    struct Case {
        int solid;
        int hatch;
        const char* style;
        int hatchIndex;
        bool enabled;
    };
    const Case cases[] = {
        {0, 3, "Hatched Background", 3, true},  {1, 4, "Solid Background", 4, false},
        {7, 0, "Solid Background", 0, false}, // any non-zero flag is solid
        {0, 9, "Hatched Background", -1, true}, {0, -1, "Hatched Background", -1, true},
    };
    for (const Case& c : cases) {
        SetUpFields(doc)->m_bSolidFill = c.solid;
        SetUpFields(doc)->m_nHatchStyle = c.hatch;
        page->OnInitialUpdate();
        EXPECT_EQ(page->m_cboFillStyle->currentText(), c.style) << c.solid << "," << c.hatch;
        EXPECT_EQ(page->m_cboHatch->currentIndex(), c.hatchIndex) << c.solid << "," << c.hatch;
        EXPECT_EQ(page->m_cboHatch->isEnabled(), c.enabled) << c.solid << "," << c.hatch;
        EXPECT_EQ(doc.Data().m_nHatchStyle, c.hatch); // loading changes nothing
    }
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(FillPageTest, ColourButtonsRunTheViewsColourCommands)
{
    std::vector<COLORREF> offered;
    bool accept = false;
    host.pickColor = [&](COLORREF& c, QWidget*) {
        offered.push_back(c);
        c = RGB(255, 0, 0);
        return accept;
    };
    SetUpFields(doc)->m_crFill = RGB(1, 2, 3);
    QTest::mouseClick(page->m_btnFillColor, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_crFill, RGB(1, 2, 3)); // cancelled
    EXPECT_FALSE(doc.IsModified());

    accept = true;
    QTest::mouseClick(page->m_btnFillColor, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_crFill, 0x0000FFu);
    QTest::mouseClick(page->m_btnInnerColor, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_crInner, 0x0000FFu);
    EXPECT_EQ(offered, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(1, 2, 3), RGB(255, 255, 255)}));
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
