// The label view's part in editing: Fit to Window, Ctrl + wheel around the
// pointer, and the colour and frame commands as undo steps.
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "fake_view_host.h"
#include "test_names.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {

struct FitCase {
    const char* name;
    QSize avail;
    int width;
    int height;
    int shadow;
    double zoom;
};

class FitZoom : public ::testing::TestWithParam<FitCase> { };

TEST_P(FitZoom, LargestListZoomWhereLabelAndShadowFit)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(CSleevixView::FitZoom(c.avail, c.width, c.height, c.shadow), c.zoom);
}

// At 96 dpi one 0.1 mm unit is 0.378 pixels; the label needs 24 pixels of room
// on each side, and its shadow reaches the offset past one edge.
INSTANTIATE_TEST_SUITE_P(Cases, FitZoom,
                         ::testing::Values(FitCase{"FloppyInAMediumWindow", {800, 600}, 700, 500, 30, 2.75},
                                           FitCase{"CdCoverInASmallWindow", {500, 500}, 1200, 1200, 30, 0.75},
                                           FitCase{"ShadowDecides", {800, 600}, 700, 500, 400, 1.0},
                                           FitCase{"NegativeSizesCountByLength", {800, 600}, -700, -500, -30, 2.75},
                                           FitCase{
                                               "HugeWindowStopsAtTheLastEntry", {100000, 100000}, 700, 500, 30, 10.0},
                                           FitCase{"TinyWindowGetsTheFirstEntry", {10, 10}, 700, 500, 30, 0.25},
                                           FitCase{"EmptyLabel", {400, 300}, 0, 0, 0, 10.0}),
                         NameMember());

struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        doc.OnNewDocument();
        view = std::make_unique<CSleevixView>(&doc);
        view->SetHost(&host);
        view->resize(500, 400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->OnInitialUpdate();
        doc.ClearHistory();
    }
    void Wheel(QPointF at, int delta, Qt::KeyboardModifiers mods)
    {
        QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    }

    CSleevixDoc doc;
    FakeViewHost host;
    std::unique_ptr<CSleevixView> view;
};

TEST_F(ViewFixture, FitToWindowSelectsTheZoomAndShowsAllOfIt)
{
    SetUpFields(doc)->m_nLabelType = 2;
    SetUpFields(doc)->m_nLabelWidth = 1200;
    SetUpFields(doc)->m_nLabelHeight = 1200;
    doc.ClearHistory();
    view->OnZoomFit();
    const double z = CSleevixView::FitZoom(view->maximumViewportSize(), 1200, 1200, doc.Data().m_nShadowOffset);
    EXPECT_EQ(doc.Data().m_dZoom, z);
    EXPECT_EQ(host.combo.currentIndex(), CSleevixView::ZoomComboIndex(z));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(doc.CanUndo()); // how the label is looked at is no edit
}

TEST_F(ViewFixture, CtrlWheelZoomsAroundThePointer)
{
    SetUpFields(doc)->m_dZoom = 2.0;
    view->Invalidate();
    QApplication::processEvents();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0); // the label is larger than the window
    // A point of the label under the pointer, off the window's centre.
    const QPointF at(140, 110);
    const double sx = view->horizontalScrollBar()->value() + at.x();
    const double sy = view->verticalScrollBar()->value() + at.y();
    const QSize before = view->GetTotalSize();

    Wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(doc.Data().m_dZoom, 2.25);
    EXPECT_EQ(host.combo.currentText(), "225");
    // The label point that was under the pointer is still there: its distance
    // from the label centre grew by 2.25 / 2.
    const QSize after = view->GetTotalSize();
    ASSERT_GT(after.width(), before.width());
    const double nx = view->horizontalScrollBar()->value() + at.x();
    const double ny = view->verticalScrollBar()->value() + at.y();
    const double oldCx = (before.width() * 96.0 / 254 + 48) / 2.0;
    const double oldCy = (before.height() * 96.0 / 254 + 48) / 2.0;
    const double newCx = (after.width() * 96.0 / 254 + 48) / 2.0;
    const double newCy = (after.height() * 96.0 / 254 + 48) / 2.0;
    EXPECT_NEAR(nx - newCx, (sx - oldCx) * 2.25 / 2.0, 2.0);
    EXPECT_NEAR(ny - newCy, (sy - oldCy) * 2.25 / 2.0, 2.0);

    // Half a notch does nothing yet; the other half zooms out again.
    Wheel(at, -60, Qt::ControlModifier);
    EXPECT_EQ(doc.Data().m_dZoom, 2.25);
    Wheel(at, -60, Qt::ControlModifier);
    EXPECT_EQ(doc.Data().m_dZoom, 2.0);
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    const int top = view->verticalScrollBar()->value();
    Wheel(at, -120, Qt::NoModifier);
    EXPECT_EQ(doc.Data().m_dZoom, 2.0);
    EXPECT_GT(view->verticalScrollBar()->value(), top);
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(ViewFixture, ColourAndFrameCommandsAreUndoSteps)
{
    host.pickColor = [](COLORREF& c, QWidget*) {
        c = RGB(200, 0, 0);
        return true;
    };
    host.editFrame = [](FrameProperties& v, bool, QWidget*) {
        v.nLineCount = 1;
        v.nFrameWidth = 3;
        return true;
    };
    const QImage before = view->viewport()->grab().toImage();
    view->OnFillColor();
    view->OnFrameProperties();
    ASSERT_EQ(doc.Data().m_crFill, RGB(200, 0, 0));
    ASSERT_EQ(doc.Data().m_nFrameWidth, 3);
    EXPECT_EQ(doc.History().UndoCount(), 2);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_nFrameWidth, 1);
    EXPECT_EQ(doc.Data().m_nLineCount, 3);
    EXPECT_EQ(doc.Data().m_crFill, RGB(200, 0, 0));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_crFill, RGB(255, 255, 255));
    EXPECT_FALSE(doc.IsModified());
    // The view draws the label as it was.
    QApplication::processEvents();
    EXPECT_EQ(view->viewport()->grab().toImage(), before);
}

} // namespace
