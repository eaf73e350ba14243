#pragma once

#include "platform/richtext/RichDocument.h"

#include <string>
#include <vector>

namespace platform {

// The two kinds of HTML a document is written as: with a style sheet (a class per text and
// paragraph style), or plain (the looks inline, for mail programs that drop style sheets).
enum class HtmlFlavour : std::uint8_t { StyleSheet = 0, Plain = 1 };

// Writes a document as HTML (UTF-8) and its pictures as files. Pictures are named by
// `picturePrefix` (a folder and a name prefix, "out/Brief.files/img") followed by a number and
// the extension of their kind; their folder is made when needed, and the page refers to them
// relative to `htmlFolder`, the folder the page is saved in.
class RichHtmlWriter final
{
public:
    RichHtmlWriter(const RichDocument &document, HtmlFlavour flavour);

    // The page; false, with `error` saying why, when a picture file could not be written.
    bool write(const std::string &title,
               const std::string &htmlFolder,
               const std::string &picturePrefix,
               std::string &html,
               std::string *error = nullptr);
    // The picture files of the last write.
    const std::vector<std::string> &pictureFiles() const { return m_files; }

private:
    void part(const DocumentPart &part, std::string &out);
    void styleSheet(std::string &out) const;
    std::string textLook(const TextStyle &style) const;
    std::string paraLook(const ParaStyle &style) const;
    bool picture(const RichItem &item, std::string &out);

    const RichDocument &m_document;
    HtmlFlavour m_flavour;
    std::string m_htmlFolder;
    std::string m_prefix;
    std::vector<std::string> m_files;
    std::string m_error;
};

// Writes the page to `fileName` (replacing it whole) and its pictures beside it as
// RichHtmlWriter says.
bool SaveHtml(const RichDocument &document,
              const std::string &fileName,
              const std::string &title,
              const std::string &picturePrefix,
              HtmlFlavour flavour = HtmlFlavour::StyleSheet,
              std::string *error = nullptr);

} // namespace platform
