#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// File names of the mail text folder.
inline constexpr std::string_view SmallBodyFile = "SMALLBODY.TXT";
inline constexpr std::string_view SmallBodyPdfDefaultFile = "SMALLBODYPDFDEFAULT.TXT";
inline constexpr std::string_view SubjectUserTextFile = "SUBJECTUSERTEXT.TXT";
inline constexpr std::string_view AddMailAdressesFile = "ADDMAILADRESSES.TXT";

// The info names "INFO1".."INFO10" (in square brackets in a template) and the document
// placeholders "[TYP]", "[NUMMER]", "[KNR]", "[DATE]", "[REF]".
const std::array<std::string, 10> &InfoPlaceholderNames();
const std::array<std::string_view, 5> &DocumentPlaceholders();

// The mail text folder of a document type with the data of the current document, which the
// subject template's placeholders refer to; loads, saves and deletes the folder's text files.
class TMailTextConnectPath final
{
public:
    // Folder := the program folder.
    TMailTextConnectPath();

    std::string Folder; // with trailing "/"
    std::string DataPath;
    std::string Prefix; // file-name-safe document type; empty for texts of all types
    std::string DocType;
    std::int32_t Number = 0;
    std::string CustomerNo;
    double Date = 0;
    std::string Reference;
    std::array<std::string, 10> InfoTexts;

    // Folder, plus Prefix and "-" when a prefix is set.
    void GetFilePrefix(std::string &text) const;
    std::string FilePrefix() const;
    void ClearDocument();
    void Assign(const TMailTextConnectPath &source);

    // These never raise: a missing file leaves `list` as it is, failures are logged.
    void LoadText(std::vector<std::string> &list, std::string_view name) const;
    void SaveText(const std::vector<std::string> &list, std::string_view name) const;
    void DeleteText(std::string_view name) const;

    // The subject from the template file for the current document, at most 100 characters,
    // without line breaks; `subject` without line breaks when there is no template.
    void ApplySubjectTemplate(std::string_view subject, std::string &result) const;
    void LoadSubjectTemplate(std::string &text) const;
    // Trims the list's text (and puts it back); a blank template deletes the file.
    void SaveSubjectTemplate(std::vector<std::string> &list) const;
};

} // namespace office
