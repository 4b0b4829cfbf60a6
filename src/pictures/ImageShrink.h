#pragma once
// Shrinking an opaque 32-bit image to less than half again its size by the
// area each result pixel covers (a box filter, as the toolkit's smooth scaling
// does), in vector code. A thumbnail of a picture a little larger than its cell
// (or of a photo the JPEG decoder has already shrunk by its power of two) is
// made in a fraction of the toolkit's time, most of which goes into setting up
// for any size and format.
#include <QImage>
#include <QSize>

// Whether ShrinkOpaque takes src to size: Format_RGB32, and each side of size
// at most src's and more than half of it.
bool CanShrinkOpaque(const QImage& src, QSize size);

// src shrunk to size: every result pixel is the average of the source area it
// covers, each source pixel weighed by the share of it inside. A null image
// when CanShrinkOpaque says no or no memory is left.
QImage ShrinkOpaque(const QImage& src, QSize size);
// The same into out, a Format_RGB32 image of the size wanted (its pixels are
// all written); false, leaving out as it was, when CanShrinkOpaque says no.
bool ShrinkOpaqueInto(const QImage& src, QImage& out);
