/*
 * Reads the info lines of an end text from a component stream or from comma-separated lines and
 * keeps them sorted by ORG_ID. LoadFromStream picks the form by the signature, builds full lines
 * and sorts them; a refused component stream leaves the list empty. LinkedIds takes the same
 * choice but collects only the ids, through a scan sink or straight from the bytes. Both routes
 * must accept and order the same input, so a change to one reader needs the matching change in the
 * other.
 */
#include "records/AddInfoLines.h"

#include "core/CsvReader.h"
#include "core/TextEscapes.h"
#include "core/TextUtils.h"
#include "platform/tables/ComponentStream.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/Logging.h"
#include "records/TrimText.h"

#include <algorithm>

namespace records {

namespace {

using platform::ComponentItem;
using platform::ComponentProperty;
using platform::Cp1252;

// Unreadable text and values beyond 32 bits both give 0. The text is not trimmed here; the callers
// do that.
int intOrZero(std::string_view text)
{
    const auto v = platform::TryStrToInt(text);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : 0;
}

// A field of a line of the comma-separated form, as the lines take it.
std::string csvField(const core::TCSVReader &reader, int index)
{
    return TrimText(core::UnescapeControlChars(reader.GetField(index)));
}

// Unlike intOrZero, a value out of range is refused, and that rejects the whole component stream:
// 3000000000 as an ORG_ID leaves no lines at all.
std::optional<int> int32Of(const platform::ComponentValue &value)
{
    const auto v = value.toInteger();
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

// One item of the component form; false for a property the line class does not have.
bool readLine(const ComponentItem &item, TAddInfoLine &line)
{
    for (const ComponentProperty &p : item.properties) {
        if (Cp1252::sameText(p.name, "ORG_ID")) {
            const auto v = int32Of(p.value);
            if (!v)
                return false;
            line.ORG_ID = *v;
        } else if (Cp1252::sameText(p.name, "Forcedelete")) {
            const auto v = p.value.toBoolean();
            if (!v)
                return false;
            line.Forcedelete = *v;
        } else if (p.name.size() == 2 && p.name[0] == '_' && p.name[1] >= '1' && p.name[1] <= '8') {
            const auto v = p.value.toText();
            if (!v)
                return false;
            // The digit is the index plus one: "_3" fills Texts[2].
            line.Texts[static_cast<std::size_t>(p.name[1] - '1')] = *v;
        } else {
            return false;
        }
    }
    return true;
}

// The ids of the component form, taken while the stream is scanned: it accepts exactly what
// loadComponent and readLine accept, or the form gives no lines.
class LinkedIdScan final : public platform::ComponentScanSink
{
public:
    std::vector<int> ids;
    // Once false it stays false, since each check combines its result with the old value; the ids
    // gathered so far are then dropped by LinkedIds.
    bool accepted = true;

    // Nothing is decided here, because the checks need the value too, such as the range of an
    // integer.
    void property(std::string_view, platform::ComponentValueType) override {}
    void propertyValue(std::string_view name, const platform::ComponentScanValue &value) override
    {
        if (Cp1252::sameText(name, "Info1"))
            accepted = accepted && platform::isTextType(value.type);
        else if (Cp1252::sameText(name, "Info2"))
            accepted = accepted && value.isInt32();
        else if (!Cp1252::sameText(name, "AddInfoLines")
                 || value.type != platform::ComponentValueType::Collection)
            accepted = false;
    }
    // An item without ORG_ID keeps this 0, the same value a new TAddInfoLine has.
    void itemStart() override { ids.push_back(0); }
    void itemProperty(std::string_view name, const platform::ComponentScanValue &value) override
    {
        using VT = platform::ComponentValueType;
        if (Cp1252::sameText(name, "ORG_ID")) {
            accepted = accepted && value.isInt32();
            // Overwrites the entry of the current item, so a repeated ORG_ID counts with its last
            // value, as in readLine.
            if (accepted)
                ids.back() = static_cast<int>(value.integer);
        } else if (Cp1252::sameText(name, "Forcedelete")) {
            accepted = accepted && (value.type == VT::True || value.type == VT::False);
        } else {
            accepted = accepted && name.size() == 2 && name[0] == '_' && name[1] >= '1'
                       && name[1] <= '8' && platform::isTextType(value.type);
        }
    }
};

} // namespace

void TAddInfoLines::Clear()
{
    // Changed is not touched; LoadFromStream resets it separately.
    m_items.clear();
    Info1.clear();
    Info2 = 0;
}

void TAddInfoLines::Assign(const TAddInfoLines &source)
{
    if (&source == this)
        return;
    m_items = source.m_items;
    Changed = source.Changed;
    Info1 = source.Info1;
    Info2 = source.Info2;
}

TAddInfoLine &TAddInfoLines::Add()
{
    // The reference holds only until the next line is added, since the vector may move its
    // elements.
    return m_items.emplace_back();
}

void TAddInfoLines::Sort()
{
    // Most end texts hold one line or lines in order: no sorting buffer for them.
    const auto byId
        = [](const TAddInfoLine &a, const TAddInfoLine &b) { return a.ORG_ID < b.ORG_ID; };
    if (std::is_sorted(m_items.begin(), m_items.end(), byId))
        return;
    // Stable, so lines with the same ORG_ID keep their stored order.
    std::stable_sort(m_items.begin(), m_items.end(), byId);
}

void TAddInfoLines::LoadFromStream(std::string_view stream)
{
    Clear();
    Changed = false;
    if (stream.size() >= 5 && platform::ComponentStream::hasSignature(stream)) {
        // loadComponent may already have set Info1 or added lines before it fails; this removes
        // such a partial result.
        if (!loadComponent(stream))
            Clear();
    } else {
        loadCsv(stream);
    }
    Sort();
}

// Fills the members as it goes and stops with false at the first property or value that does not
// fit, so the caller has to clear on failure.
bool TAddInfoLines::loadComponent(std::string_view stream)
{
    try {
        const platform::Component c = platform::ComponentStream::read(stream);
        for (const ComponentProperty &p : c.properties) {
            if (Cp1252::sameText(p.name, "Info1")) {
                const auto v = p.value.toText();
                if (!v)
                    return false;
                Info1 = *v;
            } else if (Cp1252::sameText(p.name, "Info2")) {
                const auto v = int32Of(p.value);
                if (!v)
                    return false;
                Info2 = *v;
            } else if (Cp1252::sameText(p.name, "AddInfoLines")
                       && p.value.type() == platform::ComponentValueType::Collection) {
                for (const ComponentItem &item : p.value.items()) {
                    TAddInfoLine line;
                    if (!readLine(item, line))
                        return false;
                    m_items.push_back(std::move(line));
                }
            } else {
                return false;
            }
        }
        return true;
    } catch (const platform::ComponentStreamError &e) {
        qCWarning(lcRecords) << "The component stream of the info lines is damaged:"
                             << platform::exceptionText(e);
        return false;
    }
}

std::vector<int> TAddInfoLines::LinkedIds(std::string_view stream)
{
    std::vector<int> ids;
    if (stream.size() >= 5 && platform::ComponentStream::hasSignature(stream)) {
        // Scanned, not built: read for every invoice of a search.
        LinkedIdScan scan;
        try {
            platform::ComponentStream::scan(stream, scan);
        } catch (const platform::ComponentStreamError &e) {
            qCWarning(lcRecords) << "The component stream of the info lines is damaged:"
                                 << platform::exceptionText(e);
            // Still empty at this point: ids found before the damage stay in the scan object, just
            // as LoadFromStream keeps no lines of a damaged stream.
            return ids;
        }
        if (scan.accepted)
            ids = std::move(scan.ids);
    } else if (stream.find_first_of("\"%") == std::string_view::npos) {
        // Read for every invoice of a search: without quotes or escapes (as the program
        // writes end texts) the first two fields are read straight from the bytes, split as
        // the comma-separated reader splits them.
        const auto field = [](std::string_view line, std::size_t index) {
            // Drops one field per round. For index 1, "Cap, 7,x" becomes " 7,x", and the trimmed
            // field is "7"; a line with too few commas gives an empty field and so the id 0.
            for (; index > 0; --index) {
                const std::size_t comma = line.find(',');
                if (comma == std::string_view::npos)
                    return std::string_view();
                line.remove_prefix(comma + 1);
            }
            return core::TrimView(line.substr(0, line.find(',')));
        };
        // A line ends at a carriage return, and the next begins two bytes behind it.
        for (std::size_t start = 0; start < stream.size();) {
            // Without a further carriage return the line runs to the end of the stream, and start
            // then lies past it, which ends the loop. In "Cap,7\r\nInfo2,3" the first line ends at
            // 5 and gives 7; the next starts at 7 and is skipped.
            const std::size_t end = std::min(stream.find('\r', start), stream.size());
            const std::string_view line = stream.substr(start, end - start);
            const std::string_view first = field(line, 0);
            if (first != "Info1" && first != "Info2")
                ids.push_back(intOrZero(field(line, 1)));
            start = end + 2;
        }
    } else {
        // As loadCsv reads the first two fields.
        core::TCSVReader reader(stream, ',');
        for (reader.First(); !reader.Eof(); reader.Next()) {
            const std::string first = csvField(reader, 0);
            // The names are compared with regard to case, as in loadCsv, whereas the component
            // form ignores case.
            if (first != "Info1" && first != "Info2")
                ids.push_back(intOrZero(csvField(reader, 1)));
        }
    }
    // Equal ids are alike, so an unstable sort gives what Sort gives; most end texts are in
    // order already.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    return ids;
}

void TAddInfoLines::loadCsv(std::string_view stream)
{
    core::TCSVReader reader(stream, ',');
    auto field = [&reader](int index) { return csvField(reader, index); };
    for (reader.First(); !reader.Eof(); reader.Next()) {
        const std::string first = field(0);
        if (first == "Info1") {
            Info1 = field(1);
        } else if (first == "Info2") {
            Info2 = intOrZero(field(1));
        } else {
            // A line that is neither Info1 nor Info2 is data, whatever its first field says. Its
            // fields are the caption, the id, eight texts at 2 to 9 and the flag at 10.
            TAddInfoLine &line = Add();
            line.Caption = first;
            line.ORG_ID = intOrZero(field(1));
            for (int i = 0; i < 8; ++i)
                line.Texts[static_cast<std::size_t>(i)] = field(2 + i);
            line.Forcedelete = field(10) == "1";
        }
    }
}

} // namespace records
