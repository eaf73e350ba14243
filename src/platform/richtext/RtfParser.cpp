/*
 * Reads RTF in one pass and hands text, with the formats in force, to the builder. An opening
 * brace normally pushes a copy of the current state and the closing one pops it, so formats end
 * with their group; a group that set a destination is then finished in closeDestination. Bytes
 * become text through the font's or the document's code page and collect in m_pending, which is
 * flushed before the state they were read under changes. The control words themselves are carried
 * out by word().
 */
#include "platform/richtext/RtfParser.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace platform::rtf {

namespace {

constexpr std::size_t maxInstruction = 4096;
constexpr std::size_t maxFontName = 256;
// Entries of the colour table beyond this are dropped: a few bytes of ";" would otherwise
// make a table of millions.
constexpr std::size_t maxColors = 65536;

// The bytes that end a run of plain text.
constexpr std::array<bool, 256> endsText = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'{', '}', '\\', '\r', '\n'})
        t[c] = true;
    return t;
}();

} // namespace

// The bytes behind data are only viewed, so they must outlive the parser. The builder gets
// pointers to the font and colour tables while both are still empty; they fill up during run().
Parser::Parser(std::string_view data, RtfBuilder &builder, const RtfReadLimits &limits)
    : m_data(data)
    , m_builder(builder)
    , m_limits(limits)
{
    m_builder.setFonts(&m_fontNames, 0);
    m_builder.setColors(&m_colors);
    m_builder.setRowsAhead([this] { return rowEndsAhead(); });
}

Parser::~Parser()
{
    // The function set in the constructor captures this, so it must not stay with a builder that
    // lives longer.
    m_builder.setRowsAhead({});
}

// The first call searches the whole input and stores where the words end, in ascending order;
// later calls need just a binary search. With ends at 40, 90 and 200 and m_pos at 90 the result is
// 1, as an end equal to the position is already behind.
int Parser::rowEndsAhead()
{
    if (!m_rowEndsFound) {
        m_rowEndsFound = true;
        constexpr std::string_view word = "\\row";
        for (std::size_t at = m_data.find(word); at != std::string_view::npos;
             at = m_data.find(word, at + word.size())) {
            const std::size_t end = at + word.size();
            if (end < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[end])))
                continue; // a longer word
            // "\\row" is a backslash and text: the word needs an even run of backslashes
            // before its own.
            std::size_t before = at;
            // Three backslashes before "row" leave two before the word's own, an escaped backslash
            // followed by the word; two leave one, which makes it text.
            while (before > 0 && m_data[before - 1] == '\\')
                --before;
            if ((at - before) % 2 == 0)
                m_rowEnds.push_back(end);
        }
    }
    const auto next = std::upper_bound(m_rowEnds.begin(), m_rowEnds.end(), m_pos);
    return int(std::min<std::ptrdiff_t>(m_rowEnds.end() - next, std::numeric_limits<int>::max()));
}

// The closing brace of the outermost group is the normal end and leaves truncated false. The
// lowest state stays on the stack for finalParagraph().
void Parser::run()
{
    m_stack.reserve(64);
    m_stack.emplace_back();
    // The outermost "{" is taken by the caller's check for "{\rtf".
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        // Groups past the depth limit are only counted. In "{a{b}c}" opened at the limit the count
        // goes 1, 2, 1, 0, and normal reading resumes after the last brace. The byte after a
        // backslash is passed over, so "\{" does not count.
        if (m_overflow > 0) {
            ++m_pos;
            if (c == '{')
                ++m_overflow;
            else if (c == '}')
                --m_overflow;
            else if (c == '\\')
                ++m_pos;
            continue;
        }
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            if (!closeGroup())
                return;
            break;
        case '\\':
            ++m_pos;
            controlWord();
            break;
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            if (state().dest == Dest::Picture)
                pictureHex();
            else
                textRun();
        }
    }
    truncated = true;
    flush();
}

// Example: "{\header \b Hi}" becomes the "{\rtf1..." prefix, the tables read so far and "{\b Hi}",
// then "}". The copied rest brings the group's own closing brace with it, so the last one added
// closes the document.
void Parser::keepGroup(std::string &out, std::string_view group)
{
    // The first of its kind, within the picture bound (a header holds a logo at most).
    if (!out.empty() || group.size() > m_limits.maxPictureBytes)
        return;
    // The group without its destination word, as the body of a document of its own with the
    // tables its text refers to.
    std::size_t at = 1;
    if (at < group.size() && group[at] == '\\') {
        ++at;
        while (at < group.size() && std::isalpha(static_cast<unsigned char>(group[at])))
            ++at;
        if (at < group.size() && group[at] == ' ')
            ++at;
    }
    out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(m_ansiCodePage) + "\\deff"
          + std::to_string(m_defaultFont);
    out += m_fontTableRtf;
    out += m_colorTableRtf;
    out += '{';
    out += group.substr(at);
    out += '}';
}

void Parser::openGroup()
{
    flush();
    m_skip = 0;
    if (int(m_stack.size()) >= m_limits.maxDepth) {
        tooDeep = true;
        m_overflow = 1;
        return;
    }
    // The copy passes on formats, field and destination, so a group inside a skipped one is
    // skipped too.
    m_stack.push_back(m_stack.back());
    // In "{\fonttbl{\f0 A;}}" just the outer brace may close the font table, so the inner group
    // must not inherit the mark.
    state().opensDest = false;
    state().start = m_pos - 1;
    state().keep = 0;
    m_ignorable = false;
}

// The closed state is copied before the pop, because closeDestination works with the surrounding
// group as state(): a picture, for one, takes its formats from there.
bool Parser::closeGroup()
{
    flush();
    m_skip = 0;
    if (m_stack.size() <= 1)
        return false;
    const State closed = m_stack.back();
    m_stack.pop_back();
    if (closed.opensDest)
        closeDestination(closed);
    return true;
}

void Parser::closeDestination(const State &closed)
{
    const std::string_view group = m_data.substr(closed.start, m_pos - closed.start);
    if (closed.dest == Dest::FontTable)
        m_fontTableRtf = group;
    else if (closed.dest == Dest::ColorTable)
        m_colorTableRtf = group;
    if (closed.keep != 0)
        keepGroup(pageParts[std::size_t(closed.keep - 1)], group);
    switch (closed.dest) {
    case Dest::FontTable:
        finishFontName();
        break;
    case Dest::Picture:
        finishPicture();
        break;
    case Dest::ListText:
        m_builder.listTextEnds();
        break;
    case Dest::ListLevel:
        // A level of unknown kind is pushed as -1 too, which keeps the index equal to the level
        // number.
        m_currentLevels.push_back(m_levelNfc);
        break;
    case Dest::List:
        if (m_currentListId != 0)
            m_listLevels[m_currentListId] = m_currentLevels;
        break;
    case Dest::ListOverride: {
        // Joins the list table to a \ls number, so the table must have been read first. A list
        // with kinds 23 and 0 under \ls2 sets a disc for level 0 of list 2 and decimal for level
        // 1.
        const auto it = m_listLevels.find(m_overrideListId);
        if (m_overrideLs > 0 && it != m_listLevels.end()) {
            for (int level = 0; level < int(it->second.size()); ++level) {
                QTextListFormat::Style style;
                if (listStyleOf(it->second[level], style))
                    m_builder.setListStyle(m_overrideLs, level, style);
            }
        }
        break;
    }
    case Dest::Numbering: {
        QTextListFormat::Style style;
        if (listStyleOf(m_numberingKind, style)) {
            // Old-style numbering has one level; its key stays clear of \ls numbers.
            const int key = -1 - m_numberingKind;
            // Kind 23 gives key -24 and kind 0 gives -1, while \ls is clamped to 0 and up. The
            // group is already popped, so the list applies to the paragraph around it.
            m_builder.setListStyle(key, 0, style);
            state().par.list = key;
            state().par.level = 0;
        }
        break;
    }
    default:
        break;
    }
}

void Parser::setDest(Dest dest)
{
    flush();
    state().dest = dest;
    state().opensDest = true;
}

int Parser::codePage() const
{
    const int font = m_stack.back().chr.font;
    const int cp = font >= 0 ? m_fontCodePages.value(font, 0) : 0;
    return cp != 0 ? cp : m_ansiCodePage;
}

void Parser::addBytes(std::string_view bytes)
{
    const int cp = codePage();
    if (cp != 1252) {
        // A decoder keeps an unfinished character between calls, so one written as two \' escapes,
        // which arrive one byte at a time, comes out whole. Unknown names are stored as well and
        // are tried just once.
        auto it = m_decoders.find(cp);
        if (it == m_decoders.end()) {
            const QByteArray name = cp == 10000              ? QByteArray("macintosh")
                                    : cp == 437 || cp == 850 ? "IBM" + QByteArray::number(cp)
                                                             : "windows-" + QByteArray::number(cp);
            it = m_decoders.emplace(cp, QStringDecoder(name.constData())).first;
        }
        // A code page Qt does not know reads as Windows-1252.
        if (it->second.isValid()) {
            addText(it->second.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
            return;
        }
    }
    const auto decode = [bytes](QChar *out) {
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            // Only 0x80..0x9F differ from Latin-1.
            *out++ = QChar(byte < 0x80 || byte >= 0xA0 ? char16_t(byte)
                                                       : char16_t(Cp1252::toUnicode(byte)));
        }
    };
    if (textDest()) {
        // Straight into the run being collected: text is most of what a document holds.
        const qsizetype at = m_pending.size();
        m_pending.resize(at + qsizetype(bytes.size()));
        decode(m_pending.data() + at);
        return;
    }
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    decode(text.data());
    addText(text);
}

void Parser::addText(const QString &text)
{
    switch (state().dest) {
    case Dest::Text:
    case Dest::ListText:
        m_pending += text;
        break;
    case Dest::FontTable:
        for (const QChar ch : text) {
            if (ch == u';')
                finishFontName();
            else if (m_fontName.size() < maxFontName)
                m_fontName += Cp1252::fromQString(QString(ch));
        }
        break;
    case Dest::ColorTable:
        for (const QChar ch : text) {
            if (ch != u';' || m_colors.size() >= maxColors)
                continue;
            // ";\red255;" gives two entries: an invalid colour for the first, as no component was
            // read, and 255, 0, 0 for the second.
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_builder.forgetFormats();
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        break;
    case Dest::ShapeName:
        if (m_shapeProperty.size() < 64)
            m_shapeProperty += Cp1252::fromQString(text);
        break;
    case Dest::FieldInstruction:
        if (state().field >= 0) {
            std::string &instruction = m_fields[std::size_t(state().field)];
            if (instruction.size() < maxInstruction)
                instruction += Cp1252::fromQString(text);
        }
        break;
    default:
        break;
    }
}

// Sends the text with the top state as it is now, so callers flush before they change a format or
// the stack.
void Parser::flush()
{
    if (m_pending.isEmpty())
        return;
    m_builder.text(m_pending, state().chr, state().par);
    // Keeps the buffer for the next run.
    m_pending.resize(0);
}

void Parser::textRun()
{
    const std::size_t start = m_pos;
    const auto *data = reinterpret_cast<const unsigned char *>(m_data.data());
    while (m_pos < m_data.size() && !endsText[data[m_pos]])
        ++m_pos;
    std::string_view run = m_data.substr(start, m_pos - start);
    if (m_skip > 0) {
        const std::size_t skipped = std::min<std::size_t>(std::size_t(m_skip), run.size());
        m_skip -= int(skipped);
        run.remove_prefix(skipped);
    }
    if (!run.empty() && state().dest != Dest::Skip)
        addBytes(run);
}

// Returns at the end of the data or at a byte that is neither digit nor blank. A half-read byte
// waits in m_picture.nibble, so a pair may be split by blanks.
void Parser::pictureHex()
{
    Picture &p = m_picture;
    const std::size_t end = m_data.size();
    // Room for all the hex that remains (no more than the cap), so the bytes are not copied
    // as they grow; pages nothing is written to cost nothing.
    if (p.bytes.empty())
        p.bytes.reserve(std::min((end - m_pos) / 2, m_limits.maxPictureBytes));
    while (m_pos < end) {
        // The bulk of picture data: pairs of digits without blanks between them, written in
        // chunks straight into the bytes, which are cut back to what was decoded.
        while (p.nibble < 0 && p.bytes.size() < m_limits.maxPictureBytes && m_pos + 1 < end) {
            const std::size_t had = p.bytes.size();
            const std::size_t chunk
                = std::min({std::size_t{4096}, m_limits.maxPictureBytes - had, (end - m_pos) / 2});
            p.bytes.resize(had + chunk);
            char *out = p.bytes.data() + had;
            const auto *in = reinterpret_cast<const unsigned char *>(m_data.data() + m_pos);
            std::size_t done = 0;
            for (; done < chunk; ++done) {
                const int high = hexDigit(in[2 * done]);
                const int low = hexDigit(in[2 * done + 1]);
                // -1 has all bits set, so one test covers both digits; "4f" gives 4 * 16 + 15 =
                // 79.
                if ((high | low) < 0)
                    break;
                out[done] = static_cast<char>((high << 4) | low);
            }
            p.bytes.resize(had + done);
            m_pos += 2 * done;
            if (done < chunk)
                break;
        }
        if (m_pos >= end)
            return;
        const auto c = static_cast<unsigned char>(m_data[m_pos]);
        const int v = hexDigit(c);
        if (v < 0) {
            if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
                ++m_pos;
                continue;
            }
            if (c != '{' && c != '}' && c != '\\')
                ++m_pos;
            return;
        }
        ++m_pos;
        if (p.nibble < 0) {
            p.nibble = v;
        } else if (p.bytes.size() < m_limits.maxPictureBytes) {
            p.bytes.push_back(static_cast<char>((p.nibble << 4) | v));
            p.nibble = -1;
        } else {
            // The byte does not fit the limit. It is dropped, and the mark keeps finishPicture
            // from decoding the picture.
            p.tooLarge = true;
            p.nibble = -1;
        }
    }
}

// "\fs24 Hi" gives the name "fs" and 24 and leaves m_pos at "H": a single space belongs to the
// word, a second one would be text.
void Parser::controlWord()
{
    if (m_pos >= m_data.size())
        return;
    const char first = m_data[m_pos];
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (!letter) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_data.size() && m_pos - start < 32
           && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z')
               || (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
        ++m_pos;
    const std::string_view name = m_data.substr(start, m_pos - start);
    bool negative = false;
    bool hasParam = false;
    long long value = 0;
    if (m_pos < m_data.size() && m_data[m_pos] == '-') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        // Digits past the limit are read but not added, so value stays below 100,000,000,000 and
        // cannot overflow before the clamp.
        if (value < 10'000'000'000LL)
            value = value * 10 + (m_data[m_pos] - '0');
        hasParam = true;
        ++m_pos;
    }
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;
    value = std::clamp<long long>(negative ? -value : value,
                                  std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max());
    word(wordOf(name), hasParam, int(value));
}

void Parser::controlSymbol(char c)
{
    if (c == '\'') {
        const auto hex = [this](std::size_t at) {
            return at < m_data.size() ? hexDigit(static_cast<unsigned char>(m_data[at])) : -1;
        };
        const int high = hex(m_pos);
        const int low = hex(m_pos + 1);
        if (high < 0 || low < 0) {
            // A lone digit goes with the broken escape; other bytes stay text.
            m_pos += high < 0 ? 0 : 1;
            badEscape = true;
            return;
        }
        m_pos += 2;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        const char byte = static_cast<char>((high << 4) | low);
        // Goes through the code page: \'e9 is é in Windows-1252 and й in Windows-1251.
        addBytes(std::string_view(&byte, 1));
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '*':
        m_ignorable = true;
        break;
    case '\\':
    case '{':
    case '}':
        addText(QString(QChar(c)));
        break;
    case '~':
        addText(QString(QChar(0x00A0)));
        break;
    case '_':
        addText(QString(QChar(0x2011)));
        break;
    case '\t':
        addText(QStringLiteral("\t"));
        break;
    case '\r':
    case '\n':
        // In a backslash before CR LF the CR makes the paragraph and run() passes over the LF.
        word(Word::Par, false, 0);
        break;
    default:
        break;
    }
}

} // namespace platform::rtf
