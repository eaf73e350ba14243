/*
 * Turns a set's part-list text into lines of twelve fields and back, and changes unit prices so
 * that the parts add up to the price of the set. The text holds options first, then the character
 * #8, then the lines. SetText keeps the raw text and splits it, GetText writes both parts again,
 * and the row-source methods answer for the line m_index points at. CreateForRow ties this
 * together for printing: it parses a grid cell, converts and distributes the prices, and only then
 * applies the options.
 */
#include "shipping/PartList.h"

#include "controls/stringgrid/TDataGrid.h"
#include "core/CurrencyFormats.h"
#include "platform/text/FormatSettings.h"

namespace shipping {

namespace {

constexpr char OptionsEnd = '\x08';
constexpr std::size_t TextLimit = 100000;
const char *const PrintOptionName = "Printable_pn_print";
const char *const AddPricesOptionName = "Printable_pn_addprices";

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// The quotes protect a ";" inside the field, and the % codes take out #0, CR and LF, at which
// ReadPartListLines would cut the line. For example 5" 50% becomes "5"" 50%%". A #8 is left as it
// is.
std::string escapeField(const std::string &field)
{
    std::string escaped;
    escaped.reserve(field.size() + 2);
    escaped += '"';
    for (char c : field) {
        switch (c) {
        case '\0':
            escaped += "%0";
            break;
        case '\n':
            escaped += "%n";
            break;
        case '\r':
            escaped += "%c";
            break;
        case '%':
            escaped += "%%";
            break;
        case '"':
            escaped += "\"\"";
            break;
        default:
            escaped += c;
        }
    }
    escaped += '"';
    return escaped;
}

// Codes are read in pairs from the left, so "%%n" gives "%n" and not a line break: the first two
// characters become "%", and the "n" follows as plain text.
std::string unescapeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 1 == field.size())
            break; // a lone "%" at the end stands for nothing
        switch (field[i + 1]) {
        case '0':
            out += '\0';
            break;
        case 'c':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case '%':
            out += '%';
            break;
        default:
            // Not one of ours: kept as it stands, so no text is lost.
            out += '%';
            out += field[i + 1];
            break;
        }
        ++i;
    }
    return out;
}

// Undoes the quoting first and the % codes after it, the reverse of escapeField. Fields the line
// does not reach stay empty, and text after the twelfth is dropped. For example 1;"a;b";"c""d"
// gives the fields 1, a;b and c"d.
TPartListLine readLine(std::string_view line)
{
    TPartListLine result;
    std::size_t pos = 0;
    for (int field = 0; field < PartListFieldCount; ++field) {
        std::string raw;
        if (pos < line.size() && line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        raw += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                raw += line[pos++];
            }
            // What stands between the closing quote and the next ";" belongs to no field.
            while (pos < line.size() && line[pos] != ';')
                ++pos;
        } else {
            const std::size_t end = std::min(line.find(';', pos), line.size());
            raw.assign(line.substr(pos, end - pos));
            pos = end;
        }
        result.Fields[static_cast<std::size_t>(field)] = unescapeField(raw);
        if (pos >= line.size())
            break;
        ++pos; // the ";"
    }
    return result;
}

// The part of a part-list text after its first #8, all of it without one.
std::string_view linesPartOf(std::string_view text)
{
    const std::size_t mark = text.find(OptionsEnd);
    return mark == std::string_view::npos ? text : text.substr(mark + 1);
}

} // namespace

// The order must follow TPartListField: PartListFieldIndex returns the position found here, and
// GetValue uses it directly as an index into Fields.
const std::array<const char *, PartListFieldCount> PartListFieldNames = {"UnUsed!",
                                                                         "Stueck",
                                                                         "Einheit",
                                                                         "Bezeichnung1",
                                                                         "Seriennummer",
                                                                         "Artikelnummer",
                                                                         "Einzelbetrag",
                                                                         "ID_Artikel",
                                                                         "SummeBetrag",
                                                                         "Pos.",
                                                                         "Second",
                                                                         "intern"};

int PartListFieldIndex(std::string_view name)
{
    for (std::size_t i = 0; i < PartListFieldNames.size(); ++i)
        if (name == PartListFieldNames[i])
            return static_cast<int>(i);
    return -1;
}

std::string WritePartListLines(const std::vector<TPartListLine> &lines)
{
    std::string out;
    for (const TPartListLine &line : lines) {
        for (std::size_t i = 0; i < line.Fields.size(); ++i) {
            if (i > 0)
                out += ';';
            // An empty field leaves nothing between its separators. A line without any text
            // becomes eleven ";" and is still read back as a line.
            if (!line.Fields[i].empty())
                out += escapeField(line.Fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<TPartListLine> ReadPartListLines(std::string_view text)
{
    std::vector<TPartListLine> lines;
    if (text.size() >= TextLimit)
        return lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Skipping all line ends at once treats CR LF as one break and passes over blank lines,
        // which give no entry.
        while (pos < text.size() && isLineEnd(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t end = pos;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        lines.push_back(readLine(text.substr(pos, end - pos)));
        pos = end;
    }
    return lines;
}

TGetDataGridDataPartList::TGetDataGridDataPartList() = default;

// Replaces the lines and the base class's m_count together, so the two agree.
void TGetDataGridDataPartList::setLines(std::vector<TPartListLine> lines)
{
    m_lines = std::move(lines);
    m_count = static_cast<int>(m_lines.size());
}

// Both options are switched off first, so a text without #8 or without an option's line leaves
// them off. Only the value "1" counts as on.
void TGetDataGridDataPartList::ReadOptions(const std::string &text)
{
    m_print = false;
    m_addPrices = false;
    const std::size_t mark = text.find(OptionsEnd);
    if (mark == std::string::npos)
        return;
    const std::string_view options(text.data(), mark);
    std::size_t pos = 0;
    while (pos < options.size()) {
        std::size_t end = pos;
        while (end < options.size() && options[end] != '\r' && options[end] != '\n')
            ++end;
        const std::string_view line = options.substr(pos, end - pos);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view name = line.substr(0, eq);
            const bool on = line.substr(eq + 1) == "1";
            if (name == PrintOptionName)
                m_print = on;
            else if (name == AddPricesOptionName)
                m_addPrices = on;
        }
        pos = end + 1;
    }
}

// Currency, gross and tax go back to their defaults here, so a caller that needs other values must
// set them afterwards, as SetTextEx does. From DistributePrice the argument is m_text itself, and
// the assignment then changes nothing.
void TGetDataGridDataPartList::SetText(const std::string &text)
{
    m_text = text;
    m_secondCurrency = false;
    m_gross = true;
    m_taxRate = 0;
    ReadOptions(text);
    setLines(text.size() >= TextLimit ? std::vector<TPartListLine>()
                                      : ReadPartListLines(linesPartOf(text)));
}

std::string TGetDataGridDataPartList::optionsPart() const
{
    std::string out;
    if (m_print)
        out += std::string(PrintOptionName) + "=1\r\n";
    if (m_addPrices)
        out += std::string(AddPricesOptionName) + "=1\r\n";
    // Written even with both options off: fields may contain a #8 of their own, so this one must
    // come first for linesPartOf to cut at the right place.
    out += OptionsEnd;
    return out;
}

void TGetDataGridDataPartList::GetText(std::string &text)
{
    text = optionsPart();
    const std::string lines = m_lines.empty() ? std::string() : WritePartListLines(m_lines);
    m_linesLength = static_cast<int>(lines.size());
    text += lines;
}

void TGetDataGridDataPartList::GetValue(const std::string &name, int index, std::string &text) const
{
    text.clear();
    const int field = PartListFieldIndex(name);
    if (field < 0 || index < 0 || index >= static_cast<int>(m_lines.size()))
        return;
    text = m_lines[static_cast<std::size_t>(index)].Fields[static_cast<std::size_t>(field)];
}

double TGetDataGridDataPartList::number(std::size_t line, TPartListField field) const
{
    return platform::StrToFloatDef(m_lines[line].Fields[field], 0);
}

void TGetDataGridDataPartList::setNumber(std::size_t line, TPartListField field, double value)
{
    m_lines[line].Fields[field] = platform::FloatToStr(value);
}

double TGetDataGridDataPartList::Sum() const
{
    double sum = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        sum += number(i, plStueck) * number(i, plEinzelbetrag);
    return sum;
}

// Scales the parts' amounts in proportion to `total` and turns them back into unit prices.
// Quantities 2 and 1 at prices 10 and 20 have amounts 20 and 20, a sum of 40; for a total of 80
// the amounts become 40 and 40 and the prices 20 and 40. With `reread` the stored text is parsed
// again first, which discards changes made to the lines since SetText.
void TGetDataGridDataPartList::DistributePrice(bool reread, double total)
{
    if (reread)
        SetText(m_text);
    const std::size_t n = m_lines.size();
    if (n == 0)
        return;
    std::vector<double> amounts(n);
    std::vector<double> quantities(n);
    double sum = 0;
    double quantitySum = 0;
    const auto measure = [&] {
        sum = 0;
        quantitySum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            quantities[i] = number(i, plStueck);
            amounts[i] = number(i, plEinzelbetrag) * quantities[i];
            sum += amounts[i];
            quantitySum += quantities[i];
        }
    };
    measure();
    // A total of 0 empties the price texts instead of writing zeros, and leaves the quantities
    // alone.
    if (total == 0) {
        for (TPartListLine &line : m_lines)
            line.Fields[plEinzelbetrag].clear();
        return;
    }
    if (total == sum)
        return;
    const bool noQuantities = quantitySum == 0;
    const bool noAmounts = sum == 0;
    // Quantities that sum up to 0 are all replaced by 1, also when positive and negative ones
    // cancel out.
    if (noQuantities)
        for (TPartListLine &line : m_lines)
            line.Fields[plStueck] = "1";
    // Without amounts there are no proportions to keep, so the parts start from one common price.
    // With quantities 2 and 3 and a total of 100 both get 50, the amounts are 100 and 150, and the
    // scaling below makes them 40 and 60, a price of 20 each.
    if (noAmounts)
        for (std::size_t i = 0; i < n; ++i)
            if (number(i, plStueck) != 0)
                setNumber(i, plEinzelbetrag, total / static_cast<double>(n));
    // The arrays and sums still describe the fields as they were before the changes above.
    if (noQuantities || noAmounts)
        measure();
    // The sum can still be 0 here when prices of opposite sign cancel out; the amounts then stay
    // unscaled instead of being divided by 0.
    if (sum != 0)
        for (double &amount : amounts)
            amount = total * amount / sum;
    // A part without a quantity keeps its price text, since no price could give it an amount.
    for (std::size_t i = 0; i < n; ++i)
        if (quantities[i] != 0)
            setNumber(i, plEinzelbetrag, amounts[i] / quantities[i]);
}

void TGetDataGridDataPartList::SetTextEx(const std::string &text,
                                         bool secondCurrency,
                                         bool gross,
                                         double taxRate,
                                         const QVariant &,
                                         const QVariant &)
{
    SetText(text);
    m_secondCurrency = secondCurrency;
    m_gross = gross;
    m_taxRate = taxRate;
}

void TGetDataGridDataPartList::GetRowKey(int, std::string &text)
{
    text = "d";
}

bool TGetDataGridDataPartList::IsPartList()
{
    return true;
}

void TGetDataGridDataPartList::GetCellText(int col,
                                           int row,
                                           const std::string &fieldName,
                                           std::string &text)
{
    text.clear();
    if (fieldName == "SummeBetrag")
        return;
    const bool current = m_index >= 0 && m_index < static_cast<int>(m_lines.size());
    // The quantity is that of the grid's cell times that of the part in one set: 3 sets with 2 of
    // this part give 6. Without a grid or a current line the result is 0.
    if (fieldName == "Stueck") {
        const double cell = m_grid ? platform::StrToFloatDef(m_grid->GetCellText(col, row), 0) : 0;
        const double perSet = current ? number(static_cast<std::size_t>(m_index), plStueck) : 0;
        text = platform::FloatToStr(cell * perSet);
        return;
    }
    GetValue(fieldName, m_index, text);
}

void TGetDataGridDataPartList::GetLongText(int, std::string &text)
{
    GetValue("Second", m_index, text);
}

int TGetDataGridDataPartList::GetLongTextInfo(int)
{
    return 0;
}

void TGetDataGridDataPartList::Create(widgets::T_StringGrid *grid,
                                      const std::string &text,
                                      bool secondCurrency,
                                      bool gross,
                                      double taxRate,
                                      const QVariant &extra1,
                                      const QVariant &extra2)
{
    setLines({});
    m_print = false;
    m_addPrices = false;
    TGetDataGridData::Create(grid, text, secondCurrency, gross, taxRate, extra1, extra2);
    SetTextEx(text, secondCurrency, gross, taxRate, extra1, extra2);
}

// Leaves an empty list when the grid is no TDataGrid, when the "intern" cell holds no lines, or
// when the print option is off. A missing column reads as an empty cell.
void TGetDataGridDataPartList::CreateForRow(widgets::T_StringGrid *grid,
                                            int row,
                                            bool secondCurrency,
                                            bool gross)
{
    m_grid = grid;
    m_index = -1;
    setLines({});
    m_print = false;
    m_addPrices = false;
    auto *dataGrid = dynamic_cast<widgets::TDataGrid *>(grid);
    if (!dataGrid)
        return;
    const auto cell = [&](const char *field) {
        const int col = dataGrid->IndexOfField(field);
        return col < 0 ? std::string() : dataGrid->GetCellText(col, row);
    };
    SetText(cell("intern"));
    if (!m_lines.empty() && (secondCurrency || !gross)) {
        const double tax = platform::StrToFloatDef(cell("Steuer"), 0);
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            double price = number(i, plEinzelbetrag);
            if (secondCurrency)
                price = core::ToSecondCurrency(price);
            if (!gross)
                price = core::AddPercent(false, price, tax);
            setNumber(i, plEinzelbetrag, price);
        }
    }
    // Must not reread, since that would bring back the prices from before the conversion above. A
    // missing or unreadable "Einzelbetrag" counts as 0 and thereby empties the unit prices.
    DistributePrice(false, platform::StrToFloatDef(cell("Einzelbetrag"), 0));
    // Clearing the prices has to follow the distribution, which would otherwise find no amounts
    // and fill in new prices.
    if (!m_print)
        setLines({});
    else if (!m_addPrices)
        for (TPartListLine &line : m_lines)
            line.Fields[plEinzelbetrag].clear();
}

// Puts the current options in front of the lines of the given text, which are copied without being
// parsed. Options the text brings itself are cut off.
void TGetDataGridDataPartList::GetExtraText(const std::string &text, std::string &result)
{
    result = optionsPart();
    result += linesPartOf(text);
}

} // namespace shipping
