#pragma once

#include <functional>
#include <string>
#include <vector>

namespace widgets {

class TFSB_BOX;

// The message, question and input routines: each creates the suite's message box, runs it
// modally and frees it before it returns. Texts are Windows-1252 with the small HTML subset
// (<B>, <BR>, <A href>, <FONT size|color>).

// "<B>Möglicher Fehler:</B><BR>", put before error texts.
std::string ErrorMessagePrefix();

// Replaces every occurrence of Old in S, compared after ASCII upper-casing, by New; the
// replacement is not scanned again. Nothing happens when S or Old is empty.
void ReplaceTextIgnoreCase(std::string &s, const std::string &oldText, const std::string &newText);

// The box's HTML: CR LF and <BR> become "<br>", leading empty lines vanish, and a text of more
// than 21 lines shows lines 1 to 21, a dotted line and its last line.
std::string MessageToHtml(const std::string &msg);

// Caption empty: the application title. HelpText empty: no "Hilfe" button.
void ShowInfoBox(const std::string &msg,
                 const std::string &helpText = {},
                 const std::string &caption = {});
// True when the user answered "Ja".
bool ShowQuestionBox(const std::string &msg,
                     const std::string &helpText = {},
                     const std::string &caption = {});
// One-line input. With PickIndex and Items the combo is a pick list and Result is the chosen
// index as text ("-1" after "Abbrechen"); otherwise Result is the trimmed text, or empty after
// "Abbrechen". Items may be absent (nullptr).
void ShowInputBox(const std::string &defaultText,
                  const std::string &msg,
                  const std::string &helpText,
                  bool noCancel,
                  bool pickIndex,
                  const std::vector<std::string> *items,
                  std::string &result);
// One combo per entry; an entry's first line is its grey empty text (or its choices in braces),
// the second its value, further lines its list. True after "Übernehmen" with the entries set to
// the chosen values; False otherwise, and at once without showing for an empty list.
bool ShowMultiInputBox(std::vector<std::string> &entries, const std::string &msg);

// How a clicked link is opened (by default through the desktop's URL handler); True when it was.
using LinkOpener = std::function<bool(const std::string &url)>;
// Replaces the opener, for tests; an empty function restores the default.
void SetMessageBoxLinkOpener(LinkOpener opener);
bool OpenMessageBoxLink(const std::string &url);

} // namespace widgets
