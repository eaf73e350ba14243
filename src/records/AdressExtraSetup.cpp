/*
 * Turns two stored texts into the list of extra address columns and answers questions about it.
 * LoadFromSetup empties the object, takes the flag, lines and mode from one text, then hands the
 * memo to one of two readers. Both readers and the default columns go through addColumn, which
 * keeps the value summary in step with the list. A single static instance is handed out, so a
 * reload changes what every holder of that reference sees.
 */
#include "records/AdressExtraSetup.h"

#include "core/CsvReader.h"
#include "core/TextEscapes.h"
#include "core/TextUtils.h"
#include "platform/text/FormatSettings.h"
#include "records/Logging.h"
#include "records/TrimText.h"

#include <algorithm>

namespace records {

namespace {

constexpr int kDefaultWidth = 50;
constexpr int kMaxWidth = 400;

// The range is checked before the cast, so a number too large for int counts as no number instead
// of being cut to a wrong one.
std::optional<int> int32Of(std::string_view text)
{
    const auto v = platform::TryStrToInt(TrimText(text));
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

void TAdressExtraSetup::Clear()
{
    m_columns.clear();
    m_hasValues = false;
    m_maxValueLines = 0;
    Flag = false;
    Lines.clear();
    Mode = 0;
}

// The line count is read before the column is moved into the list, because the move takes its
// Values pointer along.
void TAdressExtraSetup::addColumn(TColProp column)
{
    const int lines = static_cast<int>(column.Values->size());
    if (lines > 0)
        m_hasValues = true;
    m_maxValueLines = std::max(m_maxValueLines, lines);
    m_columns.push_back(std::move(column));
}

void TAdressExtraSetup::LoadFromSetup(std::string_view memo, std::string_view text)
{
    Clear();
    try {
        const std::vector<std::string> parts = core::SplitText("<br>", text, 3, 3);
        if (!parts.empty()) {
            Flag = parts[0] == "1";
            Lines = core::TextToLines(parts[1]);
            const auto mode = int32Of(parts[2]);
            // A mode outside 0 to 2 falls back to 0: "2" stays 2, while "3" or "x" gives 0.
            Mode = mode && *mode >= 0 && *mode <= 2 ? *mode : 0;
        }
        const std::vector<std::string> memoLines = core::TextToLines(memo);
        if (text.empty() && !memoLines.empty())
            readCaptionLines(memoLines);
        else
            readColumns(memo);
    } catch (const std::exception &e) {
        // What was read stays; the defaults below fill an empty set-up.
        qCWarning(lcRecords) << "Reading the extra address columns set-up failed:"
                             << platform::exceptionText(e);
    }
    AddDefaultColumns();
}

void TAdressExtraSetup::readColumns(std::string_view memo)
{
    core::TCSVReader reader(memo, ',');
    int accepted = 0;
    for (reader.First(); !reader.Eof(); reader.Next()) {
        if (reader.FieldCount() <= 3)
            continue;
        TColProp c;
        c.Caption = core::UnescapeControlChars(reader.GetField(0));
        // A width that is no number becomes 50 and one above 400 is cut, so "abc" gives 50 and
        // "900" gives 400.
        c.Width = std::min(
            int32Of(core::UnescapeControlChars(reader.GetField(1))).value_or(kDefaultWidth),
            kMaxWidth);
        c.Bold = core::UnescapeControlChars(reader.GetField(2)) == "1";
        *c.Values = core::TextToLines(core::UnescapeControlChars(reader.GetField(3)));
        const auto index = int32Of(reader.GetField(4));
        // The fallback counts accepted records only. If the second of three records is too short,
        // the third gets field index 1, not 2.
        c.FieldIndex = !index || *index == -1 ? accepted : *index;
        addColumn(std::move(c));
        ++accepted;
    }
}

void TAdressExtraSetup::readCaptionLines(const std::vector<std::string> &lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TColProp c;
        if (i > 0) {
            c.Caption = lines[i];
            c.Width = 100;
        }
        c.Bold = i == 1;
        c.FieldIndex = static_cast<int>(i);
        addColumn(std::move(c));
    }
}

void TAdressExtraSetup::AddDefaultColumns()
{
    if (!m_columns.empty())
        return;
    struct Default
    {
        const char *caption;
        int width;
        bool bold;
    };
    static constexpr Default defaults[] = {{"", 0, false},
                                           {"Name", 100, true},
                                           {"Telefon", 60, false},
                                           {"Fax", 60, false},
                                           {"Email", 60, false}};
    int index = 0;
    for (const Default &d : defaults) {
        TColProp c;
        c.Caption = d.caption;
        c.Width = d.width;
        c.Bold = d.bold;
        c.FieldIndex = index++;
        addColumn(std::move(c));
    }
}

// On false, prop keeps what it held before.
bool TAdressExtraSetup::GetColProp(int index, TColProp &prop) const
{
    if (index < 0 || index >= Count())
        return false;
    prop = m_columns[static_cast<std::size_t>(index)];
    return true;
}

std::string TAdressExtraSetup::GetValue(int index, int row) const
{
    // Row 0 is refused although the list has such a line, so a column with three lines answers
    // rows 1 and 2 only.
    if (index < 0 || index >= Count() || row <= 0)
        return {};
    const auto &values = *m_columns[static_cast<std::size_t>(index)].Values;
    if (row >= static_cast<int>(values.size()))
        return {};
    return values[static_cast<std::size_t>(row)];
}

TAdressExtraSetup &AdressExtraSetup()
{
    static TAdressExtraSetup setup;
    return setup;
}

} // namespace records
