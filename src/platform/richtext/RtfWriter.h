#pragma once

#include "platform/paint/Canvas.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QTextCursor;
class QTextDocument;

namespace platform {

// Writes plain Windows-1252 text as a small RTF document in one font: a font table with that
// font, a colour table with its colour, every line a paragraph, bytes above 0x7F as \'xx
// escapes, so the output programs show the header and footer texts of a list.
class TRtfWriter final
{
public:
    explicit TRtfWriter(const platform::Font &font);

    // The whole document; an empty text gives an empty document in the font.
    std::string Write(std::string_view text) const;
    // A text in RTF's escapes: \ { } escaped, tabs as \tab, other control characters dropped.
    static std::string Escape(std::string_view text);

private:
    platform::Font m_font;
};

// The text is already RTF (it begins with "{\rtf").
bool IsRtfText(std::string_view text);

// A document as RTF: paragraph and character formats, tables, lists, pictures as PNG, links as
// HYPERLINK fields and page breaks; text in Windows-1252 escapes, other characters as \uN.
// The hook is asked for every link written, with the link's position in the source document;
// it may change the target and add field switches.
using RtfLinkHook = std::function<void(int position, QString &target, QString &extras)>;
std::string WriteRtf(const QTextDocument &document, const RtfLinkHook &links = {});
// The selection of a cursor as RTF, as WriteRtf writes a document.
std::string WriteRtfSelection(const QTextCursor &cursor, const RtfLinkHook &links = {});

// The width text has between the margins of the document's page, in twips: its page setup's
// paper width less the left and right margins, or A4 with 2 cm margins when it has none. The
// width that a table of 100 % is written with.
int PageTextTwips(const QTextDocument &document);

} // namespace platform
