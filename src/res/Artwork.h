#pragma once
// The shell's bitmaps, drawn in code at first use: the toolbar image strips and
// the page-tab icons (premultiplied ARGB, antialiased onto transparency), and the
// program icon.
#include <QIcon>
#include <QImage>

// Bitmap "resources" by number: IDB_MAINBAR (155, 192 x 32: Print Preview,
// Refresh, New, Open, Save, About), IDB_ZOOMBAR (156, 128 x 20: Zoom In, Zoom Out,
// the zoom box's place, Actual Size) and IDB_PAGE_TABS (134, 64 x 16: Label, Fill,
// Image, Text). A number that names no bitmap gives a null image.
QImage LoadBitmapResource(int id);

// The program icon (window icon, About box, desktop entry), from data/sleevix.svg.
QIcon ProgramIcon();
