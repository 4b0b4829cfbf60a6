#pragma once
// The modal "Color Picker": one colour shown at once as three handles on the
// axes of an RGB cube, as a marker on an HSB wheel with a brightness bar beside
// it, as six numbers with spin buttons, and as a swatch beside the colour the
// dialog started with. Whatever the user changes, the others follow; only the
// representation just changed is converted, so a colour nobody touched comes
// back exactly as it went in.
#include "color/ColorModel.h"
#include "forms/DialogTemplate.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <QImage>
#include <QSize>

class QLineEdit;
class QPainter;
class CUpDownCtrl;

class CColorPickerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CColorPickerDlg(COLORREF initial, QWidget* parent = nullptr);
    ~CColorPickerDlg() override;

    // IDOK or IDCANCEL.
    int DoModal();

    // The current colour; the chosen one after IDOK.
    RGBColor m_rgb;

    // Read-only views of the state, in dialog client coordinates.
    const HSBColor& Hsb() const { return m_hsb; }
    const RGBColor& OldColor() const { return m_rgbOld; }
    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    CUpDownCtrl* Spin(int id) const;
    IntPoint WheelCentre() const { return m_ptWheelCentre; }
    IntRect WheelMarker() const { return m_rcWheelMarker; }
    IntRect BarMarker() const { return m_rcBarMarker; }
    IntRect Bar() const { return m_rcBar; }
    IntRect HsbArea() const { return m_rcHsbArea; }
    IntRect RgbArea() const { return m_rcRgbArea; }
    IntRect OldSwatch() const { return m_rcOldSwatch; }
    IntRect NewSwatch() const { return m_rcNewSwatch; }
    IntRect HandleRect(int axis) const { return m_rcHandle[axis]; }
    const CubeGeometry& Cube() const { return m_cube; }
    const IntPoint* BoxCorners() const { return m_ptBox; }
    const QImage& WheelPicture() const { return m_bmpWheel; }
    const QImage& CubePicture() const { return m_bmpCube; }
    const QImage& BarImage() const { return m_dibBar; }

    // Draws the pictures, markers and swatches (the canvas on top of the
    // controls calls it).
    void PaintPictures(QPainter& p);

protected:
    // An emptied number field shows its value again when the focus leaves it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    QSize LoadPicture(QImage& member, int id);
    void UpdateHsbMarkers();
    void FillBar();
    void UpdateBox();
    void UpdateSpins();
    void PaintSwatch(QPainter& p, const IntRect& r, COLORREF colour);
    void DrawHsbMarkers(QPainter& p);
    void DrawCubeOverlay(QPainter& p);
    void DrawHsbSide(QPainter& p);
    void DrawRgbSide(QPainter& p);
    void TrackHsb(IntPoint p);
    void TrackHandle(IntPoint p);
    void OnChangeEdit(int id);
    void RefreshAfterEdit();
    void OnSysColorChange();
    void Redraw();

    QImage m_bmpCube;
    QImage m_bmpWheel;
    IntPoint m_ptWheelCentre;
    QImage m_dibBar; // 8-bit: row i shows colour-table entry i
    QSize m_sizeCube{190, 190};
    QSize m_sizeWheel{202, 201};
    int m_nHsbTrack = 0; // 0 nothing, 1 wheel, 2 brightness bar
    IntRect m_rcWheelMarker;
    IntRect m_rcBarMarker;
    IntRect m_rcBar;
    HSBColor m_hsb;
    RGBColor m_rgbOld;
    CubeGeometry m_cube;
    IntRect m_rcHandle[3];
    IntPoint m_ptBox[CubeGeometry::kBoxCorners];
    bool m_bCubeTrack = false;
    int m_nCubeAxis = 0;
    IntRect m_rcRgbArea;
    IntRect m_rcHsbArea;
    IntRect m_rcOldSwatch;
    IntRect m_rcNewSwatch;
    bool m_bInitialized = false;
    bool m_bUpdating = false;
    bool m_bCapture = false; // a drag started by a press holds the mouse

    QWidget* m_canvas = nullptr;
    DlgWidgets m_controls;
};
