#pragma once
// The 32 x 32 icons of the colour buttons on the Label, Fill and Text pages,
// drawn in code.
#include <QIcon>
#include <QImage>

enum : int {
    IDI_PALETTE_HOT = 145, // painter's palette with a brush
    IDI_PALETTE = 146,     // the same picture, used for the resting state
    IDI_FILL_COLOR = 151,  // brush tip dripping rainbow colours
    IDI_INNER_COLOR = 152, // brush laying blue paint
};

constexpr int kPageIconSize = 32;

// The icon's picture (32 x 32, premultiplied ARGB); a null image for an unknown id.
QImage PageIconImage(int id);
// The same picture as an icon; a null icon for an unknown id.
QIcon PageIcon(int id);
