#pragma once
// The label view: draws the document's label centred in the window at the
// document's zoom, scrolls when the zoomed label is larger than the window, and
// carries the zoom, refresh, colour, frame-properties and printing commands.
#include "platform/WinTypes.h"
#include "view/PrintPreview.h"

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <memory>

class CSleevixDoc;
struct CLabelData;
class QComboBox;
class QPrinter;

// The four values the Frame properties dialog edits.
struct FrameProperties {
    std::int32_t nLineCount = 3;
    std::int32_t bRoundFrame = 1;
    std::int32_t nLineStyle = PS_SOLID;
    std::int32_t nFrameWidth = 1;
};

// What the view needs from the window that holds it (the main frame; tests give
// it a fake): the zoom list, the page bar, the preview's place, and the dialogs
// its commands open.
class CViewHost {
public:
    virtual ~CViewHost() = default;
    // The zoom list whose selection follows the zoom; may be null.
    virtual QComboBox* GetZoomCombo() = 0;
    // Shows or hides the property-page bar at once.
    virtual void ShowPageBar(bool show) = 0;
    // Shows preview in place of the label view (hiding the toolbars and the status
    // bar), and puts the label view back.
    virtual void BeginPreview(QWidget* preview) = 0;
    virtual void EndPreview(QWidget* preview) = 0;
    // The colour picker on colour: true with the chosen colour on OK, false
    // (colour untouched) on Cancel.
    virtual bool PickColor(COLORREF& colour, QWidget* parent) = 0;
    // The Frame properties dialog on values (copied back unless cancelled);
    // false on Cancel.
    virtual bool EditFrameProperties(FrameProperties& values, bool enableRound, QWidget* parent) = 0;
    // The print dialog for printer: true when the user chose to print.
    virtual bool RunPrintDialog(QPrinter& printer, QWidget* parent) = 0;
    // Print Setup for printer (printer, paper, orientation); true on OK.
    virtual bool RunPrintSetupDialog(QPrinter& printer, QWidget* parent) = 0;
};

class CSleevixView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CSleevixView(CSleevixDoc* doc, QWidget* parent = nullptr);
    ~CSleevixView() override;

    CSleevixDoc* GetDocument() const { return m_pDocument; }
    void SetHost(CViewHost* host) { m_pHost = host; }
    CViewHost* GetHost() const { return m_pHost; }

    // After every New and Open: the scroll range and the zoom list follow the
    // document's zoom and label size, and the default printer's resolution is
    // recorded in the document.
    void OnInitialUpdate();

    // Zoom and refresh.
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    // The largest zoom of the list at which the whole label and its shadow fit
    // the window without scrolling.
    void OnZoomFit();
    // That zoom for a label of width x height (0.1 mm) with its shadow offset,
    // in a window of avail pixels; 0.25 when even that does not fit.
    static double FitZoom(QSize avail, std::int32_t width, std::int32_t height, std::int32_t shadow);
    void OnSelchangeZoomCombo(int index);
    // A zoom typed into the list's box, in percent: whole numbers from 25 to
    // 1000. False (nothing changed) for anything else.
    bool OnZoomTyped(const QString& text);
    void OnRefresh();

    // Colours picked in the colour picker; a changed colour marks the document modified.
    void OnFrameColor();
    void OnFillColor();
    void OnInnerColor();
    // The host's Frame properties dialog on the document's four frame settings.
    void OnFrameProperties();

    // Printing.
    void OnFilePrint();        // with the host's print dialog
    void OnFilePrintPreview(); // in place of the view
    void OnFilePrintSetup();   // paper and orientation
    bool IsPreviewActive() const { return m_pPreview != nullptr; }
    CPrintPreviewPane* GetPreviewPane() const { return m_pPreview; }
    void ClosePreview();
    // The printer that printing, preview and Print Setup share.
    QPrinter& Printer();

    // Redraws the whole label; the scroll range follows the label. Runs after
    // every edit the document announces.
    void Invalidate();

    // Scroll size in 0.1 mm: (T(width * z), T(height * z)).
    QSize GetTotalSize() const { return m_sizeTotal; }
    void SetScrollSizes(QSize total);
    // Same, keeping the label point at the centre of the window where it is.
    void SetScrollSizesKeepingCentre(QSize total);
    // The same, keeping the label point under anchor (window pixels) in place.
    void SetScrollSizesKeeping(QSize total, QPointF anchor);
    // The combo item for zoom z (T(z * 4 - 1)), or -1 when outside the list.
    static int ZoomComboIndex(double zoom);
    // The logical scroll size for the document's label at its zoom.
    static QSize ScrollSizeFor(const CLabelData& doc);

signals:
    void previewClosed();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ZoomTail();
    // Sets the zoom through the document's edit call; the caller then moves the
    // scroll range and redraws. True when the zoom changed.
    bool EditZoom(double zoom);
    void DoColorCommand(COLORREF CLabelData::*field, bool repaintNow);
    void UpdateScrollBars();
    QSize ContentPixels() const;

    CSleevixDoc* m_pDocument;
    CViewHost* m_pHost = nullptr;
    QSize m_sizeTotal{700, 500};
    QSize m_sizeViewport;  // the viewport's size at the last resize
    int m_nWheelDelta = 0; // wheel turns not yet a whole zoom step
    bool m_bZoomEdit = false;
    QPointer<CPrintPreviewPane> m_pPreview;
    std::unique_ptr<QPrinter> m_pPrinter;
};
