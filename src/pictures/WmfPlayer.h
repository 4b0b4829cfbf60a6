#pragma once
// Plays a parsed metafile with QPainter: vector output (sharp at any zoom,
// vectors in PDF and SVG), no state shared between calls, so one document can
// be played on several threads at once.
#include "pictures/WmfDocument.h"
#include "platform/DrawContext.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <memory>

class QPainter;

namespace wmf {

// Work a play may do before it stops (what was drawn stays). The counts are
// shared by all the plays inside one PictureWorkScope (the tiles of one label
// draw); a play outside any scope counts on its own.
struct PlayLimits {
    std::int64_t maxCommands = 1'000'000;
    std::int64_t maxPoints = 8'000'000;
    std::int64_t maxTextChars = 250'000;
    std::int64_t maxClipChanges = 4096;
    // Estimated rasteriser work for fills and strokes (see FillCost): edges that
    // pile up on the same rows cost far more than their number or area says.
    double maxFillCost = 4e7;
    // Painted area, as a multiple of the target's own area in device pixels (plus a
    // fixed allowance), so that stacks of huge shapes cannot keep the painter busy.
    double areaFactor = 256.0;
    double areaAllowance = 16'000'000.0;
};

// Draws doc's frame stretched into target (painter coordinates, y down) and clips
// to it. naturalSize is the picture's size in pixels at 96 dpi; hatch periods and
// the default font follow it so that they scale with the picture. Returns false
// when a limit stopped the play early (or an earlier play in the same work scope
// had used up the allowance).
bool Play(const Document& doc, QSizeF naturalSize, QPainter& painter, const QRectF& target,
          const PlayLimits& limits = PlayLimits());

// A parsed metafile as a drawable picture.
class WmfPicture final : public PictureSource {
public:
    explicit WmfPicture(std::shared_ptr<const Document> doc);
    void Draw(QPainter& painter, const QRectF& target) const override;
    QSize PixelSize() const override;
    bool IsVector() const override { return true; }
    const Document& Doc() const { return *m_doc; }
    QSizeF NaturalSize() const { return m_natural; }

private:
    std::shared_ptr<const Document> m_doc;
    QSizeF m_natural;
};

// Parses data into a picture; false when it is not a usable metafile.
bool LoadWmf(const QByteArray& data, std::shared_ptr<const WmfPicture>& out, const Limits& limits = Limits());

} // namespace wmf
