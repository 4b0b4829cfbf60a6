#include "stock/StockReader.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace stock {

namespace {

// One template being read; error set once something in it is wrong.
struct Pending {
    StockEntry entry;
    bool alias = false;
    bool hasLabel = false;
    QString error;
    int depth = 0;
    int labelDepth = 0; // depth of its Label-* element while inside it
};

class Attributes {
public:
    Attributes(const QXmlStreamAttributes& a, QString* error) : m_a(a), m_error(error) { }

    QStringView Text(QLatin1String name) const { return m_a.value(name); }
    bool Has(QLatin1String name) const { return m_a.hasAttribute(name); }

    // A length, fallback when absent or empty (as some files write a zero);
    // a bad one sets the error.
    double Length(QLatin1String name, double fallback = 0) const
    {
        if (m_a.value(name).trimmed().isEmpty())
            return fallback;
        double mm = 0;
        if (!ParseLength(m_a.value(name), &mm)) {
            Fail(QStringLiteral("%1=\"%2\" is not a length").arg(name, Shorten(m_a.value(name))));
            return fallback;
        }
        return mm;
    }

    // A length that must be there and be more than 0.
    double Size(QLatin1String name) const
    {
        if (!m_a.hasAttribute(name)) {
            Fail(QStringLiteral("%1 is missing").arg(name));
            return 0;
        }
        const double v = Length(name);
        if (!(v > 0))
            Fail(QStringLiteral("%1 must be more than 0").arg(name));
        return v;
    }

    int Count(QLatin1String name) const
    {
        if (!m_a.hasAttribute(name))
            return 1;
        bool ok = false;
        const int n = m_a.value(name).trimmed().toInt(&ok);
        if (!ok || n < 1 || n > kMaxPositions) {
            Fail(QStringLiteral("%1=\"%2\" is not a count from 1 to %3")
                     .arg(name, Shorten(m_a.value(name)))
                     .arg(kMaxPositions));
            return 1;
        }
        return n;
    }

    void Fail(const QString& why) const
    {
        if (m_error->isEmpty())
            *m_error = why;
    }

    static QString Shorten(QStringView v)
    {
        return v.size() > 40 ? v.left(40).toString() + QLatin1String("...") : v.toString();
    }

private:
    const QXmlStreamAttributes& m_a;
    QString* m_error;
};

void ReadLabel(QStringView name, const Attributes& a, StockEntry& e)
{
    if (name == u"Label-rectangle") {
        e.shape = LabelShape::Rectangle;
        e.widthMm = a.Size(QLatin1String("width"));
        e.heightMm = a.Size(QLatin1String("height"));
        e.cornerRadiusMm = std::max(0.0, a.Length(QLatin1String("round")));
        const double waste = a.Length(QLatin1String("waste"));
        e.wasteXMm = a.Length(QLatin1String("x_waste"), waste);
        e.wasteYMm = a.Length(QLatin1String("y_waste"), waste);
    } else if (name == u"Label-ellipse") {
        e.shape = LabelShape::Ellipse;
        e.widthMm = a.Size(QLatin1String("width"));
        e.heightMm = a.Size(QLatin1String("height"));
        e.wasteXMm = e.wasteYMm = a.Length(QLatin1String("waste"));
    } else if (name == u"Label-round") {
        e.shape = LabelShape::Round;
        e.radiusMm = a.Size(QLatin1String("radius"));
        e.widthMm = e.heightMm = 2 * e.radiusMm;
        e.wasteXMm = e.wasteYMm = a.Length(QLatin1String("waste"));
    } else {
        e.shape = LabelShape::Disc;
        e.radiusMm = a.Size(QLatin1String("radius"));
        e.holeRadiusMm = std::max(0.0, a.Length(QLatin1String("hole")));
        if (e.holeRadiusMm >= e.radiusMm)
            a.Fail(QStringLiteral("the hole is not smaller than the disc"));
        // A disc clipped to a narrower box (business-card discs) keeps its box.
        const double diameter = 2 * e.radiusMm;
        e.widthMm = std::min(diameter, a.Length(QLatin1String("width"), diameter));
        e.heightMm = std::min(diameter, a.Length(QLatin1String("height"), diameter));
        if (!(e.widthMm > 0) || !(e.heightMm > 0))
            a.Fail(QStringLiteral("the disc's clip box is empty"));
        e.wasteXMm = e.wasteYMm = a.Length(QLatin1String("waste"));
    }
    if (e.wasteXMm < 0 || e.wasteYMm < 0)
        a.Fail(QStringLiteral("the waste is negative"));
}

std::optional<StockMarkup> ReadMarkup(QStringView name, const Attributes& a)
{
    StockMarkup m;
    if (name == u"Markup-margin") {
        m.kind = StockMarkup::Kind::Margin;
        m.margin = a.Length(QLatin1String("size"));
    } else if (name == u"Markup-line") {
        m.kind = StockMarkup::Kind::Line;
        m.x1 = a.Length(QLatin1String("x1"));
        m.y1 = a.Length(QLatin1String("y1"));
        m.x2 = a.Length(QLatin1String("x2"));
        m.y2 = a.Length(QLatin1String("y2"));
    } else if (name == u"Markup-circle") {
        m.kind = StockMarkup::Kind::Circle;
        m.x = a.Length(QLatin1String("x0"));
        m.y = a.Length(QLatin1String("y0"));
        m.radius = a.Length(QLatin1String("radius"));
    } else if (name == u"Markup-rect" || name == u"Markup-ellipse") {
        m.kind = name == u"Markup-rect" ? StockMarkup::Kind::Rect : StockMarkup::Kind::Ellipse;
        m.x = a.Length(QLatin1String("x1"));
        m.y = a.Length(QLatin1String("y1"));
        m.width = a.Length(QLatin1String("w"));
        m.height = a.Length(QLatin1String("h"));
        m.radius = a.Length(QLatin1String("r"));
    } else {
        return std::nullopt; // a guide this reader does not know: not needed to place labels
    }
    return m;
}

constexpr std::size_t kMaxEquivChain = 8;

QString Key(const QString& brand, const QString& part)
{
    return brand.toLower() + QLatin1Char('\n') + part.toLower();
}

QString TooLarge(const QString& source, qint64 limit)
{
    return QStringLiteral("%1: is larger than %2 MB; template files are far smaller").arg(source).arg(limit >> 20);
}

} // namespace

void CStockReader::Message(const QString& source, qint64 line, const QString& text, int* count)
{
    ++*count;
    if (*count <= m_limits.maxMessages)
        m_messages << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(text);
}

bool CStockReader::ReadFile(const QString& path)
{
    // Only regular files: a FIFO or a device could block or never end.
    if (!QFileInfo(path).isFile()) {
        m_messages << QStringLiteral("%1: is not a file").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_messages << QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > m_limits.maxFileBytes) {
        m_messages << TooLarge(path, m_limits.maxFileBytes);
        return false;
    }
    const QByteArray data = file.read(m_limits.maxFileBytes + 1);
    Read(data, path);
    return true;
}

void CStockReader::Read(const QByteArray& data, const QString& source)
{
    if (data.size() > m_limits.maxFileBytes) {
        m_messages << TooLarge(source, m_limits.maxFileBytes);
        return;
    }
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    int messages = 0;
    int templates = 0;
    int depth = 0;
    std::optional<Pending> t;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("a document type declaration; template files need none"));
            break;
        }
        if (token == QXmlStreamReader::EntityReference) {
            xml.raiseError(QStringLiteral("an entity reference; template files need none"));
            break;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (t && depth == t->depth) {
                Pending& p = *t;
                if (p.error.isEmpty() && !p.hasLabel && !p.alias)
                    p.error = QStringLiteral("it has no label");
                if (p.error.isEmpty() && p.hasLabel && p.entry.grids.empty())
                    p.error = QStringLiteral("it has no layout");
                // An alias may leave the page to its part, unless it has a label of its own.
                if (p.error.isEmpty() && p.hasLabel && !(p.entry.pageWidthMm > 0))
                    p.error = QStringLiteral("it names no page size");
                if (!p.error.isEmpty()) {
                    Message(source, xml.lineNumber(),
                            QStringLiteral("template \"%1\" left out: %2").arg(p.entry.Id(), p.error), &messages);
                } else if (int(m_entries.size()) >= m_limits.maxEntries) {
                    xml.raiseError(QStringLiteral("more than %1 templates in all").arg(m_limits.maxEntries));
                    break;
                } else {
                    m_entries.push_back(std::move(p.entry));
                    m_alias.push_back(p.alias && !p.hasLabel);
                }
                t.reset();
            } else if (t && depth == t->labelDepth) {
                t->labelDepth = 0;
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > m_limits.maxDepth) {
            xml.raiseError(QStringLiteral("elements nested more than %1 deep").arg(m_limits.maxDepth));
            break;
        }
        const QStringView name = xml.name();
        if (name == u"Template") {
            if (t) {
                xml.raiseError(QStringLiteral("a template inside a template"));
                break;
            }
            if (++templates > m_limits.maxTemplates) {
                xml.raiseError(QStringLiteral("more than %1 templates").arg(m_limits.maxTemplates));
                break;
            }
            t.emplace();
            t->depth = depth;
            StockEntry& e = t->entry;
            e.source = source;
            const QXmlStreamAttributes attrs = xml.attributes();
            const Attributes a(attrs, &t->error);
            e.brand = a.Text(QLatin1String("brand")).trimmed().toString();
            e.part = a.Text(QLatin1String("part")).trimmed().toString();
            const QLatin1String description(a.Has(QLatin1String("_description")) ? "_description" : "description");
            e.description = a.Text(description).trimmed().toString();
            if (e.brand.isEmpty() || e.part.isEmpty())
                a.Fail(QStringLiteral("brand or part is missing"));
            e.equivOf = a.Text(QLatin1String("equiv")).trimmed().toString();
            t->alias = !e.equivOf.isEmpty();
            e.paperId = a.Text(QLatin1String("size")).trimmed().toString();
            PaperSizeMm paper;
            const auto named = m_papers.constFind(e.paperId.toLower());
            if (KnownPaperSize(e.paperId, &paper) || named != m_papers.constEnd()) {
                if (named != m_papers.constEnd() && !KnownPaperSize(e.paperId, &paper))
                    paper = *named;
                e.pageWidthMm = paper.width;
                e.pageHeightMm = paper.height;
            } else if (!e.paperId.isEmpty() || !t->alias) {
                // "Other", or a name this program does not know: the template gives the size.
                if (!a.Has(QLatin1String("width")) || !a.Has(QLatin1String("height")))
                    a.Fail(QStringLiteral("page size \"%1\" is unknown").arg(Attributes::Shorten(e.paperId)));
                e.pageWidthMm = a.Size(QLatin1String("width"));
                e.pageHeightMm = a.Size(QLatin1String("height"));
            }
            continue;
        }
        if (name == u"Paper-size") {
            const QXmlStreamAttributes attrs = xml.attributes();
            QString error;
            const Attributes a(attrs, &error);
            const QString id = a.Text(QLatin1String("id")).trimmed().toString();
            const PaperSizeMm size{a.Size(QLatin1String("width")), a.Size(QLatin1String("height"))};
            if (!id.isEmpty() && error.isEmpty())
                m_papers.insert(id.toLower(), size);
            continue;
        }
        if (!t || !t->error.isEmpty())
            continue;
        Pending& p = *t;
        const QXmlStreamAttributes attrs = xml.attributes();
        const Attributes a(attrs, &p.error);
        if (name.startsWith(u"Label-")) {
            const bool known =
                name == u"Label-rectangle" || name == u"Label-round" || name == u"Label-ellipse" || name == u"Label-cd";
            if (!known) {
                // Continuous rolls and free paths place no fixed labels on a sheet.
                a.Fail(QStringLiteral("%1 is not a label shape of sheets").arg(name));
            } else if (!p.hasLabel && depth == p.depth + 1) {
                p.hasLabel = true;
                p.labelDepth = depth;
                ReadLabel(name, a, p.entry);
            }
            // A second label in one template: only the first is placed.
            continue;
        }
        if (!p.labelDepth || depth != p.labelDepth + 1)
            continue;
        if (name == u"Layout") {
            StockGrid g;
            g.columns = a.Count(QLatin1String("nx"));
            g.rows = a.Count(QLatin1String("ny"));
            g.x0 = a.Length(QLatin1String("x0"));
            g.y0 = a.Length(QLatin1String("y0"));
            g.dx = a.Length(QLatin1String("dx"));
            g.dy = a.Length(QLatin1String("dy"));
            const long long total = static_cast<long long>(p.entry.PositionCount()) + 1LL * g.columns * g.rows;
            if (total > kMaxPositions)
                a.Fail(QStringLiteral("more than %1 labels on a page").arg(kMaxPositions));
            else if (int(p.entry.grids.size()) >= kMaxGrids)
                a.Fail(QStringLiteral("more than %1 layouts").arg(kMaxGrids));
            // The grid's last label stays within the bounds of any length.
            else if (std::abs(g.x0 + (g.columns - 1) * g.dx) > kMaxLengthMm ||
                     std::abs(g.y0 + (g.rows - 1) * g.dy) > kMaxLengthMm)
                a.Fail(QStringLiteral("a layout reaches beyond %1 m").arg(kMaxLengthMm / 1000));
            else
                p.entry.grids.push_back(g);
        } else if (name.startsWith(u"Markup-") && int(p.entry.markups.size()) < kMaxMarkups) {
            // Guides only: past the bound the rest are dropped.
            if (const std::optional<StockMarkup> m = ReadMarkup(name, a))
                p.entry.markups.push_back(*m);
        }
    }
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        Message(source, xml.lineNumber(), QStringLiteral("stopped reading: the file ends early"), &messages);
    else if (xml.hasError())
        Message(source, xml.lineNumber(), QStringLiteral("stopped reading: %1").arg(xml.errorString()), &messages);
    if (messages > m_limits.maxMessages)
        m_messages << QStringLiteral("%1: %2 more messages").arg(source).arg(messages - m_limits.maxMessages);
}

std::vector<StockEntry> CStockReader::Finish()
{
    // The first template of each id, for aliases to find.
    QHash<QString, std::size_t> byKey;
    byKey.reserve(qsizetype(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QString key = Key(m_entries[i].brand, m_entries[i].part);
        if (!byKey.contains(key))
            byKey.insert(key, i);
    }

    std::vector<StockEntry> out;
    out.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const StockEntry& e = m_entries[i];
        if (byKey.value(Key(e.brand, e.part)) != i)
            continue; // a repeated id
        if (!m_alias[i]) {
            out.push_back(e);
            continue;
        }
        // Follow the aliases to a template with a label; a loop shows as a
        // template seen twice. Real files alias their templates directly, and a
        // bound on the chain keeps a file of chained aliases linear.
        std::size_t at = i;
        std::vector<std::size_t> seen{i};
        QString why;
        while (m_alias[at]) {
            if (seen.size() > kMaxEquivChain) {
                why =
                    QStringLiteral("it is the same as another through more than %1 steps of equiv").arg(kMaxEquivChain);
                break;
            }
            const auto found = byKey.constFind(Key(m_entries[at].brand, m_entries[at].equivOf));
            if (found == byKey.constEnd()) {
                why = QStringLiteral("it is the same as \"%1 %2\", which no file defines")
                          .arg(m_entries[at].brand, m_entries[at].equivOf);
                break;
            }
            at = *found;
            if (std::find(seen.begin(), seen.end(), at) != seen.end()) {
                why = QStringLiteral("it is the same as itself through equiv");
                break;
            }
            seen.push_back(at);
        }
        if (!why.isEmpty()) {
            m_messages << QStringLiteral("%1: template \"%2\" left out: %3").arg(e.source, e.Id(), why);
            continue;
        }
        StockEntry copy = m_entries[at];
        copy.brand = e.brand;
        copy.part = e.part;
        copy.equivOf = e.equivOf;
        copy.source = e.source;
        if (!e.description.isEmpty())
            copy.description = e.description;
        if (e.pageWidthMm > 0) {
            copy.paperId = e.paperId;
            copy.pageWidthMm = e.pageWidthMm;
            copy.pageHeightMm = e.pageHeightMm;
        }
        out.push_back(std::move(copy));
    }
    m_entries.clear();
    m_alias.clear();
    return out;
}

} // namespace stock
