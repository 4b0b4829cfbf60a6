// The metafile player: fonts and text.
#include "pictures/WmfPlayerParts.h"

#include "platform/FontResolver.h"

#include <QFontMetricsF>
#include <QTransform>

namespace wmf::play {

const Player::Face& Player::FaceFor(int fontIndex)
{
    constexpr int kMaxFaces = 64;
    auto it = m_faces.find(fontIndex);
    if (it != m_faces.end())
        return it->second;
    QString family = QStringLiteral("Arial");
    if (fontIndex >= 0 && int(m_faces.size()) < kMaxFaces) {
        const QString& face = m_doc.fonts[std::size_t(fontIndex)].face;
        if (!face.isEmpty())
            family = face;
    } else if (fontIndex >= 0) {
        return FaceFor(-1);
    }
    QFont probe(family);
    probe.setPixelSize(1000);
    const QFontMetricsF pm(probe);
    Face f;
    f.family = family;
    const double ratio = (pm.ascent() + pm.descent()) / 1000.0;
    f.cellRatio = ratio > 0.2 && ratio < 5 ? ratio : 1.0;
    return m_faces.emplace(fontIndex, f).first->second;
}

QFont Player::MakeFont(double& pixelSize, double& stretchWidth)
{
    FontDef d;
    if (m_s.font >= 0)
        d = m_doc.fonts[std::size_t(m_s.font)];
    const QPointF f = Factor();
    const Face& face = FaceFor(m_s.font);
    QFont font(face.family);
    double h;
    if (d.height == 0)
        h = 16.0 * m_nk.y() / face.cellRatio; // a 12-point cell at the picture's natural size
    else if (d.height > 0)
        h = std::fabs(d.height * f.y()) / face.cellRatio; // a cell height includes the internal leading
    else
        h = std::fabs(d.height * f.y());
    // Within the picture's reach, and within what the font engine can size.
    h = std::min({h, m_maxFont, FontResolver::kMaxPixelSize / m_devScale});
    pixelSize = h;
    font.setPixelSize(std::max(1, int(std::lround(h))));
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    font.setStrikeOut(d.strikeOut);
    if (d.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(d.weight, 1, 1000)));
    stretchWidth = d.width ? std::min(std::fabs(d.width * f.x()), m_maxFont) : 0;
    if (stretchWidth > 0) {
        const double avg = QFontMetricsF(font).averageCharWidth();
        if (avg > 0)
            font.setStretch(FontResolver::BoundedStretch(stretchWidth / avg * 100, font.pixelSize() * m_devScale));
    }
    return font;
}

void Player::DrawTextCommand(const Command& c)
{
    const TextDef& t = m_doc.texts[c.first];
    m_work.textChars += t.text.size();
    if (m_work.textChars > m_limits.maxTextChars) {
        Stop();
        return;
    }
    const QPointF f = Factor();
    const bool updateCp = (m_s.align & TA_UPDATECP) != 0;
    const QPointF anchor = updateCp ? Map(m_s.cp) : Map(t.pos.x(), t.pos.y());

    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, true);
    m_p.setRenderHint(QPainter::TextAntialiasing, true);
    if (t.ext && (t.options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const QRectF r = MapRect(t.rect.left(), t.rect.top(), t.rect.left() + double(t.rect.width()),
                                 t.rect.top() + double(t.rect.height()));
        if (t.options & ETO_OPAQUE) {
            Spend(0, r);
            m_p.fillRect(r, ToQColor(m_s.bk));
        }
        if (t.options & ETO_CLIPPED)
            m_p.setClipRect(r, Qt::IntersectClip);
    }
    double pixel = 0, stretch = 0;
    const QFont font = MakeFont(pixel, stretch);
    if (t.text.isEmpty() || pixel * m_devScale < 0.5) {
        m_p.restore();
        return;
    }
    m_p.setFont(font);
    const QFontMetricsF fm(font, m_p.device());
    // Advances: the file's own when it gives them, else the font's.
    std::vector<double> adv;
    double width = 0;
    if (!t.dx.empty()) {
        adv.resize(std::size_t(t.text.size()));
        for (std::size_t i = 0; i < adv.size(); ++i) {
            adv[i] = i < t.dx.size() ? t.dx[i] * std::fabs(f.x()) : fm.horizontalAdvance(t.text[qsizetype(i)]);
            width += adv[i];
        }
    } else {
        width = fm.horizontalAdvance(t.text);
    }
    width = std::min(width, 64 * m_guard);
    double x = 0;
    switch (m_s.align & TA_HMASK) {
    case TA_RIGHT:
        x = -width;
        break;
    case TA_CENTER:
        x = -width / 2;
        break;
    default:
        break;
    }
    double base = fm.ascent();
    switch (m_s.align & TA_VMASK) {
    case TA_BOTTOM:
        base = -fm.descent();
        break;
    case TA_BASELINE:
        base = 0;
        break;
    default:
        break;
    }
    FontDef d;
    if (m_s.font >= 0)
        d = m_doc.fonts[std::size_t(m_s.font)];
    QTransform local = QTransform::fromTranslate(anchor.x(), anchor.y());
    if (d.escapement % 3600)
        local.rotate(-d.escapement / 10.0);
    m_p.setTransform(local, true);
    const QRectF cellRect(x, base - fm.ascent(), width, fm.ascent() + fm.descent());
    if (!Spend(t.text.size(), local.mapRect(cellRect))) {
        m_p.restore();
        return;
    }
    if (m_s.bkMode == OPAQUE)
        m_p.fillRect(cellRect, ToQColor(m_s.bk));
    COLORREF color = m_s.text;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (m_s.rop2 == R2_XORPEN && m_rasterOps)
        mode = QPainter::RasterOp_SourceXorDestination;
    m_p.setCompositionMode(mode);
    m_p.setPen(ToQColor(color));
    // Glyphs stretched wider than the font engine renders are drawn as outlines.
    const bool outlines = FontResolver::DrawAsOutlines(font, m_devScale);
    auto draw = [&](QPointF at, const QString& s) {
        if (outlines)
            FontResolver::FillTextOutlines(m_p, at, font, s, ToQColor(color));
        else
            m_p.drawText(at, s);
    };
    if (adv.empty()) {
        draw(QPointF(x, base), t.text);
    } else {
        // One call per character: only those that can land inside the clip.
        const QRectF clip = m_p.clipBoundingRect();
        const double reach = fm.maxWidth() + fm.height();
        const double lo = clip.left() - reach, hi = clip.right() + reach;
        double cx = x;
        for (qsizetype i = 0; i < t.text.size(); ++i) {
            if (cx >= lo && cx <= hi)
                draw(QPointF(cx, base), QString(t.text[i]));
            cx += adv[std::size_t(i)];
        }
    }
    m_p.restore();
    if (updateCp && f.x() != 0)
        m_s.cp.rx() += width / std::fabs(f.x()) * (f.x() < 0 ? -1 : 1);
}

} // namespace wmf::play
