#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace records {

class TAdressExInfo;
class TAddInfoLines;

// Document types of the order table's field "POT".
enum DocumentType : int {
    dtRechnung = 1,
    dtAngebot = 2,
    dtBestellung = 3,
    dtBrief = 4,
    dtGutschrift = 5,
    dtLieferschein = 6,
    dtAuftragsbestaetigung = 7,
    dtMulti = 13,
};

// "RECHNUNG" .. "MULTI" for the types 1 to 13; empty for any other.
std::string DocumentTypeName(int documentType);
// The thirteen names in type order.
std::span<const char *const> OrderTypeNames();

// The display text of a document status; `text` is the status text stored with the document.
std::string StatusText(int documentType, int status, std::string_view text);

// The text after `label` + " - " when `text` begins with them, else `text`.
std::string StripLeadingLabel(std::string_view text, std::string_view label);

// Lines 14 and 15 (from 0) of the field "GZS"; both empty when it has fewer than 16 lines or
// cannot be read.
void ReadGzsLines(platform::DataSet &dataSet, std::string &line14, std::string &line15);

// The ten info-field texts of a document.
class TInfoFields final
{
public:
    explicit TInfoFields(std::uint8_t value = 0)
        : m_value(value)
    {}

    void Clear() { m_fields.fill(std::string()); }
    void Assign(const TInfoFields &source) { m_fields = source.m_fields; }
    // Text 0..9; empty for any other index.
    std::string GetField(int index) const;
    void SetField(int index, std::string text);
    std::uint8_t Value() const { return m_value; }

    // "INFO1" .. "INFO10".
    static std::array<std::string, 10> GetDefaultNames();

private:
    std::array<std::string, 10> m_fields;
    std::uint8_t m_value;
};

std::array<std::string, 10> GetDefaultInfoFieldNames();

// The suite-wide order and appearance of the ten user info fields.
struct TUserFieldsOrder
{
    std::array<std::string, 10> Names;
    std::array<std::string, 10> Captions;
    std::array<std::uint8_t, 10> Visible{};
    std::array<std::uint8_t, 10> Direct{};
    std::array<std::array<std::int32_t, 2>, 10> Positions{};
    std::array<std::array<std::uint8_t, 10>, 14> Flags{};
    std::array<std::int32_t, 10> Values{};
};

TUserFieldsOrder &UserFieldsOrder();
// Names "INFO1" .. "INFO10", no captions, the first five visible, all flags 1, values -1.
void ResetUserFieldsOrder();

// A document type's pattern: its extended address data, info lines, info fields, streams and
// text lists, kept per type at start.
class TMPattern final
{
public:
    TMPattern(int id, std::string name);
    ~TMPattern();
    TMPattern(const TMPattern &) = delete;
    TMPattern &operator=(const TMPattern &) = delete;

    void Assign(const TMPattern &source);

    int ID;
    std::string Name;
    std::string Caption = "DOKUMENT";
    std::string Kind = "kein";
    std::unique_ptr<TAdressExInfo> AdressExInfo;
    std::unique_ptr<TAddInfoLines> InfoLines;
    TInfoFields InfoFields;
    std::array<std::string, 6> Streams;
    std::array<std::vector<std::string>, 2> Lists;
};

// The thirteen patterns with the ids 1 to 13, made on first use.
const std::vector<std::unique_ptr<TMPattern>> &DocumentTypeRegistry();

// The start-up tables of the suite's documents.
std::span<const char *const> CountryImageCodes();   // the six codes with a flag picture
std::span<const char *const> OrderMacroNames();     // "[Auftrag-Nummer]" ..
std::span<const char *const> ProvisionBaseNames();  // the three commission bases
std::span<const char *const> InfoLineActionNames(); // "l\xF6schen" ..
std::span<const char *const> PartKeyFieldNames();   // "ARTN" ..

// The scale in percent on the first line of "SCA.INI" in the folder; 100 when the file is
// missing or the line is no number.
int ReadScaleFile(std::string_view programFolder);

} // namespace records
