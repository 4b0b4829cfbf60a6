#include "view/SleevixView.h"

#include "controls/Draw3dRect.h"
#include "doc/SleevixDoc.h"
#include "res/Commands.h"
#include "view/PrintLabel.h"
#include "view/PrintPreview.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PainterDC.h"
#include "render/LabelRenderer.h"

namespace {

// Screen drawing happens at 96 logical pixels per inch: one 0.1 mm unit is
// 96 / 254 pixels, as the metric mapping does on a standard display.
constexpr int kScreenDpi = 96;
// Room around the scrolled label for its drop shadow and a little air.
constexpr int kScrollMargin = 24;
// The zoom list: 0.25 to 10 in steps of 0.25.
constexpr int kZoomSteps = 40;

double EffectiveZoom(double z)
{
    return (std::isfinite(z) && z > 0.0) ? z : 1.0;
}

int UnitsToPixels(int units)
{
    return int(std::lround(double(units) * kScreenDpi / 254.0));
}

} // namespace

CSleevixView::CSleevixView(CSleevixDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDocument(doc)
{
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("labelView"));
    // Clicking into the view takes the focus away from the pages, like any view.
    setFocusPolicy(Qt::StrongFocus);
    // Around the label shows the desktop's document colour, as in any document
    // window, not the grey of buttons and bars.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // Whoever edited the document, the label is drawn again and the scroll range
    // follows its size.
    if (m_pDocument) {
        connect(m_pDocument, &CSleevixDoc::edited, this, [this] {
            // The view's own zoom edits keep the centre or the pointer in place themselves.
            if (!m_bZoomEdit)
                Invalidate();
        });
    }
    UpdateScrollBars();
}

CSleevixView::~CSleevixView()
{
    if (m_pPreview)
        delete m_pPreview.data();
}

void CSleevixView::OnInitialUpdate()
{
    // The zoom list and the scroll range follow the document's zoom.
    if (m_pHost) {
        if (QComboBox* combo = m_pHost->GetZoomCombo())
            combo->setCurrentIndex(ZoomComboIndex(m_pDocument->Data().m_dZoom));
    }
    SetScrollSizes(ScrollSizeFor(m_pDocument->Data()));
    // A label larger than the window opens with its centre in the middle.
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum() / 2);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum() / 2);
    // The window may still take its size (opened before it is shown): the
    // centre is kept from the size it was centred for.
    m_sizeViewport = viewport()->size();
    int dpiX = 0;
    int dpiY = 0;
    if (QueryDefaultPrinterDpi(&dpiX, &dpiY))
        m_pDocument->SetPrinterResolution(dpiX, dpiY);
    Invalidate();
}

// ---- zoom and refresh ------------------------------------------------------

bool CSleevixView::EditZoom(double zoom)
{
    m_bZoomEdit = true;
    const bool changed = m_pDocument->Edit([zoom](CLabelData& d) { d.m_dZoom = zoom; }).Any();
    m_bZoomEdit = false;
    return changed;
}

void CSleevixView::OnZoomIn()
{
    const double z = m_pDocument->Data().m_dZoom;
    if (z < 10.0)
        EditZoom(z + 0.25);
    ZoomTail();
}

void CSleevixView::OnZoomOut()
{
    const double z = m_pDocument->Data().m_dZoom;
    if (z > 0.25)
        EditZoom(z - 0.25);
    ZoomTail();
}

void CSleevixView::OnActualSize()
{
    EditZoom(1.0);
    ZoomTail();
}

double CSleevixView::FitZoom(QSize avail, std::int32_t width, std::int32_t height, std::int32_t shadow)
{
    // Centred, the label needs its own size plus the scroll margin on each side,
    // and its shadow reaches past one edge by the offset.
    const double w = std::abs(double(width));
    const double h = std::abs(double(height));
    const double s = std::abs(double(shadow));
    const double px = kScreenDpi / 254.0;
    for (int i = kZoomSteps - 1; i > 0; --i) {
        const double z = (i + 1) * 0.25;
        const bool fits = UnitsToPixels(LabelRenderer::T(w * z)) + 2 * kScrollMargin <= avail.width() &&
                          UnitsToPixels(LabelRenderer::T(h * z)) + 2 * kScrollMargin <= avail.height() &&
                          (w + 2 * s) * z * px <= avail.width() && (h + 2 * s) * z * px <= avail.height();
        if (fits)
            return z;
    }
    return 0.25;
}

void CSleevixView::OnZoomFit()
{
    // The room the window has once no scroll bar is needed.
    const CLabelData& d = m_pDocument->Data();
    EditZoom(FitZoom(maximumViewportSize(), d.m_nLabelWidth, d.m_nLabelHeight, d.m_nShadowOffset));
    ZoomTail();
}

void CSleevixView::OnSelchangeZoomCombo(int index)
{
    if (index < 0)
        return;
    EditZoom((index + 1) * 0.25);
    SetScrollSizesKeepingCentre(ScrollSizeFor(m_pDocument->Data()));
    viewport()->update();
}

bool CSleevixView::OnZoomTyped(const QString& text)
{
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    if (!ok || percent < 25 || percent > 1000)
        return false;
    // Not held to the list's steps: Zoom In and Out step on from here.
    EditZoom(percent / 100.0);
    SetScrollSizesKeepingCentre(ScrollSizeFor(m_pDocument->Data()));
    viewport()->update();
    return true;
}

void CSleevixView::OnRefresh()
{
    Invalidate();
}

void CSleevixView::ZoomTail()
{
    if (m_pHost) {
        if (QComboBox* combo = m_pHost->GetZoomCombo())
            combo->setCurrentIndex(ZoomComboIndex(m_pDocument->Data().m_dZoom));
    }
    SetScrollSizesKeepingCentre(ScrollSizeFor(m_pDocument->Data()));
    viewport()->update();
}

void CSleevixView::SetScrollSizesKeepingCentre(QSize total)
{
    const QSize view = viewport()->size();
    SetScrollSizesKeeping(total, QPointF(view.width() / 2.0, view.height() / 2.0));
}

void CSleevixView::SetScrollSizesKeeping(QSize total, QPointF anchor)
{
    // The point of the label at anchor (window pixels) stays there: its
    // distance from the label centre grows with the label.
    const QSize oldContent = ContentPixels();
    const double oldW = UnitsToPixels(std::abs(m_sizeTotal.width()));
    const double oldH = UnitsToPixels(std::abs(m_sizeTotal.height()));
    const double offX = horizontalScrollBar()->value() + anchor.x() - oldContent.width() / 2.0;
    const double offY = verticalScrollBar()->value() + anchor.y() - oldContent.height() / 2.0;
    SetScrollSizes(total);
    const QSize content = ContentPixels();
    const double sx = oldW > 0 ? UnitsToPixels(std::abs(m_sizeTotal.width())) / oldW : 1.0;
    const double sy = oldH > 0 ? UnitsToPixels(std::abs(m_sizeTotal.height())) / oldH : 1.0;
    auto place = [](QScrollBar* bar, double value) {
        bar->setValue(int(std::lround(std::clamp(value, double(bar->minimum()), double(bar->maximum())))));
    };
    place(horizontalScrollBar(), content.width() / 2.0 + offX * sx - anchor.x());
    place(verticalScrollBar(), content.height() / 2.0 + offY * sy - anchor.y());
}

void CSleevixView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl + wheel zooms around the pointer, one list step per notch; finer
    // wheels add up to a notch first.
    event->accept();
    m_nWheelDelta += event->angleDelta().y();
    const int steps = m_nWheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_nWheelDelta -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps == 0 || IsPreviewActive())
        return;
    const double before = m_pDocument->Data().m_dZoom;
    double z = before;
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0 && z < 10.0)
            z += 0.25;
        else if (steps < 0 && z > 0.25)
            z -= 0.25;
    }
    if (z == before)
        return;
    EditZoom(z);
    if (m_pHost) {
        if (QComboBox* combo = m_pHost->GetZoomCombo())
            combo->setCurrentIndex(ZoomComboIndex(z));
    }
    SetScrollSizesKeeping(ScrollSizeFor(m_pDocument->Data()), event->position());
    viewport()->update();
}

int CSleevixView::ZoomComboIndex(double zoom)
{
    const double v = zoom * 4.0 - 1.0;
    if (!std::isfinite(v) || v < 0.0 || v >= 40.0)
        return -1;
    return int(v);
}

QSize CSleevixView::ScrollSizeFor(const CLabelData& doc)
{
    const double z = EffectiveZoom(doc.m_dZoom);
    return {LabelRenderer::T(double(doc.m_nLabelWidth) * z), LabelRenderer::T(double(doc.m_nLabelHeight) * z)};
}

// ---- scrolling ---------------------------------------------------------------

void CSleevixView::SetScrollSizes(QSize total)
{
    m_sizeTotal = total;
    UpdateScrollBars();
}

QSize CSleevixView::ContentPixels() const
{
    // Labels wider than a window are scrolled; smaller ones stay centred.
    const QSize view = viewport()->size();
    const int w = std::max(0, std::min(UnitsToPixels(std::abs(m_sizeTotal.width())), 1 << 24)) + 2 * kScrollMargin;
    const int h = std::max(0, std::min(UnitsToPixels(std::abs(m_sizeTotal.height())), 1 << 24)) + 2 * kScrollMargin;
    return {std::max(w, view.width()), std::max(h, view.height())};
}

void CSleevixView::UpdateScrollBars()
{
    const QSize view = viewport()->size();
    const QSize content = ContentPixels();
    horizontalScrollBar()->setRange(0, content.width() - view.width());
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, content.height() - view.height());
    verticalScrollBar()->setPageStep(view.height());
}

void CSleevixView::resizeEvent(QResizeEvent* event)
{
    // The label point at the centre of the window stays there as the window
    // changes size.
    const QSize oldView = m_sizeViewport.isValid() ? m_sizeViewport : viewport()->size();
    const QSize label(UnitsToPixels(std::abs(m_sizeTotal.width())) + 2 * kScrollMargin,
                      UnitsToPixels(std::abs(m_sizeTotal.height())) + 2 * kScrollMargin);
    const double offX =
        horizontalScrollBar()->value() + oldView.width() / 2.0 - std::max(label.width(), oldView.width()) / 2.0;
    const double offY =
        verticalScrollBar()->value() + oldView.height() / 2.0 - std::max(label.height(), oldView.height()) / 2.0;
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    m_sizeViewport = viewport()->size();
    const QSize content = ContentPixels();
    horizontalScrollBar()->setValue(int(std::lround(content.width() / 2.0 + offX - m_sizeViewport.width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(content.height() / 2.0 + offY - m_sizeViewport.height() / 2.0)));
}

void CSleevixView::scrollContentsBy(int, int)
{
    // The whole label is drawn again at its new place.
    viewport()->update();
}

void CSleevixView::Invalidate()
{
    const QSize wanted = ScrollSizeFor(m_pDocument->Data());
    if (wanted != m_sizeTotal)
        SetScrollSizes(wanted);
    viewport()->update();
}

void CSleevixView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize content = ContentPixels();
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    {
        PainterDC dc(painter, kScreenDpi, kScreenDpi, content, false);
        dc.SetShadowColor(FromQColor(palette().color(QPalette::Dark)));
        LabelRenderer::DrawLabel(m_pDocument->Data(), dc, content);
    }
    if (ShowsFocusMark(this)) {
        // Where the keyboard is: a dotted line just inside the window's edge.
        painter.resetTransform();
        DrawFocusMark(painter, this, viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

void CSleevixView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CSleevixView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- colours and frame properties ----------------------------------------------

void CSleevixView::DoColorCommand(COLORREF CLabelData::*field, bool repaintNow)
{
    COLORREF colour = m_pDocument->Data().*field;
    if (!m_pHost || !m_pHost->PickColor(colour, this))
        return;
    // Only the colour: whatever else the word held is not a colour. OK on the
    // colour already there changes nothing, so it is no edit.
    const COLORREF chosen = colour & 0xFFFFFF;
    m_pDocument->Edit([&](CLabelData& d) { d.*field = chosen; });
    if (repaintNow)
        viewport()->repaint();
}

void CSleevixView::OnFrameColor()
{
    DoColorCommand(&CLabelData::m_crFrame, false);
}

void CSleevixView::OnFillColor()
{
    DoColorCommand(&CLabelData::m_crFill, true);
}

void CSleevixView::OnInnerColor()
{
    DoColorCommand(&CLabelData::m_crInner, false);
}

void CSleevixView::OnFrameProperties()
{
    if (!m_pHost)
        return;
    const CLabelData& d = m_pDocument->Data();
    FrameProperties values;
    values.nLineCount = d.m_nLineCount;
    values.bRoundFrame = d.m_bRoundFrame;
    values.nLineStyle = d.m_nLineStyle;
    values.nFrameWidth = d.m_nFrameWidth;
    if (!m_pHost->EditFrameProperties(values, !d.m_bWin9x, this))
        return;
    m_pDocument->Edit([&values](CLabelData& next) {
        next.m_nLineCount = values.nLineCount;
        next.m_bRoundFrame = values.bRoundFrame;
        next.m_nLineStyle = values.nLineStyle;
        next.m_nFrameWidth = values.nFrameWidth;
    });
}

// ---- printing ------------------------------------------------------------------

QPrinter& CSleevixView::Printer()
{
    if (!m_pPrinter) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull())
            m_pPrinter = std::make_unique<QPrinter>(def, QPrinter::HighResolution);
        else
            m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *m_pPrinter;
}

void CSleevixView::OnFilePrint()
{
    QPrinter& printer = Printer();
    // Names the job, and the PDF file offered when printing to a file.
    printer.setDocName(QFileInfo(m_pDocument->GetTitle()).completeBaseName());
    if (m_pHost && m_pHost->RunPrintDialog(printer, window())) {
        QString error;
        if (!PrintLabel(m_pDocument->Data(), printer, &error))
            QMessageBox::warning(window(), QStringLiteral("Sleevix"), error);
    }
    Invalidate();
}

void CSleevixView::OnFilePrintSetup()
{
    if (m_pHost)
        m_pHost->RunPrintSetupDialog(Printer(), window());
}

void CSleevixView::OnFilePrintPreview()
{
    if (m_pPreview || !m_pHost)
        return;
    m_pHost->ShowPageBar(false);
    m_pPreview = new CPrintPreviewPane(m_pDocument->Data(), Printer());
    connect(m_pPreview, &CPrintPreviewPane::closeRequested, this, [this] { ClosePreview(); });
    connect(m_pPreview, &CPrintPreviewPane::printRequested, this, [this] {
        // Printing from the preview closes it first, then prints with the dialog.
        ClosePreview();
        OnFilePrint();
    });
    m_pHost->BeginPreview(m_pPreview);
}

void CSleevixView::ClosePreview()
{
    if (!m_pPreview)
        return;
    CPrintPreviewPane* pane = m_pPreview;
    m_pPreview = nullptr;
    if (m_pHost) {
        m_pHost->EndPreview(pane);
        m_pHost->ShowPageBar(true);
    }
    pane->deleteLater();
    // The preview shows one page at a time; remembered like the other settings.
    QSettings(QLatin1String(shelltext::kSettingsOrganization), QLatin1String(shelltext::kSettingsApplication))
        .setValue(QStringLiteral("Settings/PreviewPages"), 1);
    Invalidate();
    emit previewClosed();
}
