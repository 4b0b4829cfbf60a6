#pragma once
// Draws one label from the document into any drawing context: the view on
// screen, a printer or preview page, or an export. Lengths are tenths of a
// millimetre around the label centre, y up, scaled by the zoom on screen.
#include "platform/DrawContext.h"

#include <QPoint>
#include <QRect>
#include <QSize>

struct CLabelData;

class LabelRenderer {
public:
    // The whole label: shadow (screen only), filled frame, background picture,
    // inner lines and text. clientSize is the view's client area (ignored when
    // the context is printing: the label is centred on the device instead).
    static void DrawLabel(const CLabelData& doc, DrawContext& dc, QSize clientSize);

    // The device point of the label centre.
    static QPoint GetDrawOrigin(const DrawContext& dc, QSize clientSize);
    // The drop shadow: the label rectangle moved right and down by the shadow offset.
    static void DrawShadow(const CLabelData& doc, DrawContext& dc, double z);
    // Records the frame outline as the context's path (the picture's clip).
    static void BuildFramePath(const CLabelData& doc, DrawContext& dc, double z);
    static void DrawLabelText(const CLabelData& doc, DrawContext& dc, double z);
    // A disc's straight text: the lines that fit above the hole, the rest below
    // it, each band as wide as the ring at its lowest line.
    static void DrawDiscText(const CLabelData& doc, DrawContext& dc, double z);
    // The texts along a disc's rim. True when one was shrunk to fit.
    static bool DrawEdgeTexts(const CLabelData& doc, DrawContext& dc, double z);

    // The zoom used for drawing: 1 when printing; otherwise the document's zoom,
    // or 1 when that is not a positive finite number.
    static double DrawZoom(const CLabelData& doc, const DrawContext& dc);
    // v truncated toward zero to a 32-bit integer, clamped to the 32-bit range.
    static int T(double v);
    // The label rectangle at zoom z (left, top, right, bottom; top > bottom).
    struct LRect {
        int left, top, right, bottom;
        bool operator==(const LRect&) const = default;
    };
    static LRect LabelRect(const CLabelData& doc, double z);
    // How far a label's texts keep from its edges, 0.1 mm.
    static constexpr int kTextInset = 20;
    static int Corner(double z) { return T(30.0 * z); }

private:
    static void DrawPictureStep(const CLabelData& doc, DrawContext& dc, double z, const LRect& r);
    static void DrawDisc(const CLabelData& doc, DrawContext& dc, double z);
    static void DrawInnerLines(const CLabelData& doc, DrawContext& dc, double z, const LRect& r, QPoint origin);
};
