/*
 * Reads XLS and XLSX workbooks into sparse sheets, choosing the format by the file's first bytes
 * and not by its name. An XLSX is opened as a zip archive: the shared strings are loaded first,
 * then the workbook part and its relationships give the sheets, and each sheet is streamed cell by
 * cell against those strings. One Budget runs through that whole read, so its caps count over all
 * sheets together. An XLS is read into memory and its structure checked before freexl opens it.
 * Both paths store cells through setCell and report trouble by throwing SpreadsheetError.
 */
#include "platform/sheet/Spreadsheet.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/sheet/CompoundFileCheck.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

#include <freexl.h>
#include <zip.h>

namespace platform::sheet {

namespace {

// Bounds of the format; a reference beyond them marks a damaged file.
constexpr int MaxRows = 1048576;
// The last column this admits is XFD: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int MaxColumns = 16384;
// No part of a workbook is allowed to unpack to more than this.
constexpr zip_uint64_t MaxPartSize = 64u << 20;

// Does not return, so callers may use a checked value right after the test, such as an optional
// part, without an else branch.
[[noreturn]] void fail(std::string_view fileName, std::string_view what)
{
    throw SpreadsheetError("Die Tabelle " + std::string(fileName)
                           + " kann nicht gelesen werden: " + std::string(what));
}

// Returns at most `size` bytes from the start of the file; a shorter file gives a shorter string
// and no error.
std::string fileStart(std::string_view fileName, std::size_t size)
{
    std::ifstream in(osPath(fileName), std::ios::binary);
    // The literal is broken after \xF6 because a hex escape takes in every hex digit that follows:
    // the f of the next word would become part of it. The same holds wherever \xE4 stands before a
    // d.
    if (!in)
        fail(fileName,
             "Die Datei l\xE4"
             "sst sich nicht \xF6"
             "ffnen.");
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    // A read past the end sets the stream's fail state but still counts what it got: a file of 3
    // bytes leaves 3 here, not 8 padded with zeros.
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// What a workbook's read has taken so far, against the caps.
struct Budget
{
    // Only a view: the string behind it must outlive the budget.
    std::string_view fileName;
    long long cells = 0;
    long long textBytes = 0;

    void addCell()
    {
        // Counts first, then compares: cell 500000 still passes, cell 500001 ends the read.
        if (++cells > kMaxCells)
            fail(fileName, "Die Mappe hat zu viele Zellen.");
    }
    void addText(std::size_t bytes)
    {
        textBytes += static_cast<long long>(bytes);
        if (textBytes > kMaxTextBytes)
            fail(fileName, "Die Mappe enth\xE4lt zu viel Text.");
    }
};

// Stores one cell and widens the sheet to hold it. A later cell at the same address replaces the
// earlier one, but an empty one returns first and so erases nothing.
void setCell(Sheet &sheet, int row, int column, Cell cell)
{
    if (cell.kind == CellKind::Empty)
        return;
    // Positions count from 0 and sizes from 1: a cell at (4, 2) makes the sheet at least 5 rows by
    // 3 columns.
    sheet.rows = std::max(sheet.rows, row + 1);
    sheet.columns = std::max(sheet.columns, column + 1);
    // Cells come in order as a rule: appending then costs no search through the whole sheet.
    const std::pair<int, int> at{row, column};
    // Pairs compare by row, then by column, which is the order in which sheets are read. A cell
    // beyond the last key goes in at the end; one that is out of order or repeated takes the
    // slower lookup.
    if (sheet.cells.empty() || sheet.cells.rbegin()->first < at)
        sheet.cells.emplace_hint(sheet.cells.end(), at, std::move(cell));
    else
        sheet.cells[at] = std::move(cell);
}

// ---- XLSX ---------------------------------------------------------------------------------

struct Zip
{
    // Owned by this struct, which is handed on by reference: a copy would discard the same archive
    // a second time.
    zip_t *archive = nullptr;
    std::string fileName;
    ~Zip()
    {
        // Discarding closes the archive without writing anything back. The pointer is still null
        // when opening failed.
        if (archive != nullptr)
            zip_discard(archive);
    }

    // The part's bytes; nullopt when the archive has no such part.
    std::optional<QByteArray> part(const std::string &name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(archive, name.c_str(), 0, &st) != 0)
            return std::nullopt;
        // The size is checked before the buffer is allocated, so a small archive that claims a
        // huge part costs no memory. An entry whose size is not known is refused as well.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartSize)
            fail(fileName, "Ein Teil der Mappe ist zu gro\xDF.");
        // Closes the part on every way out, also when fail() throws in the loop below.
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive, name.c_str(), 0),
                                                                &zip_fclose);
        if (!file)
            fail(fileName,
                 "Ein Teil der Mappe ist besch\xE4"
                 "digt.");
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_int64_t done = 0;
        // One call may deliver less than was asked for, so reading goes on until the stated size
        // is reached. Getting nothing before that means the data is shorter than stated; without
        // that test the loop would not end.
        while (done < zip_int64_t(st.size)) {
            const zip_int64_t got = zip_fread(
                file.get(), bytes.data() + done, zip_uint64_t(st.size) - zip_uint64_t(done));
            if (got <= 0)
                fail(fileName,
                     "Ein Teil der Mappe ist besch\xE4"
                     "digt.");
            done += got;
        }
        return bytes;
    }
};

// "BC12" to (11, 54); false for anything else.
bool parseReference(QStringView ref, int &row, int &column)
{
    int i = 0;
    int col = 0;
    // The letters are a base-26 number whose digits run from 1 to 26: B is 2, C is 3, so BC is 2 *
    // 26 + 3 = 55, and 54 when counted from 0.
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Tested after each letter, so a long run of letters is refused before the number can
        // overflow.
        if (col > MaxColumns)
            return false;
        ++i;
    }
    // Both halves are needed: neither "12" nor "BC" is an address.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > MaxRows)
        return false;
    // The results are written only here; a refused reference leaves the caller's row and column as
    // they were.
    row = r - 1;
    column = col - 1;
    return true;
}

// The text of an element holding runs of <t> (shared or inline strings), the reader left at
// its end.
QString runText(QXmlStreamReader &xml)
{
    QString text;
    const QStringView end = xml.name();
    // A copy is needed because the reader's name changes with each readNext(), while the loop must
    // still know the element it started in.
    const QString endName = end.toString();
    // Ends of inner elements such as a run's are passed over, so
    // <si><r><t>ab</t></r><r><t>c</t></r></si> gives "abc". Broken XML also ends the loop; the
    // caller finds out through hasError().
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && xml.name() == u"rPh")
            xml.skipCurrentElement(); // phonetic hints are not the cell's text
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

using SharedStrings = std::vector<std::shared_ptr<const std::string>>;

// Loads the table that cells of type "s" point into by position. The order of the entries must
// therefore stay as it is in the part, blank ones included.
SharedStrings sharedStrings(const Zip &zip, Budget &budget)
{
    SharedStrings strings;
    const auto bytes = zip.part("xl/sharedStrings.xml");
    // The part is optional: a workbook may hold only numbers or inline texts. A cell that still
    // names a shared string is then refused in readSheet.
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            auto text = std::make_shared<const std::string>(Cp1252::fromQString(runText(xml)));
            // An empty string still takes its entry.
            budget.addText(text->size() + sizeof(text));
            strings.push_back(std::move(text));
        }
    }
    // An XML error ends the loop just as the end of the part does. Without this test a list cut
    // short would pass for a whole one.
    if (xml.hasError())
        fail(zip.fileName,
             "Die Texte der Mappe sind besch\xE4"
             "digt.");
    return strings;
}

// The sheets' names and parts in the workbook's order.
std::vector<std::pair<std::string, std::string>> sheetParts(const Zip &zip)
{
    // An ordinary zip archive is turned away here, since it lacks these two parts.
    const auto rels = zip.part("xl/_rels/workbook.xml.rels");
    const auto book = zip.part("xl/workbook.xml");
    if (!rels || !book)
        fail(zip.fileName, "Die Datei ist keine Excel-Mappe.");
    // The workbook part names each sheet's content only by a relationship id; this map leads from
    // that id to the part.
    std::map<QString, QString> targets;
    {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
                targets[xml.attributes().value("Id").toString()]
                    = xml.attributes().value("Target").toString();
        }
        if (xml.hasError())
            fail(zip.fileName,
                 "Die Verweise der Mappe sind besch\xE4"
                 "digt.");
    }
    std::vector<std::pair<std::string, std::string>> sheets;
    QXmlStreamReader xml(*book);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        QString id;
        // name() leaves out the namespace prefix, so the id is found whichever prefix the file
        // uses for it. The sheetId attribute has another name and does not match.
        for (const QXmlStreamAttribute &a : xml.attributes())
            if (a.name() == u"id")
                id = a.value().toString();
        const auto it = targets.find(id);
        if (it == targets.end())
            fail(zip.fileName, "Ein Blatt der Mappe hat keinen Inhalt.");
        QString target = it->second;
        // Targets are relative to xl/ unless they start at the root.
        target = target.startsWith('/') ? target.mid(1) : "xl/" + target;
        // The part's name stays UTF-8, as the archive's entries are named.
        sheets.emplace_back(Cp1252::fromQString(xml.attributes().value("name").toString()),
                            target.toStdString());
    }
    if (xml.hasError())
        fail(zip.fileName,
             "Die Mappe ist besch\xE4"
             "digt.");
    return sheets;
}

// Streams one sheet part. Row and column carry the current position from element to element, and
// each <c> is read to its end before its type decides how the value is understood.
Sheet readSheet(const Zip &zip,
                const std::string &part,
                const SharedStrings &strings,
                Budget &budget)
{
    Sheet sheet;
    const auto bytes = zip.part(part);
    if (!bytes)
        fail(zip.fileName, "Ein Blatt der Mappe fehlt.");
    QXmlStreamReader xml(*bytes);
    // A cell may leave out its address: it then follows the one before it in its row.
    int row = -1;
    // One before the first column, so that the increment for a cell without an address lands on 0.
    // After an addressed cell the count goes on from there: the cell following C4 is D4.
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value("r").toInt(&ok);
            if (ok && (r < 1 || r > MaxRows))
                fail(zip.fileName, "Eine Zeile der Mappe hat keine g\xFCltige Nummer.");
            // A row without a readable number follows the one before it; the first such row
            // becomes 0.
            row = ok ? r - 1 : row + 1;
            column = -1;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        // Charged before the content is known, so cells that turn out empty count towards the cap
        // too.
        budget.addCell();
        // An address sets the row as well as the column. Without one, the cell needs a <row>
        // before it, since row is -1 until then, and a free column to its right.
        if (xml.attributes().hasAttribute("r")) {
            if (!parseReference(xml.attributes().value("r"), row, column))
                fail(zip.fileName, "Eine Zelle der Mappe hat keine g\xFCltige Adresse.");
        } else if (row < 0 || ++column >= MaxColumns) {
            fail(zip.fileName, "Eine Zelle der Mappe hat keine g\xFCltige Adresse.");
        }
        // Copied now because the attributes are gone once the reader moves on to the cell's
        // children.
        const QString type = xml.attributes().value("t").toString();
        QString value;
        QString inlineText;
        bool hasInline = false;
        // Takes the value or the inline text and skips other children whole, formulas for
        // instance, so that nothing nested in them is taken for the cell's own content.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is") {
                inlineText = runText(xml);
                hasInline = true;
            } else if (xml.isStartElement())
                xml.skipCurrentElement();
            else if (xml.isEndElement() && xml.name() == u"c")
                break;
        }
        Cell cell;
        if (type == u"s") {
            bool ok = false;
            // Indexes count from 0: with three shared strings, 0 to 2 are valid.
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || std::size_t(index) >= strings.size())
                fail(zip.fileName, "Eine Zelle verweist auf einen fehlenden Text.");
            cell.kind = CellKind::Text;
            // The cell shares the stored string instead of copying it. Its bytes were charged once
            // in sharedStrings, so the budget is not touched again.
            cell.text = CellText(strings[std::size_t(index)]);
        } else if (type == u"inlineStr" || hasInline) {
            cell.kind = CellKind::Text;
            cell.text = Cp1252::fromQString(inlineText);
            budget.addText(cell.text.size());
        } else if (type == u"str" || type == u"e") {
            // Text results of formulas and error values such as #DIV/0! come in the value element
            // itself and are kept as text.
            cell.kind = CellKind::Text;
            cell.text = Cp1252::fromQString(value);
            budget.addText(cell.text.size());
        } else if (type == u"b") {
            cell.kind = CellKind::Boolean;
            cell.boolean = value.trimmed() == u"1";
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                fail(zip.fileName, "Eine Zahl der Mappe ist nicht lesbar.");
            cell.kind = CellKind::Number;
            cell.number = number;
        }
        setCell(sheet, row, column, std::move(cell));
    }
    if (xml.hasError())
        fail(zip.fileName,
             "Ein Blatt der Mappe ist besch\xE4"
             "digt.");
    return sheet;
}

} // namespace

std::string Cell::AsText() const
{
    switch (kind) {
    case CellKind::Boolean:
        return boolean ? "Wahr" : "Falsch";
    case CellKind::Number:
        // The result follows the number settings in force at the time of the call, so it is made
        // anew each time and not stored.
        return FloatToStr(number);
    case CellKind::Text:
        return text;
    case CellKind::Empty:
        break;
    }
    return {};
}

const Cell &Sheet::At(int row, int column) const
{
    // One static cell serves each miss, so the returned reference stays valid.
    static const Cell empty;
    // find() and not operator[], which would add an entry for every position asked about.
    const auto it = cells.find({row, column});
    return it != cells.end() ? it->second : empty;
}

Workbook ReadXlsx(std::string_view fileName)
{
    Zip zip;
    // Set before the archive is opened, because the parts' error messages and the budget both read
    // the name from here.
    zip.fileName = std::string(fileName);
    int error = 0;
    zip.archive = zip_open(osPath(fileName).c_str(), ZIP_RDONLY, &error);
    if (zip.archive == nullptr)
        fail(fileName, "Die Datei ist keine Excel-Mappe.");
    Budget budget{zip.fileName};
    // Must come before the sheets, which look their texts up in it. The vector ends with this
    // function, but the cells keep shared ownership of the strings they use.
    const SharedStrings strings = sharedStrings(zip, budget);
    Workbook book;
    for (const auto &[name, part] : sheetParts(zip)) {
        Sheet sheet = readSheet(zip, part, strings, budget);
        sheet.name = name;
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

Workbook ReadXls(std::string_view fileName)
{
    // The library trusts the file's sector numbers: it only gets a file of bounded size whose
    // structure was checked here first.
    QByteArray bytes;
    QString error;
    if (ReadRegularFile(Cp1252::toQString(fileName), kMaxXlsBytes, bytes, &error)
        != BoundedRead::Read)
        fail(fileName, "Die Datei ist zu gro\xDF oder nicht lesbar.");
    if (std::string why;
        !CheckCompoundFile(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why)) {
        // What the check found is for the log; the user reads that the file is damaged.
        qCWarning(lcPlatform) << "Spreadsheet" << Cp1252::toQString(fileName)
                              << "refused:" << why.c_str();
        fail(fileName,
             "Die Tabelle ist besch\xE4"
             "digt.");
    }
    const void *handle = nullptr;
    if (freexl_open(osPath(fileName).c_str(), &handle) != FREEXL_OK) {
        // freexl can leave a handle behind even when opening fails, and it has to be closed as
        // well.
        if (handle != nullptr)
            freexl_close(handle);
        fail(fileName, "Die Datei ist keine Excel-Tabelle.");
    }
    // From here on each fail() closes the handle through this guard.
    std::unique_ptr<const void, int (*)(const void *)> guard(handle, &freexl_close);
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        fail(fileName,
             "Die Tabelle ist besch\xE4"
             "digt.");
    Workbook book;
    for (unsigned short index = 0; index < count; ++index) {
        Sheet sheet;
        const char *name = nullptr;
        // The sheet has to be made active first: the size and the cell values below are asked of
        // the active sheet, not by index.
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK
            || freexl_select_active_worksheet(handle, index) != FREEXL_OK)
            fail(fileName,
                 "Ein Blatt der Tabelle ist besch\xE4"
                 "digt.");
        // The library gives names and texts in UTF-8.
        sheet.name = name != nullptr ? Cp1252::fromUtf8(name) : std::string();
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            fail(fileName,
                 "Ein Blatt der Tabelle ist besch\xE4"
                 "digt.");
        if (rows > unsigned(MaxRows))
            fail(fileName, "Ein Blatt der Tabelle ist zu gro\xDF.");
        // Row by row and left to right, the order in which setCell can append without a search.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    fail(fileName,
                         "Eine Zelle der Tabelle ist besch\xE4"
                         "digt.");
                Cell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // The library hands over dates and times as finished text. In an XLSX a date
                // stored as a serial number comes out as a Number instead, since readSheet does
                // not look at cell styles.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = CellKind::Text;
                    // Makes the cell's own string; the library's buffer is not referred to
                    // afterwards.
                    cell.text = Cp1252::fromUtf8(
                        value.value.text_value != nullptr ? value.value.text_value : "");
                    break;
                // Null cells and unknown types stay Empty, and setCell drops them.
                default:
                    break;
                }
                setCell(sheet, int(r), int(c), std::move(cell));
            }
        }
        // setCell counts only filled cells. The library's own dimensions are added here, so empty
        // rows and columns at the edge still belong to the sheet.
        sheet.rows = std::max(sheet.rows, int(rows));
        sheet.columns = std::max(sheet.columns, int(columns));
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

Workbook ReadSpreadsheet(std::string_view fileName)
{
    // A file with fewer than eight bytes gives a shorter string, which cannot equal the eight-byte
    // signature below.
    const std::string start = fileStart(fileName, 8);
    if (start.starts_with("PK\x03\x04"))
        return ReadXlsx(fileName);
    if (start == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return ReadXls(fileName);
    fail(fileName, "Die Datei ist keine Excel-Tabelle.");
}

} // namespace platform::sheet
