#include "platform/richtext/HtmlLimits.h"

#include <QStringView>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

using namespace std::string_view_literals;

// An element's name in lower case; names of HTML's elements fit in the string itself, so
// reading a tag allocates nothing.
using Name = std::u16string;
using NameView = std::u16string_view;

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
}

template<typename Names>
bool isIn(NameView name, const Names &names)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isVoid(NameView name)
{
    static constexpr NameView names[] = {u"area",
                                         u"base",
                                         u"basefont",
                                         u"br",
                                         u"col",
                                         u"embed",
                                         u"frame",
                                         u"hr",
                                         u"img",
                                         u"input",
                                         u"keygen",
                                         u"link",
                                         u"meta",
                                         u"param",
                                         u"source",
                                         u"track",
                                         u"wbr"};
    return isIn(name, names);
}

// Elements whose content is not markup.
bool isRawText(NameView name)
{
    static constexpr NameView names[] = {u"script", u"style", u"textarea", u"title", u"xmp"};
    return isIn(name, names);
}

bool isTablePart(NameView name)
{
    static constexpr NameView names[]
        = {u"tr", u"td", u"th", u"tbody", u"thead", u"tfoot", u"caption", u"colgroup", u"col"};
    return isIn(name, names);
}

class Limiter
{
public:
    // `sizes`: the cells of every table by its place among the document's table tags, as a
    // first pass measured them; without them, the pass measures (and keeps every table).
    // `write`: the pass writes the HTML out (a pass that only measures need not).
    Limiter(const QString &html,
            int maxTableDepth,
            int maxDepth,
            qint64 maxCells,
            const std::map<int, qint64> *sizes,
            bool write)
        : m_in(html)
        , m_maxTableDepth(maxTableDepth)
        , m_maxDepth(maxDepth)
        , m_maxCells(maxCells)
        , m_sizes(sizes)
        , m_write(write)
    {
        if (m_write)
            m_out.reserve(html.size());
    }

    QString run()
    {
        const qsizetype size = m_in.size();
        qsizetype at = 0;
        while (at < size) {
            const qsizetype open = m_in.indexOf(u'<', at);
            if (open < 0) {
                text(QStringView(m_in).mid(at));
                break;
            }
            text(QStringView(m_in).mid(at, open - at));
            at = tag(open);
        }
        while (!m_openTables.empty())
            finishTable();
        return m_out;
    }

    const std::map<int, qint64> &measured() const { return m_measured; }
    // The cells of the tables measured, or more than `maxCells` when past it.
    qint64 measuredCells() const
    {
        qint64 cells = 0;
        for (const auto &[ordinal, size] : m_measured)
            cells = std::min(cells + size, m_maxCells + 1);
        return cells;
    }
    // The pass dropped a table or a tag, or met a span; otherwise the HTML is written as it is.
    bool changed() const { return m_changed; }

private:
    void put(QStringView text)
    {
        if (m_write)
            m_out += text;
    }

    // Text between tags.
    void text(QStringView text)
    {
        if (!text.trimmed().isEmpty())
            content();
        put(text);
    }

    // Text or a picture follows. The separator of a flattened cell or row is only written
    // between two with content, so empty cells, rows and nested tables leave no blank or empty
    // line behind.
    void content()
    {
        if (std::exchange(m_rowEnded, false))
            put(QStringView(&kHtmlRowEnd, 1));
        else if (m_cellEnded)
            put(QStringView(&kHtmlCellEnd, 1));
        m_cellEnded = false;
        m_textSinceBreak = true;
    }

    // The line of a flattened row ends, or the enclosing text's line before and after a
    // flattened table, when it has text.
    void endRow()
    {
        if (std::exchange(m_textSinceBreak, false))
            m_rowEnded = true;
        m_cellEnded = false;
    }

    // Handles the markup at `open` (a '<'); returns where the text goes on.
    qsizetype tag(qsizetype open)
    {
        const QStringView in(m_in);
        const qsizetype size = in.size();
        if (in.mid(open).startsWith(u"<!--")) {
            const qsizetype end = m_in.indexOf(QStringLiteral("-->"), open + 4);
            return copy(open, end < 0 ? size : end + 3);
        }
        if (open + 1 < size && (in[open + 1] == u'!' || in[open + 1] == u'?')) {
            const qsizetype end = m_in.indexOf(u'>', open);
            return copy(open, end < 0 ? size : end + 1);
        }
        const bool closing = open + 1 < size && in[open + 1] == u'/';
        qsizetype nameStart = open + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameChar(in[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart || !in[nameStart].isLetter()) {
            put(u"<");
            return open + 1;
        }
        const qsizetype end = tagEnd(nameEnd);
        Name name(std::size_t(nameEnd - nameStart), u'\0');
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = in[nameStart + qsizetype(i)].toLower().unicode();
        const QStringView text = in.mid(open, end - open);
        if (closing) {
            endTag(name, text);
            return end;
        }
        const bool selfClosing = text.size() >= 2 && text[text.size() - 2] == u'/';
        startTag(name, text, selfClosing);
        if (isRawText(name) && !selfClosing) {
            // Copied as it is up to its end tag, which closes it.
            QString closeTag = QStringLiteral("</");
            closeTag += QStringView(name);
            const qsizetype close = m_in.indexOf(closeTag, end, Qt::CaseInsensitive);
            if (close < 0)
                return copy(end, size);
            put(in.mid(end, close - end));
            return close;
        }
        return end;
    }

    // The position after the '>' that ends a tag, with quoted attribute values skipped.
    qsizetype tagEnd(qsizetype from) const
    {
        const qsizetype size = m_in.size();
        QChar quote;
        for (qsizetype i = from; i < size; ++i) {
            const QChar c = m_in[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return i + 1;
            }
        }
        return size;
    }

    qsizetype copy(qsizetype from, qsizetype to)
    {
        put(QStringView(m_in).mid(from, to - from));
        return to;
    }

    void startTag(const Name &name, QStringView text, bool selfClosing)
    {
        // Every table tag counts, kept or not, so both passes number the tables alike.
        const int ordinal = name == u"table"sv ? m_tableTags++ : -1;
        if (m_droppedTables > 0 && (name == u"table"sv || isTablePart(name))) {
            if (name == u"table"sv)
                ++m_droppedTables;
            else if (name == u"tr"sv) // the row before ends here when its end tag is missing
                endRow();
            else if (name == u"td"sv || name == u"th"sv) // and the cell before
                m_cellEnded = m_textSinceBreak;
            return;
        }
        const bool cell = name == u"td"sv || name == u"th"sv;
        if (cell || name == u"tr"sv)
            closeImplied(name);
        if (!m_openTables.empty() && name == u"tr"sv) {
            ++m_openTables.back().rows;
            m_openTables.back().cells = 0;
        }
        // Qt's reader also takes "<td .../>" as a cell, so a self-closed one is counted too.
        const QString withSpans = cell && !m_openTables.empty() ? clampedSpans(text) : QString();
        const QStringView tag = withSpans.isNull() ? text : QStringView(withSpans);
        if (isVoid(name) || selfClosing) {
            if (name == u"img"sv)
                content();
            put(tag);
            return;
        }
        if (!cell && name != u"tr"sv)
            closeImplied(name);
        if (name == u"table"sv && (m_tables >= m_maxTableDepth || !withinBudget(ordinal))) {
            ++m_droppedTables;
            m_changed = true;
            endRow();
            return;
        }
        if (int(m_open.size()) >= m_maxDepth) {
            ++m_dropped[name];
            m_changed = true;
            return;
        }
        m_open.push_back(name);
        if (name == u"table"sv) {
            ++m_tables;
            m_openTables.emplace_back();
            m_openTables.back().ordinal = ordinal;
        }
        put(tag);
    }

    // Takes the table's cells from the budget when they fit in what is left.
    bool withinBudget(int ordinal)
    {
        if (!m_sizes)
            return true;
        const auto size = m_sizes->find(ordinal);
        const qint64 cells = size == m_sizes->end() ? 0 : size->second;
        if (m_cells + cells > m_maxCells)
            return false;
        m_cells += cells;
        return true;
    }

    // The cell's tag with its spans written as fixed-width numbers, to be clamped once the
    // table's real size is known (a span beyond it makes Qt widen the table to the span); a
    // null text for a tag without spans, which stays as it is.
    QString clampedSpans(QStringView tag)
    {
        Table &t = m_openTables.back();
        t.rows = std::max(t.rows, 1);
        const int cell = t.cells++;
        t.widest = std::max(t.widest, t.cells);
        if (t.rowWidths.size() < std::size_t(t.rows))
            t.rowWidths.resize(std::size_t(t.rows), 0);
        ++t.rowWidths[std::size_t(t.rows - 1)];
        if (!tag.contains(u"span", Qt::CaseInsensitive))
            return {};
        m_changed = true;
        qsizetype end = tag.size();
        if (tag.endsWith(u'>'))
            end = tag.size() - (tag.endsWith(QStringLiteral("/>")) ? 2 : 1);
        QString out = tag.left(3).toString(); // "<td" or "<th"
        std::vector<std::pair<bool, qint64>> spans;
        qsizetype i = 3;
        while (i < end) {
            const qsizetype attributeStart = i;
            while (i < end && tag[i].isSpace())
                ++i;
            const qsizetype nameStart = i;
            while (i < end && !tag[i].isSpace() && tag[i] != u'=')
                ++i;
            if (i == nameStart && i < end) { // a "=" without a name
                ++i;
                out += tag.mid(attributeStart, i - attributeStart);
                continue;
            }
            const QStringView attribute = tag.mid(nameStart, i - nameStart);
            qsizetype j = i;
            while (j < end && tag[j].isSpace())
                ++j;
            QStringView value;
            if (j < end && tag[j] == u'=') {
                ++j;
                while (j < end && tag[j].isSpace())
                    ++j;
                if (j < end && (tag[j] == u'"' || tag[j] == u'\'')) {
                    qsizetype k = tag.indexOf(tag[j], j + 1);
                    if (k < 0 || k > end)
                        k = end;
                    value = tag.mid(j + 1, k - j - 1);
                    i = std::min(k + 1, end);
                } else {
                    qsizetype k = j;
                    while (k < end && !tag[k].isSpace())
                        ++k;
                    value = tag.mid(j, k - j);
                    i = k;
                }
            }
            const bool column = attribute.compare(u"colspan", Qt::CaseInsensitive) == 0;
            if (column || attribute.compare(u"rowspan", Qt::CaseInsensitive) == 0)
                spans.emplace_back(column, spanValue(value));
            else
                out += tag.mid(attributeStart, i - attributeStart);
        }
        for (const auto &[column, value] : spans) {
            out += column ? QStringLiteral(" colspan=\"") : QStringLiteral(" rowspan=\"");
            t.spans.push_back({m_out.size() + out.size(), t.rows - 1, cell, value, column});
            out += QString(kSpanDigits, u'0');
            out += u'"';
        }
        out += tag.mid(end);
        return out;
    }

    static qint64 spanValue(QStringView value)
    {
        qint64 n = 0;
        for (const QChar c : value.trimmed()) {
            if (!c.isDigit())
                break;
            n = std::min<qint64>(n * 10 + c.digitValue(), kMaxSpan);
        }
        return std::max<qint64>(n, 1);
    }

    // Writes the table's spans, each at most what is left of the table from its cell.
    void finishTable()
    {
        Table t = std::move(m_openTables.back());
        m_openTables.pop_back();
        for (const Span &s : t.spans) {
            const qint64 left = s.column ? t.widest - s.cell : t.rows - s.row;
            const qint64 span = std::clamp<qint64>(s.value, 1, std::max<qint64>(left, 1));
            if (m_write)
                m_out.replace(
                    s.at, kSpanDigits, QString::number(span).rightJustified(kSpanDigits, u'0'));
            if (s.column)
                t.rowWidths[std::size_t(s.row)] += span - 1;
        }
        // The grid Qt's reader builds: every row as wide as the widest with its spans.
        const qint64 columns
            = t.rowWidths.empty() ? 0 : *std::max_element(t.rowWidths.begin(), t.rowWidths.end());
        m_measured[t.ordinal] = qint64(t.rows) * columns;
    }

    void endTag(NameView name, QStringView text)
    {
        if (m_droppedTables > 0 && (name == u"table"sv || isTablePart(name))) {
            if (name == u"table"sv && --m_droppedTables == 0)
                endRow();
            else if (name == u"td"sv || name == u"th"sv)
                m_cellEnded = m_textSinceBreak;
            else if (name == u"tr"sv)
                endRow();
            return;
        }
        if (const auto d = m_dropped.find(name); d != m_dropped.end() && d->second > 0) {
            --d->second;
            return;
        }
        const auto it = std::find(m_open.rbegin(), m_open.rend(), name);
        if (it != m_open.rend())
            popTo(std::size_t(m_open.rend() - it) - 1);
        put(text);
    }

    // Closes the elements down to and including the one at `index`.
    void popTo(std::size_t index)
    {
        while (m_open.size() > index) {
            if (m_open.back() == u"table"sv) {
                --m_tables;
                finishTable();
            }
            m_open.pop_back();
        }
    }

    // HTML ends some elements without an end tag when a sibling begins; the count of open
    // elements follows it, so old-style "<p>one<p>two" does not pile up.
    void closeImplied(NameView name)
    {
        struct Rule
        {
            std::vector<NameView> starts; // the elements a rule is for
            std::vector<NameView> same;   // what they end
            std::vector<NameView> scope;  // what they never end beyond
        };
        static const std::vector<Rule> rules = {
            {{u"td", u"th"}, {u"td", u"th"}, {u"table", u"tr"}},
            {{u"tr"}, {u"tr"}, {u"table"}},
            {{u"tbody", u"thead", u"tfoot"}, {u"tbody", u"thead", u"tfoot"}, {u"table"}},
            {{u"li"}, {u"li"}, {u"ul", u"ol", u"table"}},
            {{u"dt", u"dd"}, {u"dt", u"dd"}, {u"dl", u"table"}},
            {{u"option"}, {u"option"}, {u"select"}},
            {{u"p"}, {u"p"}, {u"table", u"td", u"th", u"li", u"div", u"blockquote", u"body"}},
        };
        const auto rule = std::find_if(
            rules.begin(), rules.end(), [&](const Rule &r) { return isIn(name, r.starts); });
        if (rule == rules.end())
            return;
        for (std::size_t i = m_open.size(); i-- > 0;) {
            if (isIn(m_open[i], rule->same)) {
                popTo(i);
                return;
            }
            if (isIn(m_open[i], rule->scope))
                return;
        }
    }

    const QString &m_in;
    const int m_maxTableDepth;
    const int m_maxDepth;
    const qint64 m_maxCells;
    const std::map<int, qint64> *m_sizes;
    const bool m_write;
    bool m_changed = false;
    std::map<int, qint64> m_measured;
    int m_tableTags = 0;
    qint64 m_cells = 0;
    QString m_out;
    std::vector<Name> m_open;
    int m_tables = 0;
    int m_droppedTables = 0;
    std::map<Name, int, std::less<>> m_dropped;
    bool m_textSinceBreak = false;
    bool m_rowEnded = false;
    bool m_cellEnded = false;

    // A table kept open: its rows, the cells of its current row and of its widest row, and
    // where its cells' spans were written.
    struct Span
    {
        qsizetype at;
        int row;
        int cell;
        qint64 value;
        bool column;
    };
    struct Table
    {
        int rows = 0;
        int cells = 0;
        int widest = 0;
        std::vector<Span> spans;
        // Columns of each row, spans included.
        std::vector<qint64> rowWidths;
        int ordinal = -1;
    };
    static constexpr int kSpanDigits = 10;
    static constexpr qint64 kMaxSpan = 1000000000;
    std::vector<Table> m_openTables;
};

} // namespace

QString LimitHtmlNesting(const QString &html, int maxTableDepth, int maxDepth, qint64 maxCells)
{
    // Most HTML needs no bounds: then the measuring pass is the only one, and the text stays.
    Limiter measure(html, maxTableDepth, maxDepth, maxCells, nullptr, false);
    measure.run();
    if (!measure.changed() && measure.measuredCells() <= maxCells)
        return html;
    return Limiter(html, maxTableDepth, maxDepth, maxCells, &measure.measured(), true).run();
}

} // namespace platform
