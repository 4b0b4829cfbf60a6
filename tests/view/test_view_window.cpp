// The label view as a window: what shows around the label, where zooming
// leaves the view, and which colour commands count as edits.
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "fake_view_host.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        // A CD front cover: 120 x 120 mm, about 453 px at 100 %, which fits.
        SetUpFields(doc)->m_nLabelType = 2;
        SetUpFields(doc)->m_nLabelWidth = 1200;
        SetUpFields(doc)->m_nLabelHeight = 1200;
        view = std::make_unique<CSleevixView>(&doc);
        view->SetHost(&host);
        view->resize(600, 560);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->OnInitialUpdate();
    }

    // The label point (in pixels at the current zoom, from the label centre)
    // under the centre of the window.
    QPointF CentreOffset() const
    {
        const QScrollBar* h = view->horizontalScrollBar();
        const QScrollBar* v = view->verticalScrollBar();
        const QSize vp = view->viewport()->size();
        const double contentW = h->maximum() + vp.width();
        const double contentH = v->maximum() + vp.height();
        return {h->value() + vp.width() / 2.0 - contentW / 2.0, v->value() + vp.height() / 2.0 - contentH / 2.0};
    }

    CSleevixDoc doc;
    FakeViewHost host;
    std::unique_ptr<CSleevixView> view;
};

TEST_F(ViewWindow, BackgroundAroundTheLabelIsTheDocumentColour)
{
    QPalette pal = view->palette();
    // Make the two roles plainly different, whatever the style's palette says.
    pal.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    view->setPalette(pal);
    SetUpFields(doc)->m_crFill = RGB(0xEE, 0xEE, 0xEE);
    const QImage shot = view->viewport()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // A corner far from the label and its shadow.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(0xFF, 0xFF, 0xFF));
    // The label's own fill still shows in its middle.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0xEE, 0xEE, 0xEE));
}

TEST_F(ViewWindow, ZoomingPastTheWindowKeepsTheLabelCentreInTheMiddle)
{
    ASSERT_EQ(view->horizontalScrollBar()->maximum(), 0);
    for (int i = 0; i < 4; ++i)
        view->OnZoomIn(); // 200 %: the label is larger than the window
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    const QPointF off = CentreOffset();
    EXPECT_LE(std::abs(off.x()), 2.0);
    EXPECT_LE(std::abs(off.y()), 2.0);
}

TEST_F(ViewWindow, ALabelLargerThanTheWindowOpensCentred)
{
    SetUpFields(doc)->m_dZoom = 3.0;
    view->OnInitialUpdate();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
    const QPointF off = CentreOffset();
    EXPECT_LE(std::abs(off.x()), 2.0);
    EXPECT_LE(std::abs(off.y()), 2.0);
}

TEST_F(ViewWindow, ALabelOpenedBeforeTheWindowIsShownOpensCentred)
{
    // Opened before the window is shown and laid out, as at start-up: once it
    // has its size the scroll bars are at their middle.
    CSleevixView fresh(&doc);
    fresh.SetHost(&host);
    SetUpFields(doc)->m_dZoom = 3.0;
    fresh.OnInitialUpdate();
    fresh.resize(600, 560);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QApplication::processEvents();
    for (const QScrollBar* bar : {fresh.horizontalScrollBar(), fresh.verticalScrollBar()}) {
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_LE(std::abs(bar->value() - bar->maximum() / 2), 1);
    }
}

TEST_F(ViewWindow, EveryZoomCommandKeepsThePointAtTheCentre)
{
    view->OnSelchangeZoomCombo(7); // 200 %
    // Look at a point right of and below the label centre.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 120);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 80);
    const QPointF before = CentreOffset();
    ASSERT_NEAR(before.x(), 120.0, 1.0);
    ASSERT_NEAR(before.y(), 80.0, 1.0);

    struct Step {
        const char* name;
        std::function<void()> run;
        double scale; // new zoom / old zoom
    };
    const Step steps[] = {
        {"zoom in", [&] { view->OnZoomIn(); }, 2.25 / 2.0},
        {"zoom list 300", [&] { view->OnSelchangeZoomCombo(11); }, 3.0 / 2.25},
        {"zoom out", [&] { view->OnZoomOut(); }, 2.75 / 3.0},
        {"actual size", [&] { view->OnActualSize(); }, 1.0 / 2.75},
    };
    QPointF expected = before;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        expected *= s.scale;
        const QPointF now = CentreOffset();
        // Scroll bars clamp at their ends; at 100 % the label fits and is centred.
        if (view->horizontalScrollBar()->maximum() == 0)
            expected.setX(now.x());
        if (view->verticalScrollBar()->maximum() == 0)
            expected.setY(now.y());
        EXPECT_NEAR(now.x(), expected.x(), 2.0);
        EXPECT_NEAR(now.y(), expected.y(), 2.0);
        expected = now;
    }
}

TEST_F(ViewWindow, ColourCommandsMarkModifiedOnlyWhenTheColourChanges)
{
    struct Case {
        const char* name;
        void (CSleevixView::*command)();
        COLORREF CLabelData::*field;
    };
    const Case cases[] = {
        {"frame", &CSleevixView::OnFrameColor, &CLabelData::m_crFrame},
        {"fill", &CSleevixView::OnFillColor, &CLabelData::m_crFill},
        {"inner", &CSleevixView::OnInnerColor, &CLabelData::m_crInner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.MarkSaved();
        const COLORREF before = doc.Data().*c.field;
        // OK with the colour the picker opened with.
        host.pickColor = [](COLORREF&, QWidget*) { return true; };
        (view.get()->*c.command)();
        EXPECT_EQ(doc.Data().*c.field, before);
        EXPECT_FALSE(doc.IsModified());

        // OK with another colour.
        host.pickColor = [](COLORREF& colour, QWidget*) {
            colour = RGB(10, 200, 30);
            return true;
        };
        (view.get()->*c.command)();
        EXPECT_EQ(doc.Data().*c.field, RGB(10, 200, 30));
        EXPECT_TRUE(doc.IsModified());

        // Choosing that colour again is no edit either.
        doc.MarkSaved();
        (view.get()->*c.command)();
        EXPECT_FALSE(doc.IsModified());
    }
}

} // namespace
