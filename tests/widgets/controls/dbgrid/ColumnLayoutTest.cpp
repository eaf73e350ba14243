/*
 * Checks how a grid's column layout is named, saved, moved and read back, and what remains of the
 * grid when the files are damaged, oversized, locked or not files at all. A layout is a pair: a
 * binary .COL stream with the columns and a .COX text with line and size switches, both named
 * after the program, the grid and its layout key. The fixture points the program folder at a
 * temporary folder, and ResultGrid supplies a fresh grid with default columns for each round.
 * Tests usually ask for the file name first, which also creates the folder, then write bytes
 * there, call LoadUserLayout() and compare the columns with the defaults. A forced load reads
 * again; an unforced one works only the first time.
 */
#include "GridFixture.h"
#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/ColumnsWrapper.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/files/Stream.h"
#include "platform/tables/ComponentStream.h"
#include "platform/text/Cp1252.h"
#include "support/LockHolder.h"
#include "support/LogCapture.h"
#include "support/NonRegularFiles.h"
#include "support/OpenFaultScope.h"
#include "support/PaintedGrid.h"
#include "support/TempDir.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace widgets;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

// Serves as the grid's layout name and so forms the last part of the file names below.
constexpr const char *kLayoutKey = "68E35C65-0D6D-4F37-981B-B4A929A04532";

std::string programFileName()
{
    // readlink() adds no terminator and reports failure with -1, so the string is built from the
    // returned length and is empty on failure. Without a slash, rfind() gives npos, and npos + 1
    // wraps to 0, which keeps the whole text.
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(path.rfind('/') + 1);
}

// True for folders as well as files, which the checks on the layout folder rely on. stat() follows
// links, so a dangling link counts as missing.
bool exists(const std::string &path)
{
    // The keyword is needed because a function of the same name hides the type; the empty braces
    // zero the structure.
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// The program folder is a temporary folder for the test's duration.
class ColumnLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char *old = std::getenv("TARVO_PROGRAM_DIR"))
            m_old = old;
        ::setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_old)
            ::setenv("TARVO_PROGRAM_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("TARVO_PROGRAM_DIR");
    }

    // The folder's path already ends in a slash, so names are appended directly.
    std::string layoutFolder() const { return dir.path() + "USERDEFCOLUMNS/"; }
    // The three parts are joined without a separator, as the expected file names have it.
    std::string stem() const { return programFileName() + "UPSGRID" + kLayoutKey; }

    testsupport::TempDir dir;

private:
    std::optional<std::string> m_old;
};

// A result grid as the main form shows it: customized columns over the result table.
struct ResultGrid
{
    // Table, source and grid are declared in the order they depend on each other, so the grid is
    // destroyed before what it reads from.
    std::unique_ptr<platform::MemTable> table = gridtest::makeResultTable(20);
    TDataSource source{table.get()};
    TI_DBGrid grid;

    // The name and the layout key are set here because both go into the file name, so two objects
    // of this type share the same files.
    ResultGrid()
    {
        grid.setObjectName("UPSGRID");
        grid.LayoutName = kLayoutKey;
        grid.resize(600, 300);
        grid.setOptions(gridtest::kListOptions);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
    }

    std::vector<std::string> order()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid.Columns().Count(); ++i)
            names.push_back(grid.Columns()[i]->FieldName());
        return names;
    }
    // Looks columns up by name because loading and SetIndex() change their positions. The case
    // must match; an unknown name throws, which fails the test instead of returning a bad
    // reference.
    TColumn &column(const std::string &fieldName)
    {
        for (int i = 0; i < grid.Columns().Count(); ++i)
            if (grid.Columns()[i]->FieldName() == fieldName)
                return *grid.Columns()[i];
        throw std::runtime_error("no column " + fieldName);
    }
};

// Builds the bytes of a .COL file: one component of the wrapper class whose single property is a
// collection, with one item per inner vector. Tests can thus store entries that a real save would
// not write, such as a text where a width belongs.
std::string columnStream(const std::vector<std::vector<platform::ComponentProperty>> &items)
{
    platform::Component c;
    c.className = TColumnsWrapper_::ClassName;
    std::vector<platform::ComponentItem> list;
    for (const auto &props : items)
        list.push_back(platform::ComponentItem{std::nullopt, props});
    c.properties.push_back({"Columns", platform::ComponentValue::collection(list)});
    return platform::ComponentStream::write(c);
}

platform::ComponentProperty text(const char *name, const char *value)
{
    return {name, platform::ComponentValue::text(value)};
}

platform::ComponentProperty number(const char *name, int value)
{
    return {name, platform::ComponentValue::integer(value)};
}

// One length byte and then the characters, so "Width" becomes 05 and five letters. A single byte
// can count no further than 255.
std::string shortString(const std::string &s)
{
    return std::string(1, static_cast<char>(s.size())) + s;
}

} // namespace

TEST_F(ColumnLayout, FileNamesFollowProgramGridAndLayoutKey)
{
    ResultGrid g;
    const std::string expected = layoutFolder() + stem() + ".COL";
    // Asking for the name also creates the layout folder, which the next line checks.
    EXPECT_EQ(ColumnsFileName(g.grid, false), expected);
    EXPECT_TRUE(core::DirectoryExistsEx(layoutFolder()));
    EXPECT_EQ(ColumnsSettingsFileName(expected), layoutFolder() + stem() + ".COX");
    EXPECT_EQ(LegacyColumnsFileName(g.grid), dir.path() + stem() + ".COL");
}

TEST_F(ColumnLayout, AFullPathLayoutNameIsUsedAsItIsAndMovesNothing)
{
    ResultGrid g;
    // The legacy file is bait: with an ordinary layout name the call below would move it.
    writeFileBytes(dir.file(stem() + ".COL"), "legacy");
    g.grid.LayoutName = dir.path() + "TEMP/TMP";
    EXPECT_EQ(ColumnsFileName(g.grid, true), dir.path() + "TEMP/TMP.COL");
    EXPECT_TRUE(exists(dir.file(stem() + ".COL")));
    // With a full path the layout folder is not even created.
    EXPECT_FALSE(exists(layoutFolder()));
}

TEST_F(ColumnLayout, LegacyFilesBesideTheProgramMoveInWhole)
{
    ResultGrid g;
    writeFileBytes(dir.file(stem() + ".COL"), "column bytes");
    writeFileBytes(dir.file(stem() + ".COX"), "1\r\n0\r\n\r\n0\r\n");
    // A file of the same name in another spelling is someone else's.
    writeFileBytes(dir.file(stem() + ".col"), "other");
    // The move is a side effect of asking for the name, and the .COX file goes along with its
    // .COL.
    const std::string name = ColumnsFileName(g.grid, false);
    EXPECT_FALSE(exists(dir.file(stem() + ".COL")));
    EXPECT_FALSE(exists(dir.file(stem() + ".COX")));
    EXPECT_TRUE(exists(dir.file(stem() + ".col")));
    // Moved, and the copy onto itself (user folder = layout folder) did not empty it.
    EXPECT_EQ(readFileBytes(name), "column bytes");
    EXPECT_EQ(readFileBytes(ColumnsSettingsFileName(name)), "1\r\n0\r\n\r\n0\r\n");
}

TEST_F(ColumnLayout, CopyOntoItselfKeepsTheFile)
{
    writeFileBytes(dir.file("a.COL"), "keep me");
    EXPECT_FALSE(CopyFileOverwriting(dir.file("a.COL"), dir.file("a.COL")));
    // Another spelling of the same path, so comparing the two strings would not notice that source
    // and target are one file.
    EXPECT_FALSE(CopyFileOverwriting(dir.file("a.COL"), dir.path() + "./a.COL"));
    EXPECT_EQ(readFileBytes(dir.file("a.COL")), "keep me");
    // Moving a file onto itself counts as success, while copying it onto itself is reported as not
    // done.
    EXPECT_TRUE(MoveFileReplacing(dir.file("a.COL"), dir.file("a.COL"), true));
    EXPECT_EQ(readFileBytes(dir.file("a.COL")), "keep me");
}

TEST_F(ColumnLayout, SavedLayoutComesBackInANewGrid)
{
    // Kept outside the inner block, because the first grid is gone before the second one reads the
    // file.
    std::vector<std::string> order;
    std::vector<int> widths;
    std::vector<bool> visible;
    std::vector<std::string> titles;
    {
        ResultGrid g;
        // Taking the last column to the front pushes the others back by one, which puts BETRAG
        // last, at index 3.
        g.column("ADRESSORT").SetIndex(0);
        g.column("BETRAG").setVisible(false);
        g.column("ADRESSFIRMA").SetWidth(133);
        g.column("ADRESSORT").SetAlignment(taRightJustify);
        g.grid.Columns().SaveToFile(ColumnsFileName(g.grid, false));
        for (int i = 0; i < g.grid.Columns().Count(); ++i) {
            TColumn &c = *g.grid.Columns()[i];
            order.push_back(c.FieldName());
            widths.push_back(c.Width());
            visible.push_back(c.Visible());
            titles.push_back(c.Title().Caption());
        }
        ASSERT_EQ(order,
                  (std::vector<std::string>{"ADRESSORT", "ID_ORDER", "ADRESSFIRMA", "BETRAG"}));
    }
    const std::string bytes = readFileBytes(layoutFolder() + stem() + ".COL");
    ASSERT_EQ(bytes.substr(0, 4), "TPF0");
    const platform::Component c = platform::ComponentStream::read(bytes);
    // The component is stored under its class name with an empty name of its own.
    EXPECT_EQ(c.className, "TColumnsWrapper_");
    EXPECT_EQ(c.name, "");
    const auto &items = c.find("Columns")->value.items();
    ASSERT_EQ(items.size(), 4u);
    auto has = [](const platform::ComponentItem &item, const char *name) {
        for (const auto &p : item.properties)
            if (p.name == name)
                return true;
        return false;
    };
    // The hidden column keeps no width; every column carries FocusWidth and WordBreak.
    EXPECT_TRUE(has(items[3], "Visible"));
    EXPECT_FALSE(has(items[3], "Width"));
    EXPECT_TRUE(has(items[2], "Width"));
    for (const auto &item : items) {
        EXPECT_TRUE(has(item, "FocusWidth"));
        EXPECT_TRUE(has(item, "WordBreak"));
        EXPECT_FALSE(has(item, "Font.Name")); // unassigned fonts follow the grid, never stored
    }

    // Starts with the default order and widths, so what matches below beyond the defaults came
    // from the file.
    ResultGrid restarted;
    restarted.grid.Columns().LoadUserLayout(true);
    EXPECT_TRUE(restarted.grid.Columns().LayoutLoaded);
    EXPECT_EQ(restarted.order(), order);
    for (int i = 0; i < restarted.grid.Columns().Count(); ++i) {
        TColumn &col = *restarted.grid.Columns()[i];
        // Holds for the hidden column too: its width is not in the file, so the new grid's own
        // value has to serve.
        EXPECT_EQ(col.Width(), widths[static_cast<std::size_t>(i)]) << col.FieldName();
        EXPECT_EQ(col.Visible(), visible[static_cast<std::size_t>(i)]) << col.FieldName();
        EXPECT_EQ(col.Title().Caption(), titles[static_cast<std::size_t>(i)]) << col.FieldName();
    }
    EXPECT_EQ(restarted.column("ADRESSORT").Alignment(), taRightJustify);
    // The cell columns show the model.
    EXPECT_EQ(restarted.grid.ColWidths(restarted.grid.DataToGridColumn(1)), widths[1]);
}

TEST_F(ColumnLayout, StoredOrderComesFirstAndUnnamedColumnsFollow)
{
    ResultGrid g;
    // Three of the four columns are named. ADRESSORT is not, so it goes to the end, and what an
    // entry leaves out, such as the caption of BETRAG, keeps the grid's own value.
    platform::MemoryStream stream(columnStream({{text("FieldName", "BETRAG"), number("Width", 77)},
                                                {text("FieldName", "ID_ORDER")},
                                                {text("FieldName", "ADRESSFIRMA")}}));
    ASSERT_TRUE(g.grid.Columns().LoadFromStream(stream));
    EXPECT_EQ(g.order(),
              (std::vector<std::string>{"BETRAG", "ID_ORDER", "ADRESSFIRMA", "ADRESSORT"}));
    EXPECT_EQ(g.column("BETRAG").Width(), 77);
    EXPECT_EQ(g.column("BETRAG").Title().Caption(), "Betrag");
}

TEST_F(ColumnLayout, FieldNamesMatchOnlyWithTheSameCase)
{
    ResultGrid g;
    const int before = g.column("ADRESSFIRMA").Width();
    platform::MemoryStream stream(
        columnStream({{text("FieldName", "adressfirma"),
                       number("Width", 150),
                       {"Visible", platform::ComponentValue::boolean(false)}}}));
    // The load succeeds although the entry matches no column: a name that differs in case is
    // passed over and not treated as damage.
    ASSERT_TRUE(g.grid.Columns().LoadFromStream(stream));
    EXPECT_EQ(g.column("ADRESSFIRMA").Width(), before);
    EXPECT_TRUE(g.column("ADRESSFIRMA").Visible());
    EXPECT_EQ(g.order(),
              (std::vector<std::string>{"ID_ORDER", "ADRESSFIRMA", "BETRAG", "ADRESSORT"}));
}

TEST_F(ColumnLayout, HandAssembledStreamWithSmallIntegersIdentsAndWideStrings)
{
    ResultGrid g;
    std::string wide; // "ADRESSORT" as UTF-16LE
    // Each ASCII letter gets a zero high byte, so nine letters make 18 bytes.
    for (char ch : std::string("ADRESSORT")) {
        wide += ch;
        wide += '\0';
    }
    // The signature, the class name and an empty component name come first; then the property name
    // and the byte that opens a collection.
    std::string bytes = "TPF0" + shortString("TColumnsWrapper_") + shortString("")
                        + shortString("Columns") + "\x0E";
    bytes += "\x01";                                                                  // item
    bytes += shortString("Alignment") + "\x07" + shortString("taCenter");             // ident
    // The length is four bytes, low byte first, and counts characters, not bytes: 9 for 18 bytes.
    // The explicit size of 4 is needed because the zero bytes would otherwise end the literal.
    bytes += shortString("FieldName") + "\x12" + std::string("\x09\0\0\0", 4) + wide; // wide string
    bytes += shortString("Title.Color") + "\x07" + shortString("clRed");
    bytes += shortString("SomethingNew") + "\x09";   // unknown: skipped
    bytes += shortString("Width") + "\x02" + "\x64"; // Int8 100
    // Built with an explicit length, as "\0" alone would give an empty string and the item would
    // not be closed.
    bytes += std::string("\0", 1);                   // end of item
    bytes += std::string("\0\0\0", 3);               // end of collection, properties, children
    platform::MemoryStream stream(bytes);
    ASSERT_TRUE(g.grid.Columns().LoadFromStream(stream));
    // The wide string was read as the plain field name: the last column matched and moved to the
    // front.
    EXPECT_EQ(g.order().front(), "ADRESSORT");
    EXPECT_EQ(g.column("ADRESSORT").Width(), 100);
    EXPECT_EQ(g.column("ADRESSORT").Alignment(), taCenter);
}

TEST_F(ColumnLayout, GarbageLayoutIsDeletedAndTheColumnsStay)
{
    // Three kinds of damage. The second text is cut to 40 bytes: the first 33 end with a length
    // byte that announces nine characters, and only seven follow. The third is well formed, but
    // its single entry has a text as its width, so nothing usable is left.
    const std::vector<std::string> damaged = {
        "this is no layout",
        std::string("TPF0\x10TColumnsWrapper_\x00\x07"
                    "Columns\x0E\x01\x09"
                    "FieldName\x06\xFF",
                    40),
        columnStream({{{"Width", platform::ComponentValue::text("wide")}}}),
    };
    for (const std::string &bytes : damaged) {
        ResultGrid g;
        // Asked for before writing, because this call creates the folder the file goes into.
        const std::string name = ColumnsFileName(g.grid, false);
        writeFileBytes(name, bytes);
        const std::vector<std::string> order = g.order();
        const int width = g.column("ADRESSFIRMA").Width();
        g.grid.Columns().LoadUserLayout(true);
        // A layout with nothing usable is removed, so it cannot fail again at the next start.
        EXPECT_FALSE(exists(name));
        EXPECT_EQ(g.order(), order);
        EXPECT_EQ(g.column("ADRESSFIRMA").Width(), width);
    }
}

// Layouts that made the program take gigabytes or paint the list black: a width of 1,000,000
// or 2,147,483,647 px, and 2,000,000 entries. Each gives a normal grid: the width clamped to
// what a column may have, only the first 1,024 entries read (an entry behind them changes
// nothing), a warning that says so, the titles and rows painted, the file kept.
TEST_F(ColumnLayout, HostileLayoutsGiveANormalGrid)
{
    // 2,000,000 entries, 2 bytes each: ADRESSORT first, BETRAG at entry 1,500, empty ones
    // between and behind.
    const auto item = [](const std::string &field, char width) {
        // One entry: a start byte, the field name as a short string, the width as a signed byte
        // and a closing zero. The width must stay at or below 127, which 100 and 120 do.
        return "\x01" + shortString("FieldName") + "\x06" + shortString(field)
               + shortString("Width") + "\x02" + width + std::string(1, '\0');
    };
    std::string many = "TPF0" + shortString("TColumnsWrapper_") + shortString("")
                       + shortString("Columns") + "\x0E" + item("ADRESSORT", 100);
    // 2,000,000 entries of 2 bytes make 4,000,000 bytes; the rest leaves room for the header and
    // the two named entries, so the loop need not reallocate.
    many.reserve(4'100'000);
    // Starts at 1 because the header line already holds entry 0. Entry 1,500 lies behind the limit
    // of 1,024.
    for (int i = 1; i < 2'000'000; ++i)
        many += i == 1500 ? item("BETRAG", 120) : std::string("\x01\0", 2);
    many += std::string("\0\0\0", 3);
    const struct
    {
        const char *what;
        std::string bytes;
        const char *field;
        int width;
        // A part of the message is enough to tell clamping from cutting off the list.
        const char *warning;
    } cases[] = {
        {"one column 1,000,000 px wide",
         readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "col_w_1m.COL"),
         "ID_ORDER",
         kMaxLayoutColumnWidth,
         "clamped"},
        {"one column 2,147,483,647 px wide",
         readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "col_w_max.COL"),
         "ID_ORDER",
         kMaxLayoutColumnWidth,
         "clamped"},
        {"2,000,000 entries", many, "ADRESSORT", 100, "only the first"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so a warning from an earlier case cannot satisfy this one.
        testsupport::LogCapture log;
        ResultGrid g;
        g.grid.show();
        const std::string name = ColumnsFileName(g.grid, false);
        writeFileBytes(name, c.bytes);
        g.grid.Columns().LoadUserLayout(true);
        // The file keeps its bytes: it is neither deleted nor written back with the clamped width.
        EXPECT_EQ(readFileBytes(name), c.bytes);
        EXPECT_EQ(g.order().front(), c.field);
        EXPECT_EQ(g.grid.Columns().Count(), 4);
        EXPECT_EQ(g.column(c.field).Width(), c.width);
        EXPECT_EQ(g.column("BETRAG").Width(), 60); // entry 1,500 is not read
        EXPECT_TRUE(log.hasWarning("tarvo.widgets", {c.warning})) << log.dump();
        // Adding a width near the largest int to others could overflow and come out negative.
        EXPECT_GE(g.grid.AutoFitMinimumWidth(), 0);
        // Painted as a grid: the first column's title and a row of the table.
        QStringList painted;
        for (const auto &line : testsupport::paintGridLines(g.grid))
            painted << line.text;
        EXPECT_TRUE(painted.contains(g.column(c.field).Title().Caption().c_str()))
            << painted.join('|').toStdString();
        const QImage shot = g.grid.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Looks at every fourth pixel in both directions, one in sixteen, which is plenty to tell
        // a painted grid from a black one.
        int light = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                light += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(light, 0) << "the grid was painted black";
    }
}

// One damaged entry costs only itself: the others are applied, the file stays, and the log
// says which entry went. A layout of damaged entries only is damaged as a whole (deleted).
TEST_F(ColumnLayout, DamagedEntryIsLeftOutAndTheOthersApply)
{
    ResultGrid g;
    const std::string name = ColumnsFileName(g.grid, false);
    // The first entry has a text as its width and is dropped. The third has a number out of range,
    // which is clamped, so the entry still counts.
    const std::string layout = columnStream(
        {{text("FieldName", "ADRESSORT"), {"Width", platform::ComponentValue::text("breit")}},
         {text("FieldName", "BETRAG"), number("Width", 120)},
         {text("FieldName", "ADRESSFIRMA"), number("Width", -7)}});
    writeFileBytes(name, layout);
    testsupport::LogCapture log;
    g.grid.Columns().LoadUserLayout(true);
    EXPECT_EQ(readFileBytes(name), layout);
    // The two applied entries come first in stored order; ID_ORDER and the column of the dropped
    // entry follow in their previous order.
    EXPECT_EQ(g.order(),
              (std::vector<std::string>{"BETRAG", "ADRESSFIRMA", "ID_ORDER", "ADRESSORT"}));
    EXPECT_EQ(g.column("BETRAG").Width(), 120);
    // The default width: nothing of the damaged entry was applied, not even its place in the
    // order.
    EXPECT_EQ(g.column("ADRESSORT").Width(), 70);
    // Entries are numbered from 0 in the message.
    EXPECT_TRUE(log.hasWarning("tarvo.widgets", {"Column 0", "damaged"})) << log.dump();
    EXPECT_TRUE(log.hasWarning("tarvo.widgets", {"clamped"})) << log.dump();
}

// A pipe or a device under the layout's name is refused without waiting, logged and kept; the
// grid keeps its columns.
TEST_F(ColumnLayout, LayoutThatIsAPipeOrADeviceIsKeptAndTheColumnsStay)
{
    for (const testsupport::NonRegularFile &c : testsupport::kNonRegularFiles) {
        SCOPED_TRACE(c.what);
        ResultGrid g;
        const std::string name = ColumnsFileName(g.grid, false);
        ::unlink(name.c_str());
        ::unlink(ColumnsSettingsFileName(name).c_str());
        // The name has to be free at this point: the previous round left its own entry there,
        // which the two unlink() calls above remove.
        ASSERT_EQ(c.make(name.c_str()), 0);
        ASSERT_EQ(c.make(ColumnsSettingsFileName(name).c_str()), 0);
        const std::vector<std::string> order = g.order();
        testsupport::LogCapture log;
        g.grid.Columns().LoadUserLayout(true);
        EXPECT_EQ(g.order(), order);
        EXPECT_EQ(g.column("ADRESSFIRMA").Width(), 90);
        // Each of the two files gets its own warning with its full name, and these come from the
        // platform log, not the widgets log.
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"Settings file", name, "not read"}))
            << log.dump();
        EXPECT_TRUE(log.hasWarning("tarvo.platform",
                                   {"Settings file", ColumnsSettingsFileName(name), "not read"}))
            << log.dump();
        EXPECT_TRUE(testsupport::entryIdentity(name).exists());
    }
}

// A layout that cannot be opened is not damaged: held by another program, or without read
// permission, it survives, the default columns serve this time, and a later load applies it.
TEST_F(ColumnLayout, LayoutThatCannotBeOpenedIsKept)
{
    const std::string layout = columnStream(
        {{text("FieldName", "ADRESSORT"), {"Width", platform::ComponentValue::integer(100)}}});
    struct Case
    {
        const char *what;
        bool locked;
        // The error that opening the file is made to report; the locked case does not use it.
        int osError;
    };
    const Case cases[] = {{"held exclusively by another process", true, 0},
                          {"no read permission", false, EACCES},
                          {"no permission at all", false, EPERM}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResultGrid g;
        const std::string name = ColumnsFileName(g.grid, false);
        writeFileBytes(name, layout);
        const std::vector<std::string> order = g.order();
        {
            // Just one of the two is created per case. Both end with this block, so the second
            // load below finds the file free again.
            std::optional<testsupport::LockHolder> holder;
            std::optional<testsupport::OpenFaultScope> fault;
            if (c.locked)
                holder.emplace(name, testsupport::LockHolder::Kind::Exclusive, 60000);
            else
                fault.emplace(".COL", c.osError);
            g.grid.Columns().LoadUserLayout(true);
        }
        EXPECT_EQ(readFileBytes(name), layout);
        EXPECT_EQ(g.order(), order);
        // Has to be forced, because the blocked attempt already counted as a load and an unforced
        // one would do nothing.
        g.grid.Columns().LoadUserLayout(true);
        EXPECT_EQ(g.order().front(), "ADRESSORT");
        EXPECT_EQ(g.column("ADRESSORT").Width(), 100);
    }
}

TEST_F(ColumnLayout, SettingsFileSwitchesLinesAutoSizeAndTheCurrentColumn)
{
    struct Case
    {
        std::string text;
        // Whether the grid has a handler for drawing slide text, which changes what the first line
        // can do.
        bool slide;
        bool colLines;
        bool rowLines;
        bool autoSize;
    };
    const Case cases[] = {
        {"1\r\n1\r\nBETRAG\r\n1\r\n", false, true, true, true},
        {"1", false, true, false, false},
        {"1\r\n0\r\n\r\n0\r\n", true, false, false, false},
        {"x\r\n1\r\n\r\n2\r\n", false, false, true, false},
    };
    // The lines stand for column lines, row lines, current column and auto size, and only "1"
    // switches on: "x" and "2" count as off, as do lines that are absent. In the third case the
    // file asks for column lines with "1", but they stay off because the grid draws slide text.
    for (const Case &c : cases) {
        ResultGrid g;
        if (c.slide)
            g.grid.OnDrawSlideText = [](TI_CustomDBGrid &,
                                        platform::Canvas &,
                                        platform::DataSetField *,
                                        const platform::Rect &,
                                        const std::string &,
                                        GridDrawState,
                                        bool,
                                        const platform::Rect &) {};
        // There is no .COL file beside it, so the settings are applied even without stored
        // columns.
        writeFileBytes(ColumnsSettingsFileName(ColumnsFileName(g.grid, false)), c.text);
        g.grid.Columns().LoadUserLayout(true);
        EXPECT_EQ((g.grid.Options() & dgColLines) != 0, c.colLines) << c.text;
        EXPECT_EQ((g.grid.Options() & dgRowLines) != 0, c.rowLines) << c.text;
        EXPECT_EQ((g.grid.Options() & dgAutoSize) != 0, c.autoSize) << c.text;
        if (c.text.find("BETRAG") != std::string::npos) {
            EXPECT_EQ(g.grid.SelectedField()->fieldName(), "BETRAG");
        }
    }
}

TEST_F(ColumnLayout, ASecondUnforcedLoadDoesNothing)
{
    ResultGrid g;
    // Finds no files, but still uses up the one unforced load.
    g.grid.Columns().LoadUserLayout(false);
    writeFileBytes(ColumnsSettingsFileName(ColumnsFileName(g.grid, false)), "0\r\n0\r\n\r\n0\r\n");
    g.grid.Columns().LoadUserLayout(false);
    // The file written in between switches column lines off; they are still on because it was not
    // read.
    EXPECT_TRUE(g.grid.Options() & dgColLines);
    g.grid.Columns().LoadUserLayout(true);
    EXPECT_FALSE(g.grid.Options() & dgColLines);
}

TEST_F(ColumnLayout, SettingsWriterWritesFourLines)
{
    const std::string name = dir.file("grid.COX");
    WriteColumnSettingsFile(name, true, false, "BETRAG", true);
    // Flags become 1 or 0, and every line ends in CR LF, the last one included.
    EXPECT_EQ(readFileBytes(name), "1\r\n0\r\nBETRAG\r\n1\r\n");
}

TEST_F(ColumnLayout, AFailedSaveKeepsTheOldLayoutAndIsReported)
{
    ResultGrid g;
    const std::string name = ColumnsFileName(g.grid, false);
    writeFileBytes(name, "old");
    // Files may not grow beyond 8 bytes: every write of a real layout fails.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // A flag is kept instead of checking on the spot, so that the limit and the signal handler are
    // restored before the checks can write anything.
    bool raised = false;
    try {
        g.grid.Columns().SaveToFile(name);
    } catch (const core::EFCreateError &) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    // The old content survives, so the save must not touch the existing file until the new bytes
    // are complete.
    EXPECT_EQ(readFileBytes(name), "old");
    // No temporary file is left beside it.
    std::vector<std::string> files;
    core::ListFiles(layoutFolder() + "*", files, false, "");
    EXPECT_EQ(files.size(), 1u);
}
