#include "view/PrintPreview.h"

#include "doc/LabelData.h"
#include "view/PrintLabel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int kMaxZoomState = 2;
}

CPrintPreviewPane::CPrintPreviewPane(const CLabelData& doc, QPrinter& printer, QWidget* parent)
    : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("printPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, bar);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        return b;
    };
    QPushButton* print = button(QStringLiteral("&Print..."));
    QPushButton* next = button(QStringLiteral("&Next Page"));
    QPushButton* prev = button(QStringLiteral("Pre&v Page"));
    m_pZoomIn = button(QStringLiteral("Zoom &In"));
    m_pZoomOut = button(QStringLiteral("Zoom &Out"));
    QPushButton* close = button(QStringLiteral("&Close"));
    row->addStretch(1);
    // A label is one page long: there is never another page to go to.
    next->setEnabled(false);
    prev->setEnabled(false);
    layout->addWidget(bar);

    m_pPreview = new QPrintPreviewWidget(&printer, this);
    m_pPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    layout->addWidget(m_pPreview, 1);
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
        QPainter painter(target);
        const QSize printable = target->pageRect(QPrinter::DevicePixel).size().toSize();
        DrawPrintedLabel(m_doc, painter, target->logicalDpiX(), target->logicalDpiY(), printable);
    });

    connect(print, &QPushButton::clicked, this, &CPrintPreviewPane::printRequested);
    connect(close, &QPushButton::clicked, this, &CPrintPreviewPane::closeRequested);
    connect(m_pZoomIn, &QPushButton::clicked, this, &CPrintPreviewPane::OnZoomIn);
    connect(m_pZoomOut, &QPushButton::clicked, this, &CPrintPreviewPane::OnZoomOut);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &CPrintPreviewPane::closeRequested);

    m_pPreview->fitInView();
    m_pPreview->updatePreview();
    UpdateButtons();
}

int CPrintPreviewPane::PageCount() const
{
    return m_pPreview->pageCount();
}

void CPrintPreviewPane::OnZoomIn()
{
    if (m_nZoomState >= kMaxZoomState)
        return;
    ++m_nZoomState;
    m_pPreview->zoomIn(2.0);
    UpdateButtons();
}

void CPrintPreviewPane::OnZoomOut()
{
    if (m_nZoomState <= 0)
        return;
    --m_nZoomState;
    if (m_nZoomState == 0)
        m_pPreview->fitInView();
    else
        m_pPreview->zoomOut(2.0);
    UpdateButtons();
}

void CPrintPreviewPane::UpdateButtons()
{
    m_pZoomIn->setEnabled(m_nZoomState < kMaxZoomState);
    m_pZoomOut->setEnabled(m_nZoomState > 0);
}
