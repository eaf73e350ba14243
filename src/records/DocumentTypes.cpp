/*
 * Holds the fixed tables and the shared state behind the document types, and works out the texts
 * shown for them. Type numbers run from 1 to 13 and are turned into array positions by subtracting
 * one, in the name table as in the pattern registry. The user field order and the registry are
 * static objects made on first use and handed out by reference, so a change made through one
 * reference is seen by all. The readers of stored data answer with empty texts or a default value
 * when the data is too short or can't be read.
 */
#include "records/DocumentTypes.h"

#include "core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/AddInfoLines.h"
#include "records/AdressExInfo.h"
#include "records/Logging.h"
#include "records/TrimText.h"

namespace records {

namespace {

// The position is the type number less one, so type 5 is "GUTSCHRIFT" at position 4. A new name
// also needs the limit in DocumentTypeName and the loop in DocumentTypeRegistry raised.
constexpr std::array<const char *, 13> kTypeNames = {"RECHNUNG",
                                                     "ANGEBOT",
                                                     "BESTELLUNG",
                                                     "BRIEF",
                                                     "GUTSCHRIFT",
                                                     "LIEFERSCHEIN",
                                                     "AUFTRAGSBEST\xC4TIGUNG",
                                                     "FREIER TYP1",
                                                     "FREIER TYP2",
                                                     "FREIER TYP3",
                                                     "FREIER TYP4",
                                                     "FREIER TYP5",
                                                     "MULTI"};

constexpr std::array<const char *, 6> kCountryImages = {"DE", "D", "AT", "LI", "LU", "CH"};

constexpr std::array<const char *, 20> kOrderMacros
    = {"[Auftrag-Nummer]",         "[Auftrag-Typ]",       "[Auftrag-Datum]",  "[Auftrag-Intern]",
       "[Auftrag-Status]",         "[Auftrag-Info1]",     "[Auftrag-Info2]",  "[Auftrag-Info3]",
       "[Auftrag-Info4]",          "[Auftrag-Info5]",     "[Auftrag-Info6]",  "[Auftrag-Info7]",
       "[Auftrag-Info8]",          "[Auftrag-Info9]",     "[Auftrag-Info10]", "[Auftrag-Referenz]",
       "[Auftrag-Referenz-Datum]", "[Auftrag-Kopftext2]", "[Auftrag-Netto]",  "[Auftrag-Brutto]"};

constexpr std::array<const char *, 3> kProvisionBases
    = {"% vom Verkaufspreis/Netto", "Fester Wert", "% vom Gewinn"};

constexpr std::array<const char *, 4> kActionNames
    = {"l\xF6schen", "als erledigt markieren", "nachfragen", "ignorieren"};

constexpr std::array<const char *, 5> kPartKeyFields = {"ARTN", "BSTN", "EAN", "MATCH0", "BZK"};

// Types 1 and 5 and those above 13 are the money documents with paid/unpaid statuses.
bool isPaymentType(int type)
{
    return type == 1 || type == 5 || type > 13;
}

} // namespace

std::string DocumentTypeName(int documentType)
{
    if (documentType < 1 || documentType > 13)
        return {};
    return kTypeNames[static_cast<std::size_t>(documentType - 1)];
}

std::span<const char *const> OrderTypeNames()
{
    return kTypeNames;
}

std::string StatusText(int documentType, int status, std::string_view text)
{
    const bool payment = isPaymentType(documentType);
    std::string result;
    // The number gives a first answer, which the checks further down may replace by a special
    // text. The stored text is used directly only for numbers outside 0 to 7.
    switch (status) {
    case 0:
        result = "Unfertig";
        break;
    case 1:
        result = payment ? "Abgeschlossen" : "Gedruckt";
        break;
    case 2:
        result = payment ? "Unbezahlt" : "Fertig";
        break;
    case 3:
        result = "-";
        break;
    case 4:
        result = payment ? "Bezahlt" : "Gedruckt";
        break;
    case 5:
        result = "Duplikat";
        break;
    case 6:
        result = "Storniert";
        break;
    case 7:
        result = "Stornovermerk";
        break;
    default:
        result = std::string(text);
        break;
    }

    using platform::Cp1252;
    if (!payment) {
        // The stored text wins here because it says more than the plain word: "[A]unfertig" with
        // status 0 is shown whole. The search is case-sensitive.
        if ((status == 0 || status == 3) && text.find("]unfertig") != std::string_view::npos)
            return std::string(text);
        // This check and the next ignore the status number, so they override even "Storniert".
        // Case is ignored, umlauts included, and the result always has the fixed spelling.
        if (Cp1252::upper(text) == Cp1252::upper("geh\xF6rt zu SR"))
            return "geh\xF6rt zu SR";
        if (Cp1252::upper(text) == Cp1252::upper("SR gel\xF6scht!"))
            return "SR gel\xF6scht!";
        return result;
    }
    if (status == 2 || status == 4) {
        // Tested before the stored text, so a paid credit note shows "Ausgezahlt" whatever was
        // stored with it.
        if (documentType == 5 && status == 4)
            return "Ausgezahlt";
        if (Cp1252::upper(text) == "ZAHLUNG STORNIERT")
            return "Zahlung storniert";
    } else if (status == 6) {
        // A cancellation text of its own ends with its only "]" (an empty text counts too).
        const auto bracket = text.find(']');
        // For "[A]" the position is 3, equal to the length, and the text is returned. For "[A]x"
        // it is 3 against 4, and without a bracket it is 0, so both show "Storniert".
        const std::size_t pos = bracket == std::string_view::npos ? 0 : bracket + 1;
        if (pos == text.size())
            return std::string(text);
    }
    return result;
}

std::string StripLeadingLabel(std::string_view text, std::string_view label)
{
    // Only one label is removed, and its case must match: "A - A - B" with label "A" gives "A -
    // B".
    const std::string prefix = std::string(label) + " - ";
    if (text.substr(0, prefix.size()) == prefix)
        return std::string(text.substr(prefix.size()));
    return std::string(text);
}

void ReadGzsLines(platform::DataSet &dataSet, std::string &line14, std::string &line15)
{
    line14.clear();
    line15.clear();
    try {
        const std::vector<std::string> lines
            = core::TextToLines(dataSet.fieldByName("GZS").asString());
        // Sixteen lines are needed because the last one read has index 15.
        if (lines.size() < 16)
            return;
        line14 = lines[14];
        line15 = lines[15];
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Reading lines 14 and 15 of field GZS failed:"
                             << platform::exceptionText(e);
        // Cleared again because a failure while copying the second line would leave the first one
        // filled, and callers expect both or neither.
        line14.clear();
        line15.clear();
    }
}

std::string TInfoFields::GetField(int index) const
{
    if (index < 0 || index > 9)
        return {};
    return m_fields[static_cast<std::size_t>(index)];
}

void TInfoFields::SetField(int index, std::string text)
{
    if (index >= 0 && index <= 9)
        m_fields[static_cast<std::size_t>(index)] = std::move(text);
}

std::array<std::string, 10> TInfoFields::GetDefaultNames()
{
    std::array<std::string, 10> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "INFO" + std::to_string(i + 1);
    return names;
}

std::array<std::string, 10> GetDefaultInfoFieldNames()
{
    return TInfoFields::GetDefaultNames();
}

namespace {

void resetOrder(TUserFieldsOrder &o)
{
    // Each member is set, so this works on a new record as well as on one in use, with nothing
    // left over from before.
    o.Names = GetDefaultInfoFieldNames();
    o.Captions.fill(std::string());
    for (std::size_t i = 0; i < 10; ++i)
        o.Visible[i] = i < 5 ? 1 : 0;
    o.Direct.fill(0);
    o.Positions.fill({0, 0});
    for (auto &row : o.Flags)
        row.fill(1);
    o.Values.fill(-1);
}

} // namespace

TUserFieldsOrder &UserFieldsOrder()
{
    // The record starts in its reset state, as the suite resets it once at start.
    static TUserFieldsOrder order = [] {
        // Built through resetOrder and not ResetUserFieldsOrder, which would call back into this
        // function while its static object is still being made.
        TUserFieldsOrder o;
        resetOrder(o);
        return o;
    }();
    return order;
}

void ResetUserFieldsOrder()
{
    resetOrder(UserFieldsOrder());
}

TMPattern::TMPattern(int id, std::string name)
    : ID(id)
    , Name(std::move(name))
    , AdressExInfo(std::make_unique<TAdressExInfo>())
    , InfoLines(std::make_unique<TAddInfoLines>())

{}

// Defined here because the header only declares the two pointed-to classes, and unique_ptr needs
// their full definitions to delete them.
TMPattern::~TMPattern() = default;

// Copies the contents of the owned objects, not the pointers, so both patterns stay independent.
// The ID is copied too: assigning to a registry entry can leave it with an ID that no longer fits
// its position. The number held in InfoFields is not copied, only its texts.
void TMPattern::Assign(const TMPattern &s)
{
    if (&s == this)
        return;
    ID = s.ID;
    Name = s.Name;
    Caption = s.Caption;
    Kind = s.Kind;
    AdressExInfo->Assign(*s.AdressExInfo);
    InfoLines->Assign(*s.InfoLines);
    InfoFields.Assign(s.InfoFields);
    Streams = s.Streams;
    Lists = s.Lists;
}

const std::vector<std::unique_ptr<TMPattern>> &DocumentTypeRegistry()
{
    // The pattern with id n stands at position n - 1. The list itself is constant, but the
    // patterns in it can still be changed through their pointers.
    static const std::vector<std::unique_ptr<TMPattern>> registry = [] {
        std::vector<std::unique_ptr<TMPattern>> r;
        for (int id = 1; id <= 13; ++id)
            r.push_back(std::make_unique<TMPattern>(id, DocumentTypeName(id)));
        return r;
    }();
    return registry;
}

std::span<const char *const> CountryImageCodes()
{
    return kCountryImages;
}

std::span<const char *const> OrderMacroNames()
{
    return kOrderMacros;
}

std::span<const char *const> ProvisionBaseNames()
{
    return kProvisionBases;
}

std::span<const char *const> InfoLineActionNames()
{
    return kActionNames;
}

std::span<const char *const> PartKeyFieldNames()
{
    return kPartKeyFields;
}

int ReadScaleFile(std::string_view programFolder)
{
    std::string bytes;
    // The file name is appended directly, so the folder must end with its separator.
    if (platform::ReadSettingsFile(std::string(programFolder) + "SCA.INI", bytes)
        != platform::BoundedRead::Read)
        return 100;
    // Without a line break, find returns npos and substr takes the whole content, so a file
    // holding just "125" works.
    const std::string first = bytes.substr(0, bytes.find('\n'));
    const auto value = platform::TryStrToInt(TrimText(first));
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return 100;
    return static_cast<int>(*value);
}

} // namespace records
