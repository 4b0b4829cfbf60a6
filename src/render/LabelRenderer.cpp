#include "render/LabelRenderer.h"

#include "doc/LabelData.h"
#include "doc/LabelTypes.h"
#include "platform/FontResolver.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int Clamp32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return int(v);
}

} // namespace

int LabelRenderer::T(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return int(v); // truncation toward zero
}

double LabelRenderer::DrawZoom(const CLabelData& doc, const DrawContext& dc)
{
    if (dc.IsPrinting())
        return 1.0;
    const double z = doc.m_dZoom;
    // A zoom read from a damaged file must not turn the label inside out or vanish.
    if (!std::isfinite(z) || z <= 0)
        return 1.0;
    return z;
}

QPoint LabelRenderer::GetDrawOrigin(const DrawContext& dc, QSize clientSize)
{
    if (dc.IsPrinting()) {
        const QSize d = dc.DeviceSize();
        return {d.width() / 2, d.height() / 2};
    }
    return {clientSize.width() / 2, clientSize.height() / 2};
}

LabelRenderer::LRect LabelRenderer::LabelRect(const CLabelData& doc, double z)
{
    const double w2 = doc.m_nLabelWidth / 2;
    const double h2 = doc.m_nLabelHeight / 2;
    return {T(-w2 * z), T(h2 * z), T(w2 * z), T(-h2 * z)};
}

void LabelRenderer::DrawLabel(const CLabelData& doc, DrawContext& dc, QSize clientSize)
{
    const bool printing = dc.IsPrinting();
    const double z = DrawZoom(doc, dc);

    dc.SetMapMode(MM_LOMETRIC);
    dc.SetViewportOrg(GetDrawOrigin(dc, clientSize));
    // Hatches and dashes grow with the zoom on screen and keep their physical size in print.
    dc.SetPatternScale(printing ? 1.0 : z);

    if (IsDiscLabel(doc)) {
        DrawDisc(doc, dc, z);
        return;
    }

    if (!printing)
        DrawShadow(doc, dc, z);

    const Brush fill =
        doc.m_bSolidFill ? Brush::MakeSolid(doc.m_crFill) : Brush::MakeHatch(doc.m_nHatchStyle, doc.m_crFill);
    const Pen framePen{doc.m_nLineStyle, T(double(doc.m_nFrameWidth) * z), doc.m_crFrame};
    const Pen oldPen = dc.SelectPen(framePen);
    const Brush oldBrush = dc.SelectBrush(fill);
    // The inner colour fills the gaps of the hatch and of dashed and dotted lines.
    dc.SetBkColor(doc.m_crInner);
    dc.SetBkMode(OPAQUE);

    const LRect r = LabelRect(doc, z);
    BuildFramePath(doc, dc, z);

    if (doc.m_bRoundFrame) {
        const int c = Corner(z);
        dc.RoundRect(r.left, r.top, r.right, r.bottom, c, c);
    } else {
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }

    if (doc.m_nImageMode != 3 && doc.m_picture.IsLoaded())
        DrawPictureStep(doc, dc, z, r);

    DrawInnerLines(doc, dc, z, r, GetDrawOrigin(dc, clientSize));

    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    DrawLabelText(doc, dc, z);
}

void LabelRenderer::DrawDisc(const CLabelData& doc, DrawContext& dc, double z)
{
    const int radius = T(doc.m_nDiscDiameter / 2.0 * z);
    const int hole = T(double(doc.m_nHoleDiameter) * z);
    const LRect r{-radius, radius, radius, -radius};

    if (!dc.IsPrinting()) {
        // The ring's shadow, moved right and down like the rectangle's.
        const int d = doc.m_nShadowOffset;
        const COLORREF shadow = dc.ShadowColor();
        const Pen oldPen = dc.SelectPen(Pen{PS_SOLID, 1, shadow});
        const Brush oldBrush = dc.SelectBrush(Brush::MakeSolid(shadow));
        dc.Ring(Clamp32(std::int64_t(r.left) + d), Clamp32(std::int64_t(r.top) - d), Clamp32(std::int64_t(r.right) + d),
                Clamp32(std::int64_t(r.bottom) - d), hole);
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
    }

    const Brush fill =
        doc.m_bSolidFill ? Brush::MakeSolid(doc.m_crFill) : Brush::MakeHatch(doc.m_nHatchStyle, doc.m_crFill);
    const Pen oldPen = dc.SelectPen(Pen{doc.m_nLineStyle, T(double(doc.m_nFrameWidth) * z), doc.m_crFrame});
    const Brush oldBrush = dc.SelectBrush(fill);
    dc.SetBkColor(doc.m_crInner);
    dc.SetBkMode(OPAQUE);
    dc.Ring(r.left, r.top, r.right, r.bottom, hole);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);

    // Picture and texts show only on the ring. Inner lines and the rounded
    // frame have no meaning on a disc; their values stay in the label.
    BuildFramePath(doc, dc, z);
    dc.SelectClipPath();
    if (doc.m_nImageMode != 3 && doc.m_picture.IsLoaded())
        DrawPictureStep(doc, dc, z, r);
    DrawDiscText(doc, dc, z);
    DrawEdgeTexts(doc, dc, z);
    dc.SelectClipNone();
}

void LabelRenderer::DrawShadow(const CLabelData& doc, DrawContext& dc, double z)
{
    const std::int64_t d = doc.m_nShadowOffset; // not scaled: the shadow keeps its size
    const std::int64_t w = T(doc.m_nLabelWidth / 2 * z);
    const std::int64_t h = T(doc.m_nLabelHeight / 2 * z);
    const int l = Clamp32(d - w);
    const int t = Clamp32(h - d);
    const int r = Clamp32(w + d);
    const int b = Clamp32(-d - h);

    const COLORREF shadow = dc.ShadowColor();
    const Pen oldPen = dc.SelectPen(Pen{PS_SOLID, 1, shadow});
    const Brush oldBrush = dc.SelectBrush(Brush::MakeSolid(shadow));
    if (doc.m_bRoundFrame) {
        const int c = Corner(z);
        dc.RoundRect(l, t, r, b, c, c);
    } else {
        dc.Rectangle(l, t, r, b);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

void LabelRenderer::BuildFramePath(const CLabelData& doc, DrawContext& dc, double z)
{
    const LRect r = LabelRect(doc, z);
    dc.BeginPath();
    if (IsDiscLabel(doc)) {
        const int radius = T(doc.m_nDiscDiameter / 2.0 * z);
        dc.Ring(-radius, radius, radius, -radius, T(double(doc.m_nHoleDiameter) * z));
    } else if (doc.m_bRoundFrame) {
        const int c = Corner(z);
        dc.RoundRect(r.left, r.top, r.right, r.bottom, c, c);
    } else if (doc.m_bWin9x) {
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right, r.top);
        dc.LineTo(r.right, r.bottom);
        dc.LineTo(r.left, r.bottom);
        dc.LineTo(r.left, r.top);
    } else {
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
    dc.EndPath();
}

void LabelRenderer::DrawPictureStep(const CLabelData& doc, DrawContext& dc, double z, const LRect& r)
{
    // From here on everything is clipped to the frame outline.
    dc.SelectClipPath();

    const CPicture& pic = doc.m_picture;
    const double w = pic.GetWidth();
    const double h = pic.GetHeight();

    if (doc.m_nImageMode == 0) {
        const int x = -T(T(w * 0.5) * z);
        const int y = T(T(h * 0.5) * z);
        pic.Render(dc, x, y, T(w * z), -T(h * z));
        return;
    }
    if (doc.m_nImageMode == 1) {
        pic.Render(dc, r.left, r.top, Clamp32(std::int64_t(r.right) - r.left), Clamp32(std::int64_t(r.bottom) - r.top));
        return;
    }

    const auto src = pic.Source();
    if (!src)
        return;
    // A tile is the picture's zoomed size in screen pixels, converted to
    // logical units through the screen's resolution. Printing and export use
    // the reference screen resolution, so a tiled label prints as it looks on
    // screen at zoom 1 whatever the printer's or the export's resolution.
    const QSize zoomed(T(w * z), T(h * z));
    QSize tile;
    if (dc.IsPrinting()) {
        auto toLogical = [](int px) { return T(std::round(double(px) * 254.0 / CPicture::kScreenDpi)); };
        tile = QSize(toLogical(zoomed.width()), toLogical(zoomed.height()));
    } else {
        tile = dc.DPtoLP(zoomed);
    }
    const std::int64_t tw = tile.width();
    const std::int64_t th = tile.height();
    if (tw <= 0 || th <= 0)
        return; // a tile too small to show: nothing to repeat
    const std::int64_t totalW = std::int64_t(r.right) - r.left;
    const std::int64_t totalH = std::llabs(std::int64_t(r.bottom) - r.top);
    // Columns start at 0, tw, 2tw ... up to totalW; rows at 0, th ... up to totalH + th.
    const std::int64_t cols = totalW < 0 ? 0 : totalW / tw + 1;
    const std::int64_t rows = (totalH + th) / th + 1;
    if (cols <= 0)
        return;
    dc.DrawPictureTiled(*src, r.left, r.top, int(tw), int(th), Clamp32(cols), Clamp32(rows));
}

void LabelRenderer::DrawInnerLines(const CLabelData& doc, DrawContext& dc, double z, const LRect& r, QPoint origin)
{
    if (doc.m_nLineCount <= 0)
        return;
    const double w2 = doc.m_nLabelWidth / 2;
    const double h2 = doc.m_nLabelHeight / 2;
    const int x1 = T((-w2 + 20) * z);
    const int x2 = T(w2 * z - 20 * z);

    // The logical y range the device can show (lines above it end the loop,
    // lines below it are stepped over without drawing), so a huge label with
    // countless lines costs only arithmetic.
    double visTop = 2147483647.0, visBottom = -2147483648.0;
    if (dc.LogPixelsY() > 0) {
        const double k = dc.LogPixelsY() / 254.0;
        const QRect vis = dc.VisibleDeviceRect();
        const double margin = std::abs(double(T(double(doc.m_nFrameWidth) * z))) * k / 2 + 2;
        visTop = (origin.y() - (vis.top() - margin)) / k;
        visBottom = (origin.y() - (vis.bottom() + 1 + margin)) / k;
    }

    int y = T(-h2 * z - 20 * z);
    for (std::int64_t k = 1; k <= doc.m_nLineCount; ++k) {
        const int next = T(double(y) + 70 * z);
        if (next > r.top || next > visTop)
            break; // the lines have left the label (or the device)
        if (k > 1 && next == y)
            break; // too small a step to move on: every further line is this one again
        y = next;
        if (y < visBottom)
            continue;
        dc.MoveTo(x1, y);
        dc.LineTo(x2, y);
    }
}

void LabelRenderer::DrawLabelText(const CLabelData& doc, DrawContext& dc, double z)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(doc.m_crText);

    // The text is scaled with the label so the screen shows what will print.
    LOGFONT font = doc.m_logFont;
    font.lfHeight = T(double(font.lfHeight) * z);
    font.lfWidth = T(double(font.lfWidth) * z);
    const LOGFONT oldFont = dc.SelectFont(font);

    const double w2 = doc.m_nLabelWidth / 2;
    const double h2 = doc.m_nLabelHeight / 2;
    dc.DrawText(doc.m_strText, T((20 - w2) * z), T((h2 - 20) * z), T((w2 - 20) * z), T((20 - h2) * z),
                doc.m_nTextAlign);

    dc.SelectFont(oldFont);
}

namespace {

// The line height the text's font has at one pixel per logical unit.
double LineHeight(const LOGFONT& font)
{
    return QFontMetricsF(FontResolver::MakeFont(font, 1.0, nullptr)).height();
}

} // namespace

void LabelRenderer::DrawDiscText(const CLabelData& doc, DrawContext& dc, double z)
{
    if (doc.m_strText.isEmpty())
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(doc.m_crText);
    LOGFONT font = doc.m_logFont;
    font.lfHeight = T(double(font.lfHeight) * z);
    font.lfWidth = T(double(font.lfWidth) * z);
    const LOGFONT oldFont = dc.SelectFont(font);

    const double lh = LineHeight(font);
    const double rim = doc.m_nDiscDiameter / 2.0 * z - kTextInset * z;
    const double holeEdge = doc.m_nHoleDiameter / 2.0 * z + kTextInset * z;
    const QStringList lines = doc.m_strText.split(QStringLiteral("\r\n"));
    qsizetype next = 0;
    // A band from top down to bottom (y up) takes the lines that fit in it.
    auto band = [&](double top, double bottom) {
        if (!(lh > 0) || top <= bottom || next >= lines.size())
            return;
        // A band lower than one line still shows one, cut by the ring.
        const qsizetype fit =
            std::min<qsizetype>(std::max<qsizetype>(1, qsizetype((top - bottom) / lh)), lines.size() - next);
        if (fit <= 0)
            return;
        const double lowest = top - double(fit) * lh;
        const double half = std::sqrt(std::max(0.0, rim * rim - lowest * lowest));
        const QString text = lines.mid(next, fit).join(QStringLiteral("\r\n"));
        next += fit;
        dc.DrawText(text, T(-half), T(top), T(half), T(bottom), doc.m_nTextAlign);
    };
    band(rim, holeEdge);
    band(-holeEdge, -rim);
    dc.SelectFont(oldFont);
}

bool LabelRenderer::DrawEdgeTexts(const CLabelData& doc, DrawContext& dc, double z)
{
    if (doc.m_strEdgeTextTop.isEmpty() && doc.m_strEdgeTextBottom.isEmpty())
        return false;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(doc.m_crText);
    // The label's font at the edge texts' own height (a cell height).
    LOGFONT font = doc.m_logFont;
    font.lfHeight = std::max(1, T(double(doc.m_nEdgeTextHeight) * z));
    font.lfWidth = 0;
    const LOGFONT oldFont = dc.SelectFont(font);
    const int rim = T(doc.m_nDiscDiameter / 2.0 * z - kTextInset / 2.0 * z);
    bool shrunk = false;
    if (!doc.m_strEdgeTextTop.isEmpty())
        shrunk |= dc.DrawArcText(doc.m_strEdgeTextTop, rim, true);
    if (!doc.m_strEdgeTextBottom.isEmpty())
        shrunk |= dc.DrawArcText(doc.m_strEdgeTextBottom, rim, false);
    dc.SelectFont(oldFont);
    return shrunk;
}
