/*
 * Moves an HTML text with its options, and the list of automatic actions, between storage and
 * memory. THTML treats the text and the options as two separate targets, each a settings record or
 * a field of the current record, and both directions share the six-line format of LoadOptions and
 * OptionLines. TAutoActionItems rebuilds its list from a component stream through readItem and
 * takes it over only as a whole. Standard exceptions while a table is loaded or saved, and stream
 * errors, are logged and not passed on.
 */
#include "records/Html.h"

#include "core/SetupReaders.h"
#include "core/TextUtils.h"
#include "platform/tables/ComponentStream.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/Logging.h"

#include <array>
#include <optional>

namespace records {

namespace {

using platform::ComponentProperty;
using platform::ComponentValue;
using platform::Cp1252;

// The position found here is cast to TAutoActionMode, so the order must follow that enum:
// "aa_manual" at position 1 becomes aa_manual. The mail type names below depend on
// TAutoActionMailType in the same way.
constexpr std::array<const char *, 3> kModeNames = {"aa_none", "aa_manual", "aa_auto"};
constexpr std::array<const char *, 3> kMailTypeNames = {"aa_html", "aa_pdf", "aa_text"};

double scaleOf(const std::string &line)
{
    const double v = platform::TryStrToFloat(line).value_or(0.0);
    return v == 0.0 ? 1.0 : v;
}

// Accepts a value stored as an identifier or as an ordinal number. An identifier that matches none
// of the names fails at once and is not tried as a number.
template<std::size_t N>
std::optional<int> enumValue(const ComponentValue &value, const std::array<const char *, N> &names)
{
    const auto ident = value.toIdentifier();
    if (ident) {
        for (std::size_t i = 0; i < N; ++i)
            if (Cp1252::sameText(*ident, names[i]))
                return static_cast<int>(i);
        return std::nullopt;
    }
    const auto number = value.toInteger();
    // The range is checked before the cast to int, so a large number cannot be cut down to a valid
    // position. With three names 0 to 2 pass and 3 gives no value.
    if (number && *number >= 0 && *number < static_cast<std::int64_t>(N))
        return static_cast<int>(*number);
    return std::nullopt;
}

// The target changes only on success, so a refused value leaves the mode as it was.
bool readMode(const ComponentValue &value, TAutoActionMode &mode)
{
    const auto v = enumValue(value, kModeNames);
    if (v)
        mode = static_cast<TAutoActionMode>(*v);
    return v.has_value();
}

bool readBool(const ComponentValue &value, bool &flag)
{
    const auto v = value.toBoolean();
    if (v)
        flag = *v;
    return v.has_value();
}

// One item; false for a property the item class does not have or a value of the wrong kind.
bool readItem(const platform::ComponentItem &source, TAutoActionItem &item)
{
    // Properties that the stream does not carry keep the defaults of TAutoActionItem, and one that
    // occurs twice takes the later value.
    for (const ComponentProperty &p : source.properties) {
        const std::string &n = p.name;
        bool ok;
        if (Cp1252::sameText(n, "PDFFileAfterClose"))
            ok = readMode(p.value, item.PDFFileAfterClose);
        else if (Cp1252::sameText(n, "PDFFileAfterSave"))
            ok = readMode(p.value, item.PDFFileAfterSave);
        else if (Cp1252::sameText(n, "WVLAfterSave"))
            ok = readMode(p.value, item.WVLAfterSave);
        else if (Cp1252::sameText(n, "WVLAfterClose"))
            ok = readMode(p.value, item.WVLAfterClose);
        else if (Cp1252::sameText(n, "PrintAfterSendClose"))
            ok = readMode(p.value, item.PrintAfterSendClose);
        else if (Cp1252::sameText(n, "SendAfterPrintClose"))
            ok = readBool(p.value, item.SendAfterPrintClose);
        else if (Cp1252::sameText(n, "DefaultMailType")) {
            const auto v = enumValue(p.value, kMailTypeNames);
            ok = v.has_value();
            if (ok)
                item.DefaultMailType = static_cast<TAutoActionMailType>(*v);
        } else if (Cp1252::sameText(n, "BCC")) {
            const auto v = p.value.toText();
            ok = v.has_value();
            if (ok)
                item.BCC = *v;
        } else if (Cp1252::sameText(n, "SLayout"))
            ok = readBool(p.value, item.SLayout);
        else if (Cp1252::sameText(n, "NextDocByClose"))
            ok = readBool(p.value, item.NextDocByClose);
        else
            ok = false;
        // The item may be partly filled at this point; the caller must drop it when the result is
        // false.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// LoadOptions never leaves a scale at 0, so scales of 0 after LoadFromTable show that no option
// lines were taken over.
void THTML::ResetOptions()
{
    Scale1 = 0;
    Scale2 = 0;
    Flag1 = Flag2 = Flag3 = false;
    Mode = 0;
}

void THTML::LoadOptions(const std::vector<std::string> &source)
{
    // The copy can be padded without touching the caller's list. After that the indexes 0 to 5
    // exist even for an empty list, and lines beyond the sixth are ignored.
    std::vector<std::string> lines = source;
    if (lines.size() < 6)
        lines.resize(6);
    Scale1 = scaleOf(lines[0]);
    Scale2 = scaleOf(lines[1]);
    Flag1 = lines[2] == "1";
    Flag2 = lines[3] == "1";
    Flag3 = lines[4] == "1";
    const auto mode = platform::TryStrToInt(lines[5]);
    // A number outside the int range, such as 3000000000, gives 2 just like text that is no
    // number; negative numbers within the range are kept.
    Mode = mode && *mode >= INT32_MIN && *mode <= INT32_MAX ? static_cast<int>(*mode) : 2;
}

std::vector<std::string> THTML::OptionLines() const
{
    auto flag = [](bool f) { return std::string(f ? "1" : "0"); };
    // The order must match the indexes in LoadOptions: scales at 0 and 1, flags at 2 to 4, mode at
    // 5. A scale of 0 does not survive the round trip, as it is read back as 1.0.
    return {platform::FloatToStr(Scale1),
            platform::FloatToStr(Scale2),
            flag(Flag1),
            flag(Flag2),
            flag(Flag3),
            platform::IntToStr(Mode)};
}

void THTML::LoadFromTable(platform::DataSet &table, int textIdent, int partsIdent)
{
    // Text and options have a try block each, so a failure with the text does not keep the options
    // from being read. A negative number skips its part.
    try {
        if (textIdent > 0) {
            // The search also moves the table to the record found, which the field access below
            // relies on. When nothing is found, Text keeps its old content.
            if (core::FindSetupRecord(table, textIdent))
                Text = table.fieldByName("memoItem").asBytes();
        } else if (textIdent == 0) {
            if (platform::DataSetField *f = table.findField("HTML_TextPart"))
                Text = f->asBytes();
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Loading the HTML text of setting" << textIdent
                             << "failed:" << platform::exceptionText(e);
    }
    // Resetting before the read means that a negative number, a missing record or an exception
    // leaves the reset state and not the options of an earlier load.
    ResetOptions();
    try {
        std::vector<std::string> lines;
        if (partsIdent == 0) {
            if (platform::DataSetField *f = table.findField("HTML_OtherPart"))
                lines = core::TextToLines(f->asBytes());
            // This runs even when the field is missing: the empty list then gives scales of 1.0,
            // flags off and mode 2, unlike a missing settings record, which leaves the reset
            // values.
            LoadOptions(lines);
        } else if (partsIdent > 0 && core::ReadSetupLines(table, partsIdent, lines, true)) {
            LoadOptions(lines);
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Loading the HTML options of setting" << partsIdent
                             << "failed:" << platform::exceptionText(e);
    }
}

void THTML::SaveToTable(platform::DataSet &table, int textIdent, int partsIdent) const
{
    // Finds the settings record or appends it; the caller's record stays as it is otherwise.
    auto editRecord = [&table](int ident) {
        if (core::FindSetupRecord(table, ident))
            table.edit();
        else
            table.append();
    };
    // Text and options share one try block, so an exception while the text is saved skips the
    // options as well.
    try {
        if (textIdent > 0) {
            editRecord(textIdent);
            table.fieldByName("memoItem").setAsBytes(Text);
            // An appended record gets its number only here; without it a later load could not find
            // the record.
            table.fieldByName("Ident").setAsInteger(textIdent);
            table.post();
        } else if (platform::DataSetField *f = table.findField("HTML_TextPart")) {
            // This branch also takes negative numbers. It neither starts an edit nor posts, so
            // both are left to the caller.
            f->setAsBytes(Text);
        }
        if (partsIdent > 0) {
            editRecord(partsIdent);
            table.fieldByName("memoItem").setAsBytes(core::LinesToText(OptionLines()));
            table.fieldByName("Ident").setAsInteger(partsIdent);
            table.post();
        } else if (platform::DataSetField *f = table.findField("HTML_OtherPart")) {
            f->setAsBytes(core::LinesToText(OptionLines()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Saving the HTML text and options to settings" << textIdent << "and"
                             << partsIdent
                             << "failed, the changes are lost:" << platform::exceptionText(e);
        // A record still being edited or inserted is given up, so that the table does not stay in
        // that state with half-written fields. The check avoids a cancel when nothing is open.
        if (table.state() == platform::DataSetState::Edit
            || table.state() == platform::DataSetState::Insert)
            table.cancel();
    }
}

std::string AutoActionModeCaption(TAutoActionMode mode)
{
    // Indexed by the enum value without a range check, so the order must follow TAutoActionMode
    // and the mode must be one of its three values.
    static constexpr std::array<const char *, 3> captions = {"Nein", "Vorschlag", "Auto"};
    return captions[static_cast<std::size_t>(mode)];
}

std::string AutoActionMailTypeCaption(TAutoActionMailType type)
{
    static constexpr std::array<const char *, 3> captions = {"HTML", "PDF", "TEXT"};
    return captions[static_cast<std::size_t>(type)];
}

std::string AutoActionMailTypeExtension(TAutoActionMailType type)
{
    static constexpr std::array<const char *, 3> extensions = {"html", "pdf", "txt"};
    return extensions[static_cast<std::size_t>(type)];
}

// The reference holds only until the next Add, Clear or LoadFromStream, because the vector may
// move or drop its items.
TAutoActionItem &TAutoActionItems::Add()
{
    return m_items.emplace_back();
}

void TAutoActionItems::LoadFromStream(std::string_view stream)
{
    m_items.clear();
    if (stream.empty())
        return;
    try {
        const platform::Component c = platform::ComponentStream::read(stream);
        std::vector<TAutoActionItem> read;
        for (const ComponentProperty &p : c.properties) {
            // Any other property, or a value that is no collection, refuses the whole stream and
            // leaves the list empty without a log entry.
            if (!Cp1252::sameText(p.name, "AutoActionItems")
                || p.value.type() != platform::ComponentValueType::Collection)
                return;
            for (const platform::ComponentItem &source : p.value.items()) {
                TAutoActionItem item;
                if (!readItem(source, item))
                    return;
                read.push_back(std::move(item));
            }
        }
        // Reached only when each item was read, so the list never holds just the first part of a
        // stream. Item positions matter because they stand for document types.
        m_items = std::move(read);
    } catch (const platform::ComponentStreamError &e) {
        qCWarning(lcRecords) << "The component stream of the automatic actions is damaged:"
                             << platform::exceptionText(e);
        m_items.clear();
    }
}

} // namespace records
