#include "platform/RecordingDC.h"

#include "platform/ArcText.h"
#include "platform/FontResolver.h"

#include <sstream>
#include <utility>

RecordingDC::RecordingDC(bool printing, QSize deviceSize, int dpiX, int dpiY)
    : m_printing(printing), m_size(deviceSize), m_dpiX(dpiX), m_dpiY(dpiY)
{
    // A fresh context's objects: black one-pixel pen, white brush, white opaque
    // background, black text.
    m_state.pen = Pen{PS_SOLID, 0, RGB(0, 0, 0)};
    m_state.brush = Brush::MakeSolid(RGB(255, 255, 255));
    m_state.bkColor = RGB(255, 255, 255);
    m_state.bkMode = OPAQUE;
    m_state.textColor = RGB(0, 0, 0);
}

DrawCall& RecordingDC::Add(std::string op, std::vector<int> args)
{
    DrawCall call = m_state;
    call.op = std::move(op);
    call.args = std::move(args);
    call.value = 0;
    call.text.clear();
    call.format = 0;
    call.picture = nullptr;
    call.arc.clear();
    m_calls.push_back(std::move(call));
    return m_calls.back();
}

std::vector<DrawCall> RecordingDC::Find(std::string_view op) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

std::string DrawCall::ToString() const
{
    std::ostringstream s;
    s << op << '(';
    for (size_t i = 0; i < args.size(); ++i)
        s << (i ? ", " : "") << args[i];
    if (op == "SetPatternScale")
        s << value;
    if (op == "DrawText" || op == "DrawArcText")
        s << ", \"" << text.toStdString() << "\", " << format;
    s << ')';
    if (inPath)
        s << " [path]";
    if (clipped)
        s << " [clipped]";
    return s.str();
}

std::string RecordingDC::Dump() const
{
    std::string out;
    for (const DrawCall& c : m_calls)
        out += c.ToString() + '\n';
    return out;
}

void RecordingDC::SetMapMode(int mode)
{
    m_state.mapMode = mode;
    Add("SetMapMode", {mode});
}

void RecordingDC::SetViewportOrg(QPoint device)
{
    m_state.viewportOrg = device;
    Add("SetViewportOrg", {device.x(), device.y()});
}

void RecordingDC::SetPatternScale(double scale)
{
    Add("SetPatternScale").value = scale;
}

Pen RecordingDC::SelectPen(const Pen& pen)
{
    Pen old = std::exchange(m_state.pen, pen);
    Add("SelectPen", {pen.style, pen.width, int(pen.color)});
    return old;
}

Brush RecordingDC::SelectBrush(const Brush& brush)
{
    Brush old = std::exchange(m_state.brush, brush);
    Add("SelectBrush", {int(brush.kind), brush.hatch, int(brush.color)});
    return old;
}

COLORREF RecordingDC::SetBkColor(COLORREF c)
{
    COLORREF old = std::exchange(m_state.bkColor, c);
    Add("SetBkColor", {int(c)});
    return old;
}

int RecordingDC::SetBkMode(int mode)
{
    int old = std::exchange(m_state.bkMode, mode);
    Add("SetBkMode", {mode});
    return old;
}

COLORREF RecordingDC::SetTextColor(COLORREF c)
{
    COLORREF old = std::exchange(m_state.textColor, c);
    Add("SetTextColor", {int(c)});
    return old;
}

LOGFONT RecordingDC::SelectFont(const LOGFONT& font)
{
    LOGFONT old = std::exchange(m_state.font, font);
    Add("SelectFont", {font.lfHeight, font.lfWeight});
    return old;
}

void RecordingDC::BeginPath()
{
    Add("BeginPath");
    m_state.inPath = true;
}

void RecordingDC::EndPath()
{
    m_state.inPath = false;
    m_pathDone = true;
    Add("EndPath");
}

void RecordingDC::SelectClipPath()
{
    if (m_pathDone)
        m_state.clipped = true;
    m_pathDone = false;
    Add("SelectClipPath");
}

void RecordingDC::SelectClipNone()
{
    m_state.clipped = false;
    Add("SelectClipNone");
}

void RecordingDC::Rectangle(int l, int t, int r, int b)
{
    Add("Rectangle", {l, t, r, b});
}

void RecordingDC::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH)
{
    Add("RoundRect", {l, t, r, b, cornerW, cornerH});
}

void RecordingDC::Ring(int l, int t, int r, int b, int holeDiameter)
{
    Add("Ring", {l, t, r, b, holeDiameter});
}

bool RecordingDC::DrawArcText(const QString& text, int rimRadius, bool top)
{
    DrawCall& call = Add("DrawArcText", {rimRadius, top ? 1 : 0});
    call.text = text;
    const ArcTextLayout layout =
        LayoutArcText(FontResolver::MakeFont(m_state.font, 1.0, nullptr), text, rimRadius, top);
    for (const ArcGlyph& g : layout.glyphs)
        call.arc.push_back({g.baselineMid, g.up});
    return layout.shrunk;
}

void RecordingDC::MoveTo(int x, int y)
{
    Add("MoveTo", {x, y});
}
void RecordingDC::LineTo(int x, int y)
{
    Add("LineTo", {x, y});
}

void RecordingDC::DrawText(const QString& text, int l, int t, int r, int b, unsigned format)
{
    DrawCall& c = Add("DrawText", {l, t, r, b});
    c.text = text;
    c.format = format;
}

void RecordingDC::DrawPicture(const PictureSource& src, int x, int y, int cx, int cy)
{
    Add("DrawPicture", {x, y, cx, cy}).picture = &src;
}

void RecordingDC::DrawPictureTiled(const PictureSource& src, int x0, int y0, int tw, int th, int cols, int rows)
{
    Add("DrawPictureTiled", {x0, y0, tw, th, cols, rows}).picture = &src;
}
