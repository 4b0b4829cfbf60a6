#include "color/ColorPickerDlg.h"
#include "forms/DialogBuilder.h"
#include "res/ColorPickerTemplate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

const int kFieldIds[6] = {IDC_RED, IDC_GREEN, IDC_BLUE, IDC_HUE, IDC_SATURATION, IDC_BRIGHTNESS};

QStringList Fields(const CColorPickerDlg& d)
{
    QStringList out;
    for (int id : kFieldIds)
        out << d.Edit(id)->text();
    return out;
}

QPoint Q(IntPoint p)
{
    return {p.x, p.y};
}

IntPoint Centre(const IntRect& r)
{
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// Types into a field the way a user does: select everything, then keystrokes.
void Type(CColorPickerDlg& d, int id, const QString& text)
{
    QLineEdit* e = d.Edit(id);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

class PickerTest : public testing::Test {
protected:
    void Open(COLORREF c)
    {
        dlg = std::make_unique<CColorPickerDlg>(c);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    void Press(IntPoint p) { QTest::mousePress(dlg.get(), Qt::LeftButton, {}, Q(p)); }
    void Move(IntPoint p) { QTest::mouseMove(dlg.get(), Q(p)); }
    void Release(IntPoint p) { QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, Q(p)); }
    void ExpectColour(RGBColor rgb, HSBColor hsb)
    {
        EXPECT_EQ(dlg->m_rgb, rgb) << dlg->m_rgb.red << "," << dlg->m_rgb.green << "," << dlg->m_rgb.blue;
        EXPECT_EQ(dlg->Hsb(), hsb) << dlg->Hsb().hue << "," << dlg->Hsb().saturation << "," << dlg->Hsb().brightness;
        const QStringList want = {QString::number(rgb.red),        QString::number(rgb.green),
                                  QString::number(rgb.blue),       QString::number(hsb.hue),
                                  QString::number(hsb.saturation), QString::number(hsb.brightness)};
        EXPECT_EQ(Fields(*dlg), want);
    }

    std::unique_ptr<CColorPickerDlg> dlg;
};

TEST_F(PickerTest, OpensWithRedEverywhere)
{
    Open(RGB(255, 0, 0));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Color Picker"));
    ExpectColour({255, 0, 0}, {0, 255, 255});

    const IntPoint c = dlg->WheelCentre();
    EXPECT_EQ(c.x, dlg->HsbArea().left + 100);
    EXPECT_EQ(c.y, dlg->HsbArea().top + 100);
    EXPECT_EQ(dlg->WheelMarker(), IntRect::Around({c.x + 100, c.y}, 5));
    const IntRect bar = dlg->Bar();
    EXPECT_EQ(bar.Width(), 20);
    EXPECT_EQ(bar.Height(), 201);
    EXPECT_EQ(bar.left, dlg->HsbArea().left + 202 + 20);
    EXPECT_EQ(dlg->BarMarker(), (IntRect{bar.left - 2, bar.top - 4, bar.right + 2, bar.top + 4}));

    const CubeGeometry& g = dlg->Cube();
    EXPECT_EQ(g.origin, (IntPoint{dlg->RgbArea().left + 102, dlg->RgbArea().top + 108}));
    EXPECT_EQ(dlg->HandleRect(kAxisRed), IntRect::Around(g.end[kAxisRed], 5));
    EXPECT_EQ(dlg->HandleRect(kAxisGreen), IntRect::Around(g.origin, 5));
    EXPECT_EQ(dlg->HandleRect(kAxisBlue), IntRect::Around(g.origin, 5));

    // The pictures are where the layout puts them, and fit inside their groups.
    const QRect rgbGroup = dlg->Control(IDC_RGB_AREA)->geometry();
    const QRect hsbGroup = dlg->Control(IDC_HSB_AREA)->geometry();
    EXPECT_TRUE(rgbGroup.contains(QRect(dlg->RgbArea().left, dlg->RgbArea().top, 190, 190)));
    EXPECT_TRUE(
        hsbGroup.contains(QRect(dlg->HsbArea().left, dlg->HsbArea().top, bar.right - dlg->HsbArea().left, 201)));
}

TEST_F(PickerTest, PaintsPicturesSwatchesAndInvertingMarkers)
{
    Open(RGB(255, 0, 0));
    const QImage shot = dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const IntRect area = dlg->HsbArea();
    const QImage& wheel = dlg->WheelPicture();

    // A wheel pixel away from the marker shows the picture; the marker's edge inverts it.
    EXPECT_EQ(shot.pixel(area.left + 100, area.top + 100), wheel.pixel(100, 100));
    const IntRect m = dlg->WheelMarker();
    for (int y = m.top; y < m.bottom; y += 3) {
        const QRgb under = wheel.pixel(m.left - area.left, y - area.top);
        EXPECT_EQ(shot.pixel(m.left, y) & 0xFFFFFF, ~under & 0xFFFFFF) << "row " << y;
    }
    // The cube's red handle inverts the picture under its left edge.
    const IntRect h = dlg->HandleRect(kAxisRed);
    const IntRect rgbArea = dlg->RgbArea();
    const QRgb underHandle = dlg->CubePicture().pixel(h.left - rgbArea.left, h.top + 5 - rgbArea.top);
    EXPECT_EQ(shot.pixel(h.left, h.top + 5) & 0xFFFFFF, ~underHandle & 0xFFFFFF);

    // The bar: top row bright, bottom row black.
    const IntRect bar = dlg->Bar();
    EXPECT_EQ(QColor(shot.pixel(bar.left + 10, bar.top + 100)), QColor(126, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(bar.left + 10, bar.bottom - 1)), QColor(0, 0, 0));

    // Swatches: the colour inside a black edge and a grey 3-D frame.
    for (const IntRect& s : {dlg->OldSwatch(), dlg->NewSwatch()}) {
        EXPECT_EQ(QColor(shot.pixel(s.left + 5, s.top + 5)), QColor(255, 0, 0));
        EXPECT_EQ(QColor(shot.pixel(s.left, s.top)), QColor(0, 0, 0));
        EXPECT_EQ(QColor(shot.pixel(s.right - 1, s.bottom - 1)), QColor(0, 0, 0));
        EXPECT_EQ(QColor(shot.pixel(s.left + 1, s.top + 1)), QColor(192, 192, 192));
        EXPECT_EQ(QColor(shot.pixel(s.right - 2, s.top + 1)),
                  QColor(128, 128, 128)); // top-right takes the second colour
        EXPECT_EQ(QColor(shot.pixel(s.right - 2, s.bottom - 2)), QColor(128, 128, 128));
    }
}

TEST_F(PickerTest, OkWithoutChangesReturnsTheInitialColourExactly)
{
    // (255, 128, 0) does not survive HSB and back; the dialog never converts it.
    const struct {
        int key;
        int result;
    } ends[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& end : ends) {
        CColorPickerDlg d(RGB(255, 128, 0));
        QTimer::singleShot(0, &d, [&] { QTest::keyClick(&d, Qt::Key(end.key)); });
        EXPECT_EQ(d.DoModal(), end.result);
        EXPECT_EQ(d.m_rgb, (RGBColor{255, 128, 0}));
        EXPECT_EQ(d.Hsb(), (HSBColor{30, 255, 255}));
    }
    CColorPickerDlg d(RGB(1, 2, 3));
    QTimer::singleShot(0, &d, [&] { static_cast<QPushButton*>(d.Control(IDOK))->click(); });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.m_rgb.ToColorRef(), RGB(1, 2, 3));
}

TEST_F(PickerTest, TypedValuesAreLimitedWithoutFeedback)
{
    const struct {
        COLORREF initial;
        int field;
        QString typed;
        QString shown;
        RGBColor rgb;
        HSBColor hsb;
    } rows[] = {
        {RGB(255, 0, 0), IDC_RED, "300", "255", {255, 0, 0}, {0, 255, 255}},
        // Only digits are taken: the minus never reaches the field.
        {RGB(0, 0, 200), IDC_RED, "-5", "5", {5, 0, 200}, RGBColor{5, 0, 200}.ToHSB()},
        {RGB(255, 0, 0), IDC_HUE, "400", "359", {255, 0, 4}, {359, 255, 255}},
        // Clearing a field that holds 0 leaves it empty and changes nothing.
        {RGB(0, 10, 20), IDC_RED, "", "", {0, 10, 20}, {210, 255, 20}},
        // A letter is refused as it is typed; the field keeps its number.
        {RGB(0, 10, 20), IDC_GREEN, "x", "10", {0, 10, 20}, {210, 255, 20}},
        {RGB(5, 10, 20), IDC_BLUE, "2x", "2", {5, 10, 2}, RGBColor{5, 10, 2}.ToHSB()},
        // An emptied field is a number still being typed: the value stays.
        {RGB(5, 10, 20), IDC_RED, "", "", {5, 10, 20}, RGBColor{5, 10, 20}.ToHSB()},
        // A number too long for any integer is limited like any other.
        {RGB(0, 0, 0), IDC_BRIGHTNESS, "99999999999999999999", "255", {255, 255, 255}, {0, 0, 255}},
        // Only the edited side is converted: green 128 stays 128 although HSB gives back 127.
        {RGB(255, 0, 0), IDC_GREEN, "128", "128", {255, 128, 0}, {30, 255, 255}},
        // And the HSB side stays as typed although the RGB it gives maps to another hue.
        {RGB(255, 0, 0), IDC_HUE, "209", "209", {0, 131, 255}, {209, 255, 255}},
        {RGB(200, 99, 99), IDC_SATURATION, "0", "0", {200, 200, 200}, {0, 0, 200}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "typed '" << r.typed.toStdString() << "' into " << r.field);
        Open(r.initial);
        Type(*dlg, r.field, r.typed);
        EXPECT_EQ(dlg->Edit(r.field)->text(), r.shown);
        EXPECT_EQ(dlg->m_rgb, r.rgb) << dlg->m_rgb.red << "," << dlg->m_rgb.green << "," << dlg->m_rgb.blue;
        EXPECT_EQ(dlg->Hsb(), r.hsb) << dlg->Hsb().hue << "," << dlg->Hsb().saturation << "," << dlg->Hsb().brightness;
        // Every other field shows its stored value.
        const int v[6] = {dlg->m_rgb.red, dlg->m_rgb.green,      dlg->m_rgb.blue,
                          dlg->Hsb().hue, dlg->Hsb().saturation, dlg->Hsb().brightness};
        for (int k = 0; k < 6; ++k) {
            if (kFieldIds[k] != r.field) {
                EXPECT_EQ(dlg->Edit(kFieldIds[k])->text(), QString::number(v[k])) << "field " << kFieldIds[k];
            }
        }
    }
}

TEST_F(PickerTest, EmptiedFieldShowsItsValueWhenLeft)
{
    Open(RGB(5, 10, 20));
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    Type(*dlg, IDC_GREEN, "");
    EXPECT_EQ(dlg->Edit(IDC_GREEN)->text(), "");
    EXPECT_EQ(dlg->m_rgb, (RGBColor{5, 10, 20}));
    // Tab to the next field: the emptied one shows the value it kept.
    dlg->Edit(IDC_BLUE)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dlg->Edit(IDC_GREEN)->text(), "10");
    EXPECT_EQ(dlg->m_rgb, (RGBColor{5, 10, 20}));
    // A field being typed into keeps taking digits.
    Type(*dlg, IDC_BLUE, "");
    QTest::keyClicks(dlg->Edit(IDC_BLUE), "-4a2");
    EXPECT_EQ(dlg->Edit(IDC_BLUE)->text(), "42");
    EXPECT_EQ(dlg->m_rgb, (RGBColor{5, 10, 42}));
}

TEST_F(PickerTest, TypedColourMovesMarkersAndHandles)
{
    Open(RGB(0, 0, 0));
    Type(*dlg, IDC_GREEN, "255");
    ExpectColour({0, 255, 0}, {120, 255, 255});
    const IntPoint c = dlg->WheelCentre();
    EXPECT_EQ(dlg->WheelMarker(), IntRect::Around(WheelPoint(120, 255, c.x, c.y), 5));
    EXPECT_EQ(dlg->BarMarker().top + 4, dlg->Bar().top);
    EXPECT_EQ(dlg->HandleRect(kAxisGreen), IntRect::Around(dlg->Cube().HandlePoint(kAxisGreen, 255), 5));
    // The bar now runs from green to black.
    const QList<QRgb> table = dlg->BarImage().colorTable();
    EXPECT_EQ(QColor(table[0]), QColor(0, 253, 0));
    EXPECT_EQ(QColor(table[200]), QColor(0, 0, 0));
}

TEST_F(PickerTest, SpinsStepTheirFields)
{
    Open(RGB(10, 20, 30));
    QTest::keyClick(dlg->Edit(IDC_RED), Qt::Key_Up);
    EXPECT_EQ(dlg->m_rgb, (RGBColor{11, 20, 30}));
    EXPECT_EQ(dlg->Edit(IDC_RED)->text(), "11");
    QTest::keyClick(dlg->Edit(IDC_BLUE), Qt::Key_Down);
    EXPECT_EQ(dlg->m_rgb, (RGBColor{11, 20, 29}));
    EXPECT_EQ(dlg->Hsb(), (RGBColor{11, 20, 29}.ToHSB()));

    // The hue spin goes one past 359 and the field writes it back.
    Type(*dlg, IDC_HUE, "359");
    CUpDownCtrl* hueSpin = dlg->Spin(IDC_HUE_SPIN);
    ASSERT_NE(hueSpin, nullptr);
    EXPECT_EQ(hueSpin->Upper(), 360);
    hueSpin->Step(+1);
    EXPECT_EQ(dlg->Edit(IDC_HUE)->text(), "359");
    EXPECT_EQ(dlg->Hsb().hue, 359);
    // The red spin stops at 255.
    Type(*dlg, IDC_RED, "255");
    QTest::keyClick(dlg->Edit(IDC_RED), Qt::Key_Up);
    EXPECT_EQ(dlg->Edit(IDC_RED)->text(), "255");
    EXPECT_EQ(dlg->m_rgb.red, 255);
}

TEST_F(PickerTest, WheelClickKeepsBrightness)
{
    Open(RGB(100, 50, 50)); // brightness 100
    const IntPoint c = dlg->WheelCentre();
    Press({c.x, c.y - 100});
    Release({c.x, c.y - 100});
    const HSBColor hsb{90, 255, 100};
    ExpectColour(hsb.ToRGB(), hsb);
    EXPECT_EQ(dlg->WheelMarker(), IntRect::Around({c.x, c.y - 100}, 5));

    // Outside the disc but inside the HSB group nothing happens.
    const IntRect area = dlg->HsbArea();
    Press({area.left + 2, area.top + 2});
    Move({c.x, c.y});
    Release({c.x, c.y});
    ExpectColour(hsb.ToRGB(), hsb);
}

TEST_F(PickerTest, WheelDragPastTheRimStaysSaturated)
{
    Open(RGB(255, 255, 255));
    const IntPoint c = dlg->WheelCentre();
    Press({c.x + 50, c.y});
    EXPECT_EQ(dlg->Hsb(), (HSBColor{0, 127, 255}));
    Move({c.x + 150, c.y});
    EXPECT_EQ(dlg->Hsb(), (HSBColor{0, 255, 255}));
    EXPECT_EQ(dlg->WheelMarker(), IntRect::Around({c.x + 100, c.y}, 5));
    Move({c.x - 300, c.y});
    EXPECT_EQ(dlg->Hsb(), (HSBColor{180, 255, 255}));
    Release({c.x - 300, c.y});
    // After the release moves pick nothing.
    Move({c.x, c.y});
    ExpectColour({0, 255, 255}, {180, 255, 255});
}

TEST_F(PickerTest, BarDragAboveAndBelow)
{
    Open(RGB(0, 0, 255));
    const IntRect bar = dlg->Bar();
    const QImage wheelBefore = dlg->WheelPicture();
    const QList<QRgb> tableBefore = dlg->BarImage().colorTable();

    Press({bar.left + 5, bar.top + 100});
    EXPECT_EQ(dlg->Hsb(), (HSBColor{240, 255, 128})); // (201 - 100) * 255 / 201 = 128.1
    Move({bar.left - 40, bar.top - 30});
    ExpectColour({0, 0, 255}, {240, 255, 255});
    EXPECT_EQ(dlg->BarMarker().top + 4, bar.top);
    Move({bar.right + 40, bar.bottom + 30});
    ExpectColour({0, 0, 0}, {240, 255, 0});
    EXPECT_EQ(dlg->BarMarker().top + 4, bar.bottom);
    Release({bar.right + 40, bar.bottom + 30});

    EXPECT_EQ(dlg->WheelPicture(), wheelBefore);
    EXPECT_EQ(dlg->BarImage().colorTable(), tableBefore);
}

TEST_F(PickerTest, CubeHandleDrags)
{
    Open(RGB(0, 255, 0));
    const CubeGeometry& g = dlg->Cube();

    // Pressing on the cube off the handles does nothing, not even on a later move.
    Press({g.origin.x + 30, g.origin.y + 30});
    Move({g.origin.x - 60, g.origin.y + 30});
    Release({g.origin.x - 60, g.origin.y + 30});
    ExpectColour({0, 255, 0}, {120, 255, 255});

    // The green handle dragged right of the origin walks home to 0.
    Press(Centre(dlg->HandleRect(kAxisGreen)));
    for (int i = 0; i < 12; ++i)
        Move({g.origin.x + 40, g.origin.y - 10});
    Release({g.origin.x + 40, g.origin.y - 10});
    ExpectColour({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(dlg->HandleRect(kAxisGreen), IntRect::Around(g.origin, 5));

    // Red: above the axis end gives 255, below the origin 0; HSB follows.
    Press(Centre(dlg->HandleRect(kAxisRed)));
    Move({g.origin.x + 7, g.end[kAxisRed].y - 20});
    ExpectColour({255, 0, 0}, {0, 255, 255});
    EXPECT_EQ(dlg->HandleRect(kAxisRed), IntRect::Around(g.end[kAxisRed], 5));
    EXPECT_EQ(dlg->WheelMarker(), IntRect::Around({dlg->WheelCentre().x + 100, dlg->WheelCentre().y}, 5));
    Move({g.origin.x, g.origin.y + 20});
    ExpectColour({0, 0, 0}, {0, 0, 0});
    Release({g.origin.x, g.origin.y + 20});

    // Blue and green follow only the mouse's x: successive moves bring the
    // handle to the point of its axis below the mouse, and the box follows.
    Type(*dlg, IDC_RED, "128");
    Type(*dlg, IDC_BLUE, "128");
    Press(Centre(dlg->HandleRect(kAxisBlue)));
    const int targetX = g.origin.x + 39;
    for (int i = 0; i < 10; ++i)
        Move({targetX, g.origin.y + 80});
    Release({targetX, g.origin.y + 80});
    const IntPoint handle = Centre(dlg->HandleRect(kAxisBlue));
    // Truncation stops the walk a few pixels short of the mouse's column.
    EXPECT_LE(targetX - handle.x, 3) << handle.x;
    EXPECT_GE(targetX - handle.x, 0) << handle.x;
    EXPECT_EQ(handle, g.HandlePoint(kAxisBlue, dlg->m_rgb.blue));
    EXPECT_EQ(dlg->m_rgb.red, 128);
    EXPECT_EQ(dlg->m_rgb.green, 0);
    EXPECT_NEAR(dlg->m_rgb.blue, 255 * 39 / 79, 6); // 39 of the blue axis' 79 columns
    EXPECT_EQ(dlg->Hsb(), dlg->m_rgb.ToHSB());
    EXPECT_EQ(dlg->BoxCorners()[CubeGeometry::kB], handle);
    EXPECT_EQ(dlg->BoxCorners()[CubeGeometry::kR], g.HandlePoint(kAxisRed, 128));
}

TEST_F(PickerTest, PictureBackgroundFollowsThePalette)
{
    Open(RGB(10, 20, 30));
    const QColor face = dlg->palette().color(QPalette::Button);
    EXPECT_EQ(QColor(dlg->WheelPicture().pixel(0, 0)), face);
    EXPECT_EQ(QColor(dlg->CubePicture().pixel(0, 0)), face);

    QPalette pal = dlg->palette();
    pal.setColor(QPalette::Button, QColor(10, 200, 30));
    dlg->setPalette(pal);
    EXPECT_EQ(QColor(dlg->WheelPicture().pixel(0, 0)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(dlg->CubePicture().pixel(189, 189)), QColor(10, 200, 30));
    const QImage shot = dlg->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(dlg->HsbArea().left, dlg->HsbArea().top)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(shot.pixel(dlg->RgbArea().left, dlg->RgbArea().top)), QColor(10, 200, 30));
    // The disc itself is untouched.
    EXPECT_EQ(QColor(dlg->WheelPicture().pixel(100, 100)), QColor(255, 255, 255));
}

} // namespace
