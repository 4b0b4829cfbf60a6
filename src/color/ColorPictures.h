#pragma once
// The two pictures of the colour picker, drawn by our own code: the HSB wheel
// and the RGB cube seen along its grey diagonal. Both are generated once per
// process; their background is RGB(192, 192, 192), which the dialog replaces
// by the button-face colour each time it loads them.
#include <QColor>
#include <QImage>

// Bitmap ids the dialog loads.
inline constexpr int IDB_HSB_WHEEL = 130;
inline constexpr int IDB_RGB_CUBE = 131;

// The colour the pictures use for "no picture here".
inline constexpr QRgb kPictureBackground = 0xFFC0C0C0u;

// 202 x 201: a disc of radius 100 around (100, 100), hue by angle (red to the
// right, counter-clockwise), saturation by distance, full brightness.
const QImage& HsbWheelPicture();
// 190 x 190: the three faces that meet at the black corner (102, 108), white axis
// lines to (102, 9), (23, 147) and (181, 147), an arrowhead beyond each end.
const QImage& RgbCubePicture();

// A copy of img with every pixel that is exactly `from` set to `to`.
QImage ReplaceColor(const QImage& img, QRgb from, QRgb to);

// The picture with the given id with its background in buttonFace; a null image
// for an unknown id.
QImage LoadColorPicture(int id, const QColor& buttonFace);
