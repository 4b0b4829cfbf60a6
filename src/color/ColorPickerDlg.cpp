#include "color/ColorPickerDlg.h"

#include "color/ColorPictures.h"
#include "forms/DialogBuilder.h"
#include "forms/TemplateControl.h"
#include "platform/ParseText.h"
#include "res/ColorPickerTemplate.h"

#include "forms/IntegerValidator.h"
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The edits in the order their spins are set, with their spins and limits.
struct FieldInfo {
    int edit;
    int spin;
    int spinMax;
};
constexpr FieldInfo kFields[6] = {
    {IDC_RED, IDC_RED_SPIN, 255},
    {IDC_GREEN, IDC_GREEN_SPIN, 255},
    {IDC_BLUE, IDC_BLUE_SPIN, 255},
    {IDC_HUE, IDC_HUE_SPIN, 360}, // one past the largest hue: stepping up from 359 is written back
    {IDC_SATURATION, IDC_SATURATION_SPIN, 255},
    {IDC_BRIGHTNESS, IDC_BRIGHTNESS_SPIN, 255},
};

// A number typed into a field: optional spaces and minus sign, then decimal
// digits; anything else (or nothing) counts as 0. A number too long for an int
// is as out of range as any other and is limited the same way.
int FieldNumber(const QString& text)
{
    int v = 0;
    bool outOfRange = false;
    if (ParseDecimalInt(text.trimmed(), INT_MIN, INT_MAX, v, &outOfRange) || outOfRange)
        return v;
    return 0;
}

QRect ToQRect(const IntRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

IntRect FromQRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Marks, handles and box lines invert what is under them, so drawing one twice
// restores the pixels.
void XorFill(QPainter& p, const IntRect& r)
{
    if (r.Width() > 0 && r.Height() > 0)
        p.fillRect(ToQRect(r), Qt::white);
}

// The outline of a rectangle drawn with a pen of the given width: one pixel
// wide on the edge pixels, two pixels wide centred on them.
void XorFrame(QPainter& p, const IntRect& r, int width)
{
    IntRect o = r;
    int w = 1;
    if (width >= 2) {
        o = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        w = 2;
    }
    if (o.Width() <= 2 * w || o.Height() <= 2 * w) {
        XorFill(p, o);
        return;
    }
    XorFill(p, {o.left, o.top, o.right, o.top + w});
    XorFill(p, {o.left, o.bottom - w, o.right, o.bottom});
    XorFill(p, {o.left, o.top + w, o.left + w, o.bottom - w});
    XorFill(p, {o.right - w, o.top + w, o.right, o.bottom - w});
}

// A one-pixel line from a up to, not including, b.
void XorLine(QPainter& p, IntPoint a, IntPoint b)
{
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (x != b.x || y != b.y) {
        p.fillRect(x, y, 1, 1, Qt::white);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void XorPolyline(QPainter& p, std::initializer_list<IntPoint> pts)
{
    const IntPoint* prev = nullptr;
    for (const IntPoint& pt : pts) {
        if (prev)
            XorLine(p, *prev, pt);
        prev = &pt;
    }
}

// The one-pixel 3-D frame: top and left in a, right and bottom in b.
void Frame3D(QPainter& p, const IntRect& r, const QColor& a, const QColor& b)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    p.fillRect(r.left, r.top, r.Width() - 1, 1, a);
    p.fillRect(r.left, r.top, 1, r.Height() - 1, a);
    p.fillRect(r.right - 1, r.top, 1, r.Height(), b);
    p.fillRect(r.left, r.bottom - 1, r.Width(), 1, b);
}

// Lies over the whole dialog, above the group boxes, so that the pictures are
// painted over (and the markers invert) whatever the style drew there. Mouse
// presses go through to the dialog.
class PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(CColorPickerDlg* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_dlg->PaintPictures(p);
    }

private:
    CColorPickerDlg* m_dlg;
};

} // namespace

CColorPickerDlg::CColorPickerDlg(COLORREF initial, QWidget* parent)
    // A fixed-size dialog: title and close button, no minimise or maximise.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    m_rgb = RGBColor::FromColorRef(initial);
    m_rgbOld = m_rgb;
    m_hsb = m_rgb.ToHSB();
    m_bCubeTrack = false;
    m_bInitialized = false;
    m_bUpdating = false;
    BuildControls();
    OnInitDialog();
}

CColorPickerDlg::~CColorPickerDlg() = default;

int CColorPickerDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QWidget* CColorPickerDlg::Control(int id) const
{
    return m_controls.value(id, nullptr);
}

QLineEdit* CColorPickerDlg::Edit(int id) const
{
    return TemplateControl<QLineEdit>(m_controls, id);
}

CUpDownCtrl* CColorPickerDlg::Spin(int id) const
{
    return TemplateControl<CUpDownCtrl>(m_controls, id);
}

void CColorPickerDlg::BuildControls()
{
    // Some styles shade the inside of a group box; the pictures' background is
    // the plain button face, so these frames are drawn without any fill.
    QStyle* frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
    if (frameStyle)
        frameStyle->setParent(this);
    auto factory = [frameStyle](const DlgItem& item, QWidget* parent) -> QWidget* {
        if (item.kind != DlgKind::GroupBox)
            return nullptr;
        auto* g = new QGroupBox(parent);
        if (frameStyle)
            g->setStyle(frameStyle);
        // Presses on the pictures inside belong to the dialog.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    };
    m_controls = BuildDialog(ColorPickerTemplate(), this, ColorPickerFont(), factory);

    connect(TemplateControl<QPushButton>(m_controls, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(TemplateControl<QPushButton>(m_controls, IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    for (const FieldInfo& f : kFields) {
        if (QLineEdit* e = Edit(f.edit)) {
            // Digits only: a value past the range is still typed and then limited.
            e->setValidator(new CIntegerValidator(0, 999999999, e));
            e->installEventFilter(this);
            connect(e, &QLineEdit::textChanged, this, [this, id = f.edit] { OnChangeEdit(id); });
        }
    }

    m_canvas = new PictureCanvas(this);
    m_canvas->setGeometry(rect());
    m_canvas->raise();
}

void CColorPickerDlg::OnInitDialog()
{
    auto clientRect = [this](int id) {
        QWidget* w = Control(id);
        return w ? FromQRect(w->geometry()) : IntRect{};
    };
    m_rcRgbArea = clientRect(IDC_RGB_AREA);
    m_rcHsbArea = clientRect(IDC_HSB_AREA);
    m_rcOldSwatch = clientRect(IDC_OLD_SWATCH);
    m_rcNewSwatch = clientRect(IDC_NEW_SWATCH);

    const QSize wheel = LoadPicture(m_bmpWheel, IDB_HSB_WHEEL);
    if (wheel.isValid())
        m_sizeWheel = wheel;

    // The wheel's top-left sits 15 pixels right of and 25 below the group's edge.
    m_rcHsbArea = {m_rcHsbArea.left + 5 + 10, m_rcHsbArea.top + 5 + 20, m_rcHsbArea.right - 5, m_rcHsbArea.bottom - 5};
    m_ptWheelCentre = {m_rcHsbArea.left + kWheelRadius, m_rcHsbArea.top + kWheelRadius};
    m_rcBar = {m_rcHsbArea.left + m_sizeWheel.width() + 20, m_rcHsbArea.top,
               m_rcHsbArea.left + m_sizeWheel.width() + 40, m_rcHsbArea.top + m_sizeWheel.height()};

    // One colour-table entry per row: a new hue or saturation only rewrites the table.
    const int barRows = std::clamp(m_rcBar.Height(), 0, 256);
    m_dibBar = QImage(m_rcBar.Width(), barRows, QImage::Format_Indexed8);
    if (!m_dibBar.isNull()) {
        m_dibBar.setColorCount(256);
        for (int i = 0; i < barRows; ++i)
            std::fill_n(m_dibBar.scanLine(i), m_dibBar.width(), uchar(i));
    }
    UpdateHsbMarkers();
    FillBar();

    const QSize cube = LoadPicture(m_bmpCube, IDB_RGB_CUBE);
    if (cube.isValid())
        m_sizeCube = cube;
    m_rcRgbArea = {m_rcRgbArea.left + 5 - 3, m_rcRgbArea.top + 5 + 10, m_rcRgbArea.right - 5, m_rcRgbArea.bottom - 5};
    m_cube.Offset(m_rcRgbArea.left, m_rcRgbArea.top);
    m_cube.Derive();
    UpdateBox();

    for (const FieldInfo& f : kFields)
        if (CUpDownCtrl* s = Spin(f.spin))
            s->SetRange(0, f.spinMax);
    UpdateSpins(); // ignored by the edits: not initialised yet
    m_bInitialized = true;
}

QSize CColorPickerDlg::LoadPicture(QImage& member, int id)
{
    member = QImage();
    QImage img = LoadColorPicture(id, palette().color(QPalette::Button));
    if (img.isNull())
        return {};
    member = img;
    return member.size();
}

void CColorPickerDlg::UpdateHsbMarkers()
{
    const IntPoint p = WheelPoint(m_hsb.hue, m_hsb.saturation, m_ptWheelCentre.x, m_ptWheelCentre.y);
    m_rcWheelMarker = IntRect::Around(p, 5);
    const int y = BarMarkerRow(m_hsb.brightness, m_rcBar.bottom, m_rcBar.Height());
    m_rcBarMarker = {m_rcBar.left - 2, y - 4, m_rcBar.right + 2, y + 4};
}

void CColorPickerDlg::FillBar()
{
    if (m_dibBar.isNull())
        return;
    QList<QRgb> table(256, qRgb(0, 0, 0));
    const int h = m_rcBar.Height();
    for (int k = 0; k < m_dibBar.height(); ++k) {
        const RGBColor c = HSBColor{m_hsb.hue, m_hsb.saturation, BarRowBrightness(k, h)}.ToRGB();
        table[k] = qRgb(c.red, c.green, c.blue);
    }
    m_dibBar.setColorTable(table);
}

void CColorPickerDlg::UpdateBox()
{
    m_cube.BoxCorners(m_rgb, m_ptBox);
    // The hit rectangles follow the colour at once, whether or not the cube is drawn.
    m_rcHandle[kAxisRed] = m_cube.HandleRect(kAxisRed, m_rgb.red);
    m_rcHandle[kAxisGreen] = m_cube.HandleRect(kAxisGreen, m_rgb.green);
    m_rcHandle[kAxisBlue] = m_cube.HandleRect(kAxisBlue, m_rgb.blue);
}

void CColorPickerDlg::UpdateSpins()
{
    const int values[6] = {m_rgb.red, m_rgb.green, m_rgb.blue, m_hsb.hue, m_hsb.saturation, m_hsb.brightness};
    for (int k = 0; k < 6; ++k)
        if (CUpDownCtrl* s = Spin(kFields[k].spin))
            s->SetPos(values[k] & 0xFFFF);
}

void CColorPickerDlg::PaintSwatch(QPainter& p, const IntRect& r, COLORREF colour)
{
    p.fillRect(ToQRect(r), ToQColor(colour));
    Frame3D(p, r, Qt::black, Qt::black);
    const IntRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Frame3D(p, inner, QColor(192, 192, 192), QColor(128, 128, 128));
}

void CColorPickerDlg::DrawHsbMarkers(QPainter& p)
{
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    XorFrame(p, m_rcWheelMarker, 1);
    XorFrame(p, m_rcBarMarker, 2);
    p.restore();
}

void CColorPickerDlg::DrawCubeOverlay(QPainter& p)
{
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const IntRect& h : m_rcHandle)
        XorFrame(p, h, 1);
    const IntPoint* b = m_ptBox;
    using C = CubeGeometry;
    XorPolyline(p, {b[C::kR], b[C::kRG], b[C::kG], b[C::kGB], b[C::kRGB], b[C::kRG]});
    XorPolyline(p, {b[C::kRGB], b[C::kRB], b[C::kB], b[C::kGB]});
    XorPolyline(p, {b[C::kR], b[C::kRB]});
    p.restore();
    PaintSwatch(p, m_rcNewSwatch, m_rgb.ToColorRef());
}

void CColorPickerDlg::DrawHsbSide(QPainter& p)
{
    if (m_bmpWheel.isNull())
        return;
    p.drawImage(m_rcHsbArea.left, m_rcHsbArea.top, m_bmpWheel);
    if (!m_dibBar.isNull())
        p.drawImage(m_rcBar.left, m_rcBar.top, m_dibBar);
    DrawHsbMarkers(p);
}

void CColorPickerDlg::DrawRgbSide(QPainter& p)
{
    if (m_bmpCube.isNull())
        return;
    p.drawImage(m_rcRgbArea.left, m_rcRgbArea.top, m_bmpCube);
    DrawCubeOverlay(p);
}

void CColorPickerDlg::PaintPictures(QPainter& p)
{
    PaintSwatch(p, m_rcOldSwatch, m_rgbOld.ToColorRef());
    DrawHsbSide(p);
    DrawRgbSide(p);
}

void CColorPickerDlg::Redraw()
{
    // Everything is repainted from the state in one pass; markers are drawn at
    // their new places only, exactly as erasing and redrawing them would leave it.
    if (m_canvas)
        m_canvas->update();
}

void CColorPickerDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint q = event->position().toPoint();
        const IntPoint p{q.x(), q.y()};
        if (m_rcHsbArea.Contains(p)) {
            m_bCubeTrack = false;
            if (InsideWheel(p.x, p.y, m_ptWheelCentre.x, m_ptWheelCentre.y))
                m_nHsbTrack = 1;
            else if (m_rcBar.Contains(p))
                m_nHsbTrack = 2;
            else
                m_nHsbTrack = 0;
            if (m_nHsbTrack != 0) {
                m_bCapture = true;
                TrackHsb(p); // a single click already picks
            }
        } else if (m_rcRgbArea.Contains(p)) {
            m_nHsbTrack = 0;
            for (int axis = 0; axis < 3; ++axis) {
                if (m_rcHandle[axis].Contains(p)) {
                    m_bCapture = true;
                    m_bCubeTrack = true;
                    m_nCubeAxis = axis;
                    break;
                }
            }
        }
    }
    QDialog::mousePressEvent(event);
}

void CColorPickerDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint q = event->position().toPoint();
    const IntPoint p{q.x(), q.y()};
    if (m_bCapture && m_nHsbTrack != 0)
        TrackHsb(p);
    else if (m_bCapture && m_bCubeTrack)
        TrackHandle(p);
    QDialog::mouseMoveEvent(event);
}

void CColorPickerDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bCapture && event->button() == Qt::LeftButton) {
        m_bCapture = false;
        m_bCubeTrack = false;
    }
    QDialog::mouseReleaseEvent(event);
}

void CColorPickerDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        OnSysColorChange();
    QDialog::changeEvent(event);
}

void CColorPickerDlg::OnSysColorChange()
{
    if (!m_bInitialized)
        return; // the first load happens with the controls
    // The pictures' background follows the new button-face colour.
    LoadPicture(m_bmpWheel, IDB_HSB_WHEEL);
    LoadPicture(m_bmpCube, IDB_RGB_CUBE);
    Redraw();
}

void CColorPickerDlg::TrackHsb(IntPoint p)
{
    if (m_nHsbTrack == 1) {
        const HueSaturation hs = WheelColorAt(p.x, p.y, m_ptWheelCentre.x, m_ptWheelCentre.y);
        m_hsb.hue = hs.hue;
        m_hsb.saturation = hs.saturation;
        FillBar();
        UpdateHsbMarkers();
    } else if (m_nHsbTrack == 2) {
        // The bar's colours do not depend on the brightness.
        m_hsb.brightness = BarBrightnessAt(p.y, m_rcBar.bottom, m_rcBar.Height());
        UpdateHsbMarkers();
    } else {
        return;
    }
    m_rgb = m_hsb.ToRGB();
    UpdateSpins();
    UpdateBox();
    Redraw();
}

void CColorPickerDlg::TrackHandle(IntPoint p)
{
    const int axis = m_nCubeAxis;
    const int row = m_rcHandle[axis].top + 5;
    const int v = m_cube.DragValue(axis, p.x, p.y, row);
    int* component[3] = {&m_rgb.red, &m_rgb.green, &m_rgb.blue};
    *component[axis] = v;
    UpdateBox();
    m_hsb = m_rgb.ToHSB();
    UpdateSpins();
    UpdateHsbMarkers();
    FillBar();
    Redraw();
}

bool CColorPickerDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e && !e->hasAcceptableInput()) {
            const int values[6] = {m_rgb.red, m_rgb.green, m_rgb.blue, m_hsb.hue, m_hsb.saturation, m_hsb.brightness};
            for (int k = 0; k < 6; ++k) {
                if (Edit(kFields[k].edit) == e)
                    e->setText(QString::number(values[k]));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CColorPickerDlg::OnChangeEdit(int id)
{
    QLineEdit* e = Edit(id);
    if (!e)
        return;
    // An emptied field is being typed into: its value stays until a number is there.
    if (!e->hasAcceptableInput())
        return;
    const int n = FieldNumber(e->text());
    int* field = nullptr;
    int upper = 255;
    bool rgbField = true;
    switch (id) {
    case IDC_RED:
        field = &m_rgb.red;
        break;
    case IDC_GREEN:
        field = &m_rgb.green;
        break;
    case IDC_BLUE:
        field = &m_rgb.blue;
        break;
    case IDC_HUE:
        field = &m_hsb.hue;
        upper = 359;
        rgbField = false;
        break;
    case IDC_SATURATION:
        field = &m_hsb.saturation;
        rgbField = false;
        break;
    case IDC_BRIGHTNESS:
        field = &m_hsb.brightness;
        rgbField = false;
        break;
    default:
        return;
    }
    // The dialog's own writes find the value already stored and stop here.
    if (n == *field || !m_bInitialized)
        return;
    *field = std::clamp(n, 0, upper);
    // Only the edited representation is authoritative; it is not converted back.
    if (rgbField)
        m_hsb = m_rgb.ToHSB();
    else
        m_rgb = m_hsb.ToRGB();
    RefreshAfterEdit();
}

void CColorPickerDlg::RefreshAfterEdit()
{
    if (!m_bInitialized || m_bUpdating)
        return;
    m_bUpdating = true;
    UpdateBox();
    UpdateHsbMarkers();
    FillBar();
    Redraw();
    UpdateSpins();
    m_bUpdating = false;
}
