/*
 * Walks a data set record by record and turns it into quoted, semicolon-separated lines, kept in
 * one string or written to a file that is replaced only on commit. Both ways share produceCsv,
 * which builds lines in a buffer and hands them to a callback in pieces; a callback that returns
 * false ends the walk. Cell texts pass through one CellCleaner per export, which takes currency
 * texts off amounts and turns line breaks into blanks. The exporter's constructors do the whole
 * job through run(), which reports failures in a message box instead of throwing them to the
 * caller.
 */
#include "shipping/CsvExport.h"

#include "core/CurrencyFormats.h"
#include "core/FileLinksCommands.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/files/SharedFile.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "records/TrimText.h"
#include "settings/Settings.h"
#include "shipping/GridTextLayout.h"
#include "shipping/Logging.h"
#include "ui/FileDialogs.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>

namespace shipping {

namespace {

// Maps a to z only and leaves umlauts and other bytes above 127 as they are, so comparisons built
// on it ignore case for ASCII letters alone.
char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares without ASCII case. The length test comes first, so a position near the end of the text
// gives false and nothing is read past it.
bool matchesAt(std::string_view text, std::size_t pos, std::string_view pattern)
{
    if (pos + pattern.size() > text.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (asciiUpper(text[pos + i]) != asciiUpper(pattern[i]))
            return false;
    }
    return true;
}

bool containsText(std::string_view text, std::string_view pattern)
{
    // Adding the pattern's length to i, instead of subtracting it from the text's size, keeps the
    // unsigned bound from wrapping when the pattern is longer than the text.
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (matchesAt(text, i, pattern))
            return true;
    }
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A letter is a character whose Windows-1252 upper and lower forms differ. This counts umlauts as
// part of a word, which an ASCII test would miss.
bool isWordChar(char c)
{
    return isDigit(c) || platform::Cp1252::upper(c) != platform::Cp1252::lower(c);
}

// Removes the currency text where it stands behind an amount: after a digit and not followed
// by more of a word, so that a sign such as " EUR" leaves "NACH EUROPA" alone.
void removeAmountSuffix(std::string &text, std::string_view suffix)
{
    // A removable suffix needs at least one digit before it, so a text no longer than the suffix
    // cannot hold one.
    if (suffix.empty() || text.size() <= suffix.size())
        return;
    // The character before is passed in and not read from the text, because the compacting loop
    // below must test the last character it kept, which may no longer stand directly before pos.
    const auto removableAt = [&](std::size_t pos, char before) {
        if (!isDigit(before) || !matchesAt(text, pos, suffix))
            return false;
        const std::size_t after = pos + suffix.size();
        return after >= text.size() || !isWordChar(text[after]);
    };
    // Most cells hold no amount: find the first place before copying anything. A suffix with
    // a character that is no letter is looked for by that character with memchr; one other
    // than a blank (the sign itself, a point) is rarer in texts, so fewer places are tried.
    const auto isLetter = [](char c) { return asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z'; };
    std::size_t anchor = std::string_view::npos;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // The last character that is neither letter nor blank wins; a blank is taken only while
        // nothing else was found. For " EUR" the anchor is the blank at 0. The anchor is searched
        // for exactly, which suits characters without case only, so a suffix made of letters alone
        // gets no anchor.
        if (!isLetter(suffix[i]) && (anchor == std::string_view::npos || suffix[i] != ' '))
            anchor = i;
    }
    std::size_t read = 1;
    if (anchor != std::string_view::npos) {
        const char c = suffix[anchor];
        read = text.size();
        // Starting at 1 + anchor leaves room for the suffix's earlier characters and for the digit
        // before it, so hit - anchor - 1 never goes below 0.
        for (std::size_t hit = text.find(c, 1 + anchor); hit != std::string::npos;
             hit = text.find(c, hit + 1)) {
            if (removableAt(hit - anchor, text[hit - anchor - 1])) {
                read = hit - anchor;
                break;
            }
        }
    } else {
        // Without an anchor each position from 1 on is tried, since position 0 has no character
        // before it.
        while (read < text.size() && !removableAt(read, text[read - 1]))
            ++read;
    }
    if (read >= text.size())
        return;
    // Compacts in place: write never passes read, so the text from read onwards is still the
    // original when it is compared. With "12,50 EUR" and " EUR", both start at 5, read jumps to 9
    // and the text is cut to "12,50".
    std::size_t write = read;
    while (read < text.size()) {
        // Testing the last kept character also takes off a repeated suffix: in "5 EUR EUR" the 5
        // still stands before the second one once the first is gone.
        if (write > 0 && removableAt(read, text[write - 1])) {
            read += suffix.size();
            continue;
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

void replaceLineBreaks(std::string &text)
{
    // Most cells have no CR, so this one search spares them the replacement. Only the pair CR LF
    // becomes a blank.
    if (text.find('\r') == std::string::npos)
        return;
    core::ReplaceAllText(text, "\r\n", " ");
}

// Read from the settings at each call; an empty caption falls back to the default one, so the
// cleaner has that text to look for even when the user set none.
std::string secondCurrencyCaption()
{
    std::string caption = settings::Settings().AlterCurrencyInfo.GetCaption();
    if (caption.empty())
        caption = settings::TAlterCurrencyInfo::DefaultCaption;
    return caption;
}

void appendQuoted(std::string &line, std::string_view text)
{
    line += CsvQuoteChar;
    std::size_t start = 0;
    for (std::size_t quote = text.find(CsvQuoteChar); quote != std::string_view::npos;
         quote = text.find(CsvQuoteChar, start)) {
        // Each piece is copied up to and including its quote, then the quote is written once more.
        // The text a"b becomes "a""b", and an empty text becomes two quotes.
        line.append(text, start, quote + 1 - start);
        line += CsvQuoteChar;
        start = quote + 1;
    }
    line.append(text, start);
    line += CsvQuoteChar;
}

void appendField(std::string &line, std::string_view text)
{
    // An empty line means that this is the first field. That holds for an empty text too, as its
    // two quotes already make the line non-empty. It suits the title line only; the record lines
    // are added to a buffer that may hold earlier lines.
    if (!line.empty())
        line += CsvSeparatorChar;
    appendQuoted(line, text);
}

// Removes the amount suffixes and line breaks from the cells of one export.
class CellCleaner final
{
public:
    CellCleaner(std::string_view sign, std::string_view secondCaption)
        : m_sign(sign)
        , m_secondCaption(secondCaption)
    {
        // The characters at which a change can start: a CR, or either suffix's first letter
        // in either case. Most cells hold none of them behind a digit.
        m_starts['\r'] = true;
        // The table is indexed by unsigned char, because a sign above 127 would be a negative
        // index where char is signed. Both cases of an ASCII letter are entered, to match the
        // comparison without case.
        for (const std::string_view suffix : {sign, secondCaption}) {
            if (suffix.empty())
                continue;
            m_starts[static_cast<unsigned char>(asciiUpper(suffix[0]))] = true;
            m_starts[static_cast<unsigned char>(suffix[0])] = true;
            if (suffix[0] >= 'A' && suffix[0] <= 'Z')
                m_starts[static_cast<unsigned char>(suffix[0] - 'A' + 'a')] = true;
        }
    }

    // The sign goes first and the caption second, so a caption that stood behind the sign then
    // follows the digit and is removed as well. The order of these calls is part of the result.
    void clean(std::string &cell) const
    {
        if (!mayChange(cell))
            return;
        removeAmountSuffix(cell, m_sign);
        removeAmountSuffix(cell, m_secondCaption);
        replaceLineBreaks(cell);
    }

private:
    // Whether cleaning can change the cell: a CR, or a suffix right behind a digit, where
    // every removal starts. One pass over the cell, with one look-up per character.
    bool mayChange(std::string_view cell) const
    {
        const auto startsAt = [&](std::size_t i, std::string_view suffix) {
            return !suffix.empty() && asciiUpper(cell[i]) == asciiUpper(suffix[0])
                   && matchesAt(cell, i, suffix);
        };
        for (std::size_t i = 0; i < cell.size(); ++i) {
            if (!m_starts[static_cast<unsigned char>(cell[i])])
                continue;
            if (cell[i] == '\r')
                return true;
            // Does not check what follows the suffix, so "5 EUROPA" passes here and is then left
            // unchanged by removeAmountSuffix. A wrong yes costs time only; a wrong no would leave
            // a suffix in the file.
            if (i > 0 && isDigit(cell[i - 1])
                && (startsAt(i, m_sign) || startsAt(i, m_secondCaption)))
                return true;
        }
        return false;
    }

    std::string m_sign;
    std::string m_secondCaption;
    std::array<bool, 256> m_starts{};
};

bool folderExists(const std::string &fileName)
{
    // A name without a slash, the empty one included, counts as having no folder, which makes
    // run() ask for a file. The error code overload turns a path that cannot be examined into
    // false instead of an exception.
    const std::size_t slash = fileName.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    std::error_code ec;
    return std::filesystem::is_directory(platform::osPath(fileName.substr(0, slash + 1)), ec);
}

} // namespace

std::string CsvSeparator(std::string_view setting)
{
    if (setting == "," || setting == ";")
        return std::string(setting);
    if (setting == "TAB")
        return "\t";
    return {};
}

std::string CsvQuoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

// "/bNetto+" becomes "Netto". A "/b" inside a word, as in "a/b", does not meet the condition and
// stays.
std::string CsvTitleText(std::string_view caption)
{
    std::string title(caption);
    if (matchesAt(title, 0, "/b") || containsText(title, " /b"))
        core::ReplaceAllText(title, "/b", "");
    core::ReplaceAllText(title, "+", "");
    return title;
}

// Builds a cleaner, and so reads the currency settings, at every call. The export keeps one
// cleaner for all its cells instead.
std::string CsvCellText(std::string_view text)
{
    std::string cell(text);
    CellCleaner(core::CurrencySignText(), secondCurrencyCaption()).clean(cell);
    return cell;
}

namespace {

// The file's lines go out in pieces of about this size, whole lines each.
constexpr std::size_t kPieceBytes = 1 << 16;

// Hands the lines of the file to `take` in pieces of whole lines; false when `take` said the
// bytes could not be kept (the export then stops) or `progress` cancelled (`cancelled`).
bool produceCsv(platform::DataSet &dataSet,
                const std::vector<TOutputColumn> &columns,
                TGridTextLayoutMethode *textLayout,
                const std::vector<TGridExtraCallback> &extraCallbacks,
                const TOutputProgress &progress,
                bool &cancelled,
                const std::function<bool(std::string_view)> &take)
{
    cancelled = false;
    // The fields are looked up once; a column whose field is missing gives empty cells.
    std::vector<TOutputColumn> shown;
    std::vector<bool> missing;
    for (const TOutputColumn &column : columns) {
        // A column without width is not shown, so it gets neither a title nor a field. From here
        // on the loops run over `shown`, and `missing` has one entry for each of its columns.
        if (column.Width <= 0)
            continue;
        shown.push_back(column);
        if (!column.Field && !column.FieldName.empty())
            shown.back().Field = dataSet.findField(column.FieldName);
        // A column without a field name is not missing: OutputCellText is still asked for its
        // text.
        missing.push_back(!column.FieldName.empty() && !shown.back().Field);
    }

    std::string file;
    for (const TOutputColumn &column : shown)
        appendField(file, CsvTitleText(column.Caption));
    for (const TGridExtraCallback &extra : extraCallbacks) {
        if (!extra)
            continue;
        // A null data set with 1 asks for the titles as one comma text, which can name several
        // columns; the data set with 0 asks for the values of the current record.
        std::string titles;
        extra(nullptr, 1, titles);
        for (const std::string &title : CommaTextItems(titles))
            appendField(file, title);
    }
    file += "\r\n";

    const CellCleaner cleaner(core::CurrencySignText(), secondCurrencyCaption());
    // Its scope covers the whole walk, so the data set is restored on every way out, including the
    // early return when a piece could not be kept.
    platform::DataSet::DisabledControls walk(dataSet,
                                             platform::DataSet::DisabledControls::BackToStart);
    dataSet.first();
    // Twice the piece size leaves room for the record that takes the buffer past the limit.
    file.reserve(kPieceBytes * 2);
    std::string cell;
    while (!dataSet.eof()) {
        // Marks where this record begins, so that a cancel can cut it off again. It is 0 when the
        // buffer has just been handed over.
        const std::size_t rowStart = file.size();
        bool firstField = true;
        // The buffer can already hold earlier lines, so a flag tells the first field of a record
        // and not an empty buffer, as appendField does.
        const auto separate = [&] {
            if (!firstField)
                file += CsvSeparatorChar;
            firstField = false;
        };
        for (std::size_t c = 0; c < shown.size(); ++c) {
            cell.clear();
            try {
                if (!missing[c]) {
                    cell = OutputCellText(dataSet, shown[c], textLayout);
                    cleaner.clean(cell);
                }
            } catch (const std::exception &e) {
                // The cell stays an empty field, so the columns never shift.
                qCWarning(lcShipping) << "The exported cell of column"
                                      << platform::Cp1252::toQString(shown[c].FieldName)
                                      << "is left empty:" << platform::exceptionText(e);
                cell.clear();
            }
            separate();
            appendQuoted(file, cell);
        }
        for (const TGridExtraCallback &extra : extraCallbacks) {
            if (!extra)
                continue;
            std::string titleText;
            extra(nullptr, 1, titleText);
            const std::vector<std::string> titles = CommaTextItems(titleText);
            std::vector<std::string> values;
            try {
                std::string valueText;
                extra(&dataSet, 0, valueText);
                values = CommaTextItems(valueText);
            } catch (const std::exception &e) {
                qCWarning(lcShipping)
                    << "The extra export columns" << platform::Cp1252::toQString(titleText)
                    << "are left empty:" << platform::exceptionText(e);
                values.clear();
            }
            // The titles decide how many fields are written: with three titles and one value, two
            // empty fields follow, and values beyond the titles are dropped. This keeps each
            // record as wide as the title line.
            if (values.size() < titles.size())
                values.resize(titles.size());
            for (std::size_t i = 0; i < titles.size(); ++i) {
                std::string value = records::TrimText(values[i]);
                // A value may repeat its title, which already stands in the title line: "Gewicht
                // 12" under the title "Gewicht" leaves "12" after the second trim.
                core::ReplaceAllText(value, titles[i], "");
                separate();
                appendQuoted(file, records::TrimText(value));
            }
        }
        // Asked after the record is built but before its line end is added. On a cancel the
        // half-finished line is cut off, so what remains ends with a whole line.
        if (progress) {
            bool cancel = false;
            progress(cancel);
            if (cancel) {
                cancelled = true;
                file.resize(rowStart);
                break;
            }
        }
        file += "\r\n";
        // Tested only between records, so a piece never splits a line. The text is cleared after
        // the hand-over; `take` must have used it by the time it returns.
        if (file.size() >= kPieceBytes) {
            if (!take(file))
                return false;
            file.clear();
        }
        dataSet.next();
    }
    // Hands over the rest, even after a cancel: CsvExportText keeps the records up to there, while
    // run() throws them away by not committing.
    return take(file) && !cancelled;
}

} // namespace

std::string CsvExportText(platform::DataSet &dataSet,
                          const std::vector<TOutputColumn> &columns,
                          TGridTextLayoutMethode *textLayout,
                          const std::vector<TGridExtraCallback> &extraCallbacks,
                          const TOutputProgress &progress,
                          bool &cancelled)
{
    std::string file;
    // The result is ignored, since appending to the string never refuses a piece and a cancel is
    // told through `cancelled`.
    produceCsv(dataSet,
               columns,
               textLayout,
               extraCallbacks,
               progress,
               cancelled,
               [&](std::string_view piece) {
                   file += piece;
                   return true;
               });
    return file;
}

TExportCSVTableClassA::TExportCSVTableClassA(widgets::TI_CustomDBGrid &grid,
                                             TGridTextLayoutMethode *textLayout,
                                             const std::vector<TGridExtraCallback> &extraCallbacks,
                                             bool openAfterwards,
                                             const TOutputProgress &progress,
                                             std::string fileName)
{
    // A grid without data has nothing to export.
    platform::DataSet *dataSet = GridDataSet(grid);
    if (!dataSet)
        return;
    run(*dataSet,
        OutputColumnsOf(grid),
        textLayout,
        extraCallbacks,
        openAfterwards,
        progress,
        std::move(fileName));
}

TExportCSVTableClassA::TExportCSVTableClassA(platform::DataSet &dataSet,
                                             const std::vector<TOutputColumn> &columns,
                                             TGridTextLayoutMethode *textLayout,
                                             const std::vector<TGridExtraCallback> &extraCallbacks,
                                             bool openAfterwards,
                                             const TOutputProgress &progress,
                                             std::string fileName)
{
    run(dataSet,
        columns,
        textLayout,
        extraCallbacks,
        openAfterwards,
        progress,
        std::move(fileName));
}

void TExportCSVTableClassA::run(platform::DataSet &dataSet,
                                const std::vector<TOutputColumn> &columns,
                                TGridTextLayoutMethode *textLayout,
                                const std::vector<TGridExtraCallback> &extraCallbacks,
                                bool openAfterwards,
                                const TOutputProgress &progress,
                                std::string fileName)
{
    // The name chosen in the dialog is used without a second folder test; a folder that cannot be
    // written to then shows up as a failed open.
    if (!folderExists(fileName)) {
        fileName = AskCsvFileName({});
        if (fileName.empty())
            return;
    }
    try {
        // Written as it is made, in pieces, so the file never lies whole in memory; a cancel
        // or a failure leaves the old file as it was.
        bool cancelled = false;
        int failure = 0; // the write's errno, before restoring the data set can change it
        platform::AtomicFileWriter writer;
        const bool opened = writer.open(fileName);
        if (!opened)
            failure = errno;
        // When the open failed, the data set is not walked at all and the error number from the
        // open is the one reported.
        const bool written = opened
                             && produceCsv(dataSet,
                                           columns,
                                           textLayout,
                                           extraCallbacks,
                                           progress,
                                           cancelled,
                                           [&](std::string_view piece) {
                                               if (writer.write(piece))
                                                   return true;
                                               // Taken at once, before produceCsv returns and its
                                               // clean-up can overwrite errno.
                                               failure = errno;
                                               return false;
                                           });
        // Must come before the test of `saved`: a cancel also makes `written` false and would
        // otherwise be reported as a failed write.
        if (cancelled)
            return;
        // The commit happens only after all pieces were written, so an incomplete export never
        // replaces the target.
        const bool saved = written && writer.commit();
        if (written && !saved)
            failure = errno;
        // Caught just below, so a failed write and an exception from the walk reach the user in
        // the same way.
        if (!saved)
            throw std::runtime_error("Datei '" + fileName + "' kann nicht erstellt werden. "
                                     + platform::osErrorText(failure));
        // Set only after the commit and before the file is opened, so an error while opening still
        // leaves the written file's name to be read.
        m_written = fileName;
        if (openAfterwards)
            core::OpenDocumentLink(fileName);
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "The CSV export to" << platform::Cp1252::toQString(fileName)
                              << "failed:" << platform::exceptionText(e);
        core::ShowInfoBox(e.what());
    }
}

std::string AskCsvFileName(const std::string &proposal)
{
    // Stays empty unless the dialog fills it in, and run() takes the empty name as a cancel.
    std::string fileName;
    widgets::ExecuteFileDialog("CsvExport",
                               "CsvExport",
                               "CSV Dateien|*.csv|Text Dateien|*.txt",
                               "csv",
                               "",
                               true,
                               QApplication::activeWindow(),
                               nullptr,
                               proposal,
                               fileName);
    return fileName;
}

} // namespace shipping
