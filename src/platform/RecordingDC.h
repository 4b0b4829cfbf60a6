#pragma once
// A drawing context that draws nothing and records every call with its exact
// arguments and the objects selected at that moment, so tests can check which
// primitives were issued, where, and with what pen, brush, colours and font.
#include "platform/DrawContext.h"

#include <QPointF>

#include <string>
#include <string_view>
#include <vector>

struct DrawCall {
    // "SetMapMode", "SetViewportOrg", "SetPatternScale", "SelectPen", "SelectBrush",
    // "SetBkColor", "SetBkMode", "SetTextColor", "SelectFont", "BeginPath", "EndPath",
    // "SelectClipPath", "SelectClipNone", "Rectangle", "RoundRect", "MoveTo", "LineTo",
    // "DrawText", "Ring", "DrawArcText", "DrawPicture", "DrawPictureTiled".
    std::string op;
    std::vector<int> args; // in the order of the call's parameters
    double value = 0;      // SetPatternScale
    QString text;          // DrawText
    unsigned format = 0;   // DrawText
    const PictureSource* picture = nullptr;
    // DrawArcText: where each glyph went (logical units, y up).
    struct ArcGlyphAt {
        QPointF baselineMid;
        double up = 0;
    };
    std::vector<ArcGlyphAt> arc;

    // The state in force when the call was made (after it, for the setters).
    int mapMode = MM_TEXT;
    QPoint viewportOrg;
    Pen pen;
    Brush brush;
    COLORREF bkColor = 0;
    int bkMode = 0;
    COLORREF textColor = 0;
    LOGFONT font;
    bool inPath = false;  // recorded into the path rather than drawn
    bool clipped = false; // a clip path was selected

    std::string ToString() const;
};

class RecordingDC : public DrawContext {
public:
    explicit RecordingDC(bool printing = false, QSize deviceSize = QSize(800, 600), int dpiX = 96, int dpiY = 96);

    const std::vector<DrawCall>& Calls() const { return m_calls; }
    // The calls named op, in order.
    std::vector<DrawCall> Find(std::string_view op) const;
    // Every call on its own line (for test failure messages).
    std::string Dump() const;
    void Clear() { m_calls.clear(); }

    bool IsPrinting() const override { return m_printing; }
    QSize DeviceSize() const override { return m_size; }
    int LogPixelsX() const override { return m_dpiX; }
    int LogPixelsY() const override { return m_dpiY; }

    void SetMapMode(int mode) override;
    void SetViewportOrg(QPoint device) override;
    void SetPatternScale(double scale) override;
    int MapMode() const override { return m_state.mapMode; }

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    COLORREF SetBkColor(COLORREF c) override;
    int SetBkMode(int mode) override;
    COLORREF SetTextColor(COLORREF c) override;
    LOGFONT SelectFont(const LOGFONT& font) override;

    void BeginPath() override;
    void EndPath() override;
    void SelectClipPath() override;
    void SelectClipNone() override;

    void Rectangle(int l, int t, int r, int b) override;
    void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawText(const QString& text, int l, int t, int r, int b, unsigned format) override;
    void Ring(int l, int t, int r, int b, int holeDiameter) override;
    // Records the glyphs as placed for the selected font at one pixel per
    // logical unit (DrawCall::arc).
    bool DrawArcText(const QString& text, int rimRadius, bool top) override;
    void DrawPicture(const PictureSource& src, int x, int y, int cx, int cy) override;
    void DrawPictureTiled(const PictureSource& src, int x0, int y0, int tw, int th, int cols, int rows) override;

private:
    DrawCall& Add(std::string op, std::vector<int> args = {});

    bool m_printing;
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    DrawCall m_state; // the current objects and modes
    bool m_pathDone = false;
    std::vector<DrawCall> m_calls;
};
