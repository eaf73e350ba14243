#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The suite writes a dialog's file types as one text of description and mask pairs, every
// part separated by "|", the masks of one pair by ";":
//   "RichView Dateien (*.rvf)|*.rvf|RichText Dateien (*.rtf)|*.rtf"
// and picks a type by a 1-based index into the pairs. Qt's file dialogs take a list of name
// filters, "description (mask mask)". These routines convert between the two; every text is
// Windows-1252 on the suite's side.

// One description and mask pair.
struct FileFilter
{
    std::string description;
    std::vector<std::string> masks; // "*.rvf", "*.jpg"; never empty
};

// The pairs in their order. Empty parts between separators count (a description may be
// empty); a description without a mask part gets "*"; an empty text gives no pairs.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// The extension a save dialog adds to a name typed without one while the pair at the 1-based
// index is chosen: that of its first mask of the form "*.ext" without wildcards in "ext"
// ("pdf" for "*.pdf"), else `fallback` ("*.*", "*", an index outside the pairs).
std::string FilterExtension(std::string_view filter, int filterIndex, std::string_view fallback);

// The number of pairs as the suite counts them for its index check: the number of "|" plus
// one, halved (a trailing description without a mask is not counted). An empty text gives 0.
int FileFilterCount(std::string_view filter);

// Qt name filters in the same order: the description kept as it is (also when it already
// names its masks) followed by the masks in parentheses, so Qt matches exactly the suite's
// masks. Show them with QFileDialog::HideNameFilterDetails so that the user reads the
// suite's description. An empty text gives an empty list (Qt then shows every file).
QStringList ToQtNameFilters(std::string_view filter);

// The name filter that a 1-based index chooses; an index outside 1..size chooses the first
// (the suite's restart rule). Empty when the list is.
QString NameFilterAt(const QStringList &nameFilters, int filterIndex);

// The 1-based index of a name filter in the list (the first of equal ones), 0 when it is
// not in the list. A dialog that hides the masks reports the shown text: that matches too.
int FilterIndexOf(const QStringList &nameFilters, const QString &nameFilter);

// The text a dialog with hidden masks shows for a name filter: the part before its last
// parenthesised masks, trimmed (the suite's description).
QString NameFilterDescription(const QString &nameFilter);

} // namespace platform
