/*
 * Exercises the command that inserts a table, through its size picker, through its dialog and by
 * direct calls to its look and width rules. Stored settings and the Ctrl key feed
 * ApplyTableProperties, FitCellWidths then shares out the pixels of an automatic width, and the
 * result is read back from the document, its RTF or its printed pages. Two pieces of state outlive
 * a single call: the settings file, which reading a setting can also write, and the keyboard state
 * that CtrlHeld replaces. A dialog's answer has to be armed before the command that opens the
 * dialog runs.
 */
#include "TableCommandFixture.h"

#include "core/TextUtilsUi.h"
#include "core/UserMode.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/longtext/SetupDlg.h"
#include "platform/editorpack/TfrmInsTable.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichTable.h"
#include "platform/richtext/RtfReader.h"

#include "support/DialogDriver.h"
#include "support/RtfTables.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextFrame>
#include <QVBoxLayout>

using namespace office;
using editortest::TableCommandTest;
using platform::RichTable;

namespace {

// Ctrl held for the lifetime of the object, through the keyboard-state test seam.
struct CtrlHeld
{
    CtrlHeld()
    {
        // The high bit marks a key as down, as in a Win32 keyboard state array. The seam keeps a
        // pointer to this member, so the object must stay at its address until the destructor
        // clears the pointer.
        state[core::VK_CONTROL] = 0x80;
        core::SetKeyboardStateForTest(&state);
    }
    ~CtrlHeld() { core::SetKeyboardStateForTest(nullptr); }
    // Zeroed before the constructor body runs, so no key other than Ctrl reads as held.
    core::KeyboardState state{};
};

void mouse(QWidget *target, QEvent::Type type, const QPoint &global)
{
    // Qt wants the buttons still down after the event, so a release reports none. A move names no
    // button of its own but carries the left one as held.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type,
                      QPointF(target->mapFromGlobal(global)),
                      QPointF(global),
                      button,
                      held,
                      Qt::NoModifier);
    // Delivered synchronously and without taking ownership, which is why the event can live on the
    // stack and its effects are visible on return.
    QApplication::sendEvent(target, &event);
}

// Chooses rows x columns on the open picker as a user would.
void pick(platform::TfrmRVTableSize &picker, int rows, int columns)
{
    // Counts become zero-based cell indexes: 2 x 3 aims at the centre of CellRect(1, 2). The point
    // is global, and mouse() maps it back for the widget.
    const QPoint at = picker.mapToGlobal(picker.CellRect(rows - 1, columns - 1).center());
    mouse(&picker, QEvent::MouseMove, at);
    mouse(&picker, QEvent::MouseButtonPress, at);
    // The reference is used for all three events, so the picker object must still exist when the
    // release is sent, even though the choice closes it.
    mouse(&picker, QEvent::MouseButtonRelease, at);
}

// Row by row, so a 2 x 3 table gives six values, the first three from row 0.
std::vector<int> cellWidths(platform::RichEditor &editor, QTextTable *table)
{
    std::vector<int> widths;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c)
            widths.push_back(editor.richDocument().cellProperties(table, r, c).BestWidth);
    return widths;
}

} // namespace

TEST_F(TableCommandTest, APickedTableHasTheSystemLookAndTheCaretInItsFirstCell)
{
    TrvActionInsertTable action;
    int closed = 0;
    action.OnCloseTableSizeDialog = [&](QObject *sender) {
        EXPECT_EQ(sender, &action);
        ++closed;
    };
    editor->insertTextAsTyped(QStringLiteral("Vorher"));
    // Without this check the keys found at the end could have been there before the insertion.
    ASSERT_EQ(iniText().find("Tables."), std::string::npos);

    action.ShowTableSizeDialog(*editor, QPoint(200, 200));
    ASSERT_NE(action.TableSizeDialog(), nullptr);
    pick(*action.TableSizeDialog(), 2, 3);

    ASSERT_EQ(tables().size(), 1u);
    QTextTable *table = tables().front();
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    const platform::TableProperties p = editor->richDocument().tableProperties(table);
    // A negative width is a percentage, so -100 means the full available width.
    EXPECT_EQ(p.BestWidth, -100);
    EXPECT_EQ(p.BorderWidth, 0);
    EXPECT_EQ(p.CellBorderWidth, 1);
    EXPECT_EQ(p.CellHSpacing, 1);
    EXPECT_EQ(p.BorderStyle, platform::TableBorderStyle::Color);
    EXPECT_EQ(cellWidths(*editor, table), std::vector<int>(6, 300));
    const platform::DocumentPart caret = editor->caretEditor().part();
    EXPECT_EQ(caret.table, table);
    EXPECT_EQ(caret.row, 0);
    EXPECT_EQ(caret.column, 0);
    EXPECT_EQ(closed, 1);
    // The command forgets its picker once it has closed; a null pointer here is how callers can
    // tell that none is open.
    EXPECT_EQ(action.TableSizeDialog(), nullptr);
    // both settings were read with write-back
    EXPECT_NE(iniText().find("TSetupDlg.LetterEditor.Tables.DefaultColWidth=300"),
              std::string::npos);
    EXPECT_NE(iniText().find("TSetupDlg.LetterEditor.Tables.Borderless=0"), std::string::npos);
    // one undo step takes the whole table away
    editor->undoStep();
    EXPECT_TRUE(tables().empty());
}

TEST_F(TableCommandTest, SettingsCtrlAndTheCommandsLookGiveTheNewTablesBordersAndWidths)
{
    struct Case
    {
        const char *name;
        std::string prefix;
        // Zero cannot be a stored test value, because it means that the key is left out and the
        // default of 300 applies.
        int storedWidth; // 0: no key
        bool borderless;
        bool ctrl;
        int commandCellBorder;
        int borderWidth;
        int cellBorderWidth;
        int cellWidth;
    };
    const Case cases[] = {
        {"defaults", "", 0, false, false, 1, 0, 0 + 1, 300},
        {"a stored width of 20 is held at 50", "", 20, false, false, 1, 0, 1, 50},
        {"900 is held at 500", "", 900, false, false, 1, 0, 1, 500},
        {"borderless", "", 0, true, false, 1, 0, 0, 300},
        {"Ctrl held", "", 0, false, true, 1, 0, 0, 300},
        {"the command's cell border is not used", "", 0, false, false, 4, 0, 1, 300},
        {"the prefix names the keys", "TDefaultLongTextEditor.", 120, true, false, 1, 0, 0, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the keys of the previous case, including those written back by reading, so that
        // a missing key is really missing.
        std::remove(dir.file("UserMode.INI").c_str());
        if (c.storedWidth)
            core::UserModeWriteInteger(c.prefix + kSetupKeyColWidth, c.storedWidth);
        core::UserModeWriteBool(c.prefix + kSetupKeyBorderless, c.borderless);
        TrvActionInsertTable action;
        action.SettingsKeyPrefix = c.prefix;
        action.BorderWidth = 3; // the settings and Ctrl decide only when they say "none"
        action.CellBorderWidth = c.commandCellBorder;
        TRVNewTable table(2, 2);
        {
            // Built in place by emplace, so the registered pointer stays valid. The optional ends
            // with this block, which releases Ctrl before the checks and the next case.
            std::optional<CtrlHeld> ctrl;
            if (c.ctrl)
                ctrl.emplace();
            action.ApplyTableProperties(table, -100);
        }
        // Either reason removes both borders. Otherwise the command's 3 survives as the outer
        // border, while the cell border becomes 1 even where the command asks for 4.
        const bool none = c.borderless || c.ctrl;
        EXPECT_EQ(table.Properties.BorderWidth, none ? 0 : 3);
        EXPECT_EQ(table.Properties.CellBorderWidth, c.cellBorderWidth);
        EXPECT_EQ(table.CellBestWidths, std::vector<int>(4, c.cellWidth));
        // the keys were read with the prefix, and only with it
        const std::string ini = iniText();
        EXPECT_NE(ini.find(c.prefix + kSetupKeyColWidth + std::string("=")), std::string::npos);
        if (!c.prefix.empty()) {
            // The line break anchors the search to the start of a line. A plain search for the
            // bare key would also match inside the prefixed one.
            EXPECT_EQ(ini.find(std::string("\n") + kSetupKeyColWidth), std::string::npos);
        }
    }
}

TEST_F(TableCommandTest, AutomaticWidthSharesTheTextWidthAmongTheColumns)
{
    TrvActionInsertTable action;
    TRVNewTable table(1, 3);
    // Zero stands for automatic width. This call comes first because it sets the borders and
    // spacing that FitCellWidths subtracts: 600 - 2 - 4 - 6 = 588, and 588 / 3 = 196.
    action.ApplyTableProperties(table, 0);
    TrvActionInsertTable::FitCellWidths(table, 610 - 10);
    // (600 - 2 x 1 - 2 x (0 + 2) - 3 x 2 x 1) / 3
    EXPECT_EQ(table.CellBestWidths, std::vector<int>(3, 196));
    // a table with a width of its own keeps the cells' widths
    TRVNewTable percent(1, 3);
    action.ApplyTableProperties(percent, -100);
    TrvActionInsertTable::FitCellWidths(percent, 600);
    EXPECT_EQ(percent.CellBestWidths, std::vector<int>(3, 300));

    // through the dialog: its automatic width fits the cells to the page's text width (no page
    // setup: A4 with 2 cm margins, 9638 twips, 643 pixels), not to the window or its longest
    // line: (643 - 10 - 2 x 1 - 2 x (0 + 2) - 3 x 2 x 1) / 3 = 207
    editor->setMargins(platform::RVRect{5, 5, 15, 5});
    action.BestWidth = 0;
    action.ColCount = 3;
    action.RowCount = 1;
    // Counts the calls, since the width check inside the callback would pass unnoticed if it never
    // ran.
    int seen = 0;
    action.OnInserting = [&](QObject *, TRVNewTable &t) {
        ++seen;
        EXPECT_EQ(t.CellBestWidths, std::vector<int>(3, 207));
    };
    QObject answers;
    // Armed before ExecuteWith, which shows the dialog. It is accepted unchanged, so the width,
    // columns and rows set on the command are what reach the table.
    testsupport::whenShown<platform::TfrmInsTable>([](platform::TfrmInsTable &f) { f.accept(); },
                                                   &answers);
    action.ExecuteWith(editor);
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(tables().size(), 1u);
    EXPECT_EQ(tables().front()->columns(), 3);
    EXPECT_EQ(editor->caretEditor().part().table, tables().front());
}

// A table of "100 % der verfügbaren Breite" or of automatic width from the insert dialog is as
// wide as the text on the document's page, in a narrow window and a wide one: saved as RTF, a
// table of 100 % spans the paper less the margins (A4 with 2 cm margins, by its page setup or
// without one: 17 cm, 9638 twips); one of automatic width spans that less the 10 pixels, cell
// spacing and borders the command's rule keeps free (643 - 10 - 4 - 4 - 10 = 615 pixels, 9225
// twips), and with 2.5 cm margins (9070 twips, 605 pixels) 575 pixels.
TEST_F(TableCommandTest, ATableOfTheDialogIsAsWideAsThePagesTextWhateverTheWindow)
{
    // Paper width and height, then left and right margins, then the other two, in twips: 11906 -
    // 1134 - 1134 = 9638.
    const QVariantList a4 = {11906, 16838, 1134, 1134, 1134, 1134};
    const struct
    {
        const char *name;
        int window;
        int bestWidth;
        QVariantList pageSetup;
        int twips;
    } cases[] = {
        {"100 %, narrow", 600, -100, a4, 9638},
        {"100 %, wide", 1800, -100, a4, 9638},
        {"100 %, no page setup", 1800, -100, {}, 9638},
        {"100 %, 2.5 cm margins", 600, -100, {11906, 16838, 1418, 1418, 1134, 1134}, 9070},
        {"automatic, narrow", 600, 0, a4, 9225},
        {"automatic, wide", 1800, 0, a4, 9225},
        {"automatic, no page setup", 1800, 0, {}, 9225},
        {"automatic, 2.5 cm margins", 1800, 0, {11906, 16838, 1418, 1418, 1134, 1134}, 8625},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *letter = new platform::RichEditor(&window);
        layout->addWidget(letter);
        window.resize(c.window, 400);
        testsupport::showActive(&window);
        // The layout has to give the editor its real width first, or the narrow and wide cases
        // would not differ. The 40 pixels allow for the layout's margins.
        ASSERT_TRUE(testsupport::waitFor([&] { return letter->width() > c.window - 40; }));
        if (!c.pageSetup.isEmpty()) {
            QTextDocument &text = letter->richDocument().textDocument();
            // frameFormat() returns a copy, so the property takes effect only when the format is
            // set again below.
            QTextFrameFormat root = text.rootFrame()->frameFormat();
            root.setProperty(platform::kRtfPageSetup, c.pageSetup);
            text.rootFrame()->setFrameFormat(root);
        }
        TrvActionInsertTable action;
        action.BestWidth = c.bestWidth;
        action.ColCount = 5;
        action.RowCount = 2;
        QObject answers;
        testsupport::whenShown<platform::TfrmInsTable>(
            [](platform::TfrmInsTable &f) { f.accept(); }, &answers);
        action.ExecuteWith(letter);
        const std::string rtf = letter->saveRtf();
        const std::vector<int> edges = testsupport::rtfCellEdges(rtf);
        ASSERT_EQ(edges.size(), 5u) << rtf;
        // The last cell's right edge is the table's width. Two percent still separates the two
        // rules: 9638 accepts down to about 9445, 9225 up to about 9409.
        EXPECT_NEAR(edges.back(), c.twips, c.twips * 0.02) << rtf;
        // On paper (A4 with 2 cm margins, as printed and exported) its last column stands at
        // the right of the print area and ends inside it.
        QTextTable *table = letter->richDocument().items().at(0).Table;
        ASSERT_NE(table, nullptr);
        // Column 4 is the last of five. It needs text, because the printed position is looked up
        // by characters, and the 5 passed to rangeOnPages is the length of this word.
        platform::ItemWriter(letter->richDocument(), platform::DocumentPart{table, 0, 4})
            .addText(QStringLiteral("Summe"), 0, 0, true);
        platform::TRVPrint print;
        print.AssignSource(letter);
        ASSERT_EQ(print.FormatPages(), 1);
        const int last = table->cellAt(0, 4).firstPosition();
        const auto pieces = print.pagination().rangeOnPages(last, 5);
        ASSERT_FALSE(pieces.empty());
        const QRectF area = print.pagination().printArea();
        EXPECT_LT(pieces.front().Rect.right(), area.right()) << c.name;
        // The fifth of five equal columns starts at about 80 % of the table's width, so 60 %
        // leaves room for the narrower automatic tables yet fails if the columns collapse to the
        // left.
        EXPECT_GT(pieces.front().Rect.left(), area.left() + area.width() * 0.6) << c.name;
    }
}

TEST_F(TableCommandTest, ACancelledPickerInsertsNothingAndStillReportsItsClosing)
{
    TrvActionInsertTable action;
    int closed = 0;
    action.OnCloseTableSizeDialog = [&](QObject *) { ++closed; };
    action.ShowTableSizeDialog(*editor, QPoint(200, 200));
    ASSERT_NE(action.TableSizeDialog(), nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the picker, so the test does not depend on which widget has the focus.
    QApplication::sendEvent(action.TableSizeDialog(), &esc);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(tables().empty());
}

TEST_F(TableCommandTest, ABlockOfSelectedCellsDisablesTheCommandAndTheQuickInsert)
{
    TrvActionInsertTable action;
    ASSERT_TRUE(editor->insertTable(2, 2, platform::TableProperties{}));
    QTextTable *table = tables().front();
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    action.UpdateWith(editor);
    EXPECT_TRUE(action.isEnabled()); // the caret in one cell is no block

    RichTable(*editor, table).selectRows(0, 2);
    ASSERT_TRUE(editor->hasCellBlockSelection());
    action.UpdateWith(editor);
    EXPECT_FALSE(action.isEnabled());
    // Called directly, past the disabled state of the action, so the refusal has to show in the
    // call itself: no picker opens and the one table stays alone.
    action.ShowTableSizeDialog(*editor, QPoint(200, 200));
    EXPECT_EQ(action.TableSizeDialog(), nullptr);
    EXPECT_EQ(tables().size(), 1u);
}

TEST_F(TableCommandTest, TheDefaultTableLookKeepsTheTablesOwnOptionsAndRules)
{
    // The start values differ from the default look, so the 5 and 8 below must be overwritten,
    // while options, rule width and heading rows must come through untouched.
    platform::TableProperties p;
    p.Options = 7;
    p.VRuleWidth = 2;
    p.HeadingRowCount = 1;
    p.BorderWidth = 5;
    p.CellHSpacing = 8;
    {
        CtrlHeld ctrl; // not consulted
        // With Ctrl down ApplyTableProperties would give a cell border of 0; here it stays 1. No
        // setting is read either, so nothing is written back.
        SetDefaultTableLook(p);
    }
    EXPECT_EQ(p.BestWidth, -100);
    EXPECT_EQ(p.BorderWidth, 0);
    EXPECT_EQ(p.CellBorderWidth, 1);
    EXPECT_EQ(p.CellHSpacing, 1);
    EXPECT_EQ(p.Options, 7u);
    EXPECT_EQ(p.VRuleWidth, 2);
    EXPECT_EQ(p.HeadingRowCount, 1);
    EXPECT_TRUE(iniText().empty());
}

TEST_F(TableCommandTest, PictureLimitsAndTheColumnWidthAreClampedAndWrittenBack)
{
    struct Case
    {
        const char *name;
        // Optional, because zero and negative numbers are real stored values here and cannot stand
        // for a missing key.
        std::optional<int> stored;
        int expected;
    };
    const Case limits[] = {
        {"missing gives the caller's default", std::nullopt, 200},
        {"-5 is used as 0", -5, 0},
        {"5000 is used as 1000", 5000, 1000},
        {"in range", 640, 640},
    };
    for (const Case &c : limits) {
        SCOPED_TRACE(c.name);
        std::remove(dir.file("UserMode.INI").c_str());
        if (c.stored)
            core::UserModeWriteInteger(std::string("P.") + kSetupKeyPicturesY, *c.stored);
        // Only the height is stored, so the width falls back to the caller's 200 and is written
        // back under the same prefix.
        const TPictureLimits read = ReadPictureLimits("P.", 200, 200);
        EXPECT_EQ(read.Y, c.expected);
        EXPECT_EQ(read.X, 200);
        EXPECT_NE(iniText().find("P.TSetupDlg.LetterEditor.Pictures.Dim.X=200"), std::string::npos);
    }
    // the height limit sets the column width, 1.1 times, not clamped on writing
    WritePictureLimits({100, 400}, "P.");
    // 400 x 1.1 = 440 lies within the 50 to 500 allowed for a column, so it is read as stored.
    EXPECT_EQ(ReadDefaultColWidth("P."), 440);
    WritePictureLimits({100, 1000}, "P.");
    // Reads the raw key before ReadDefaultColWidth can write anything back: 1000 x 1.1 = 1100 is
    // stored as it is, and only the reader holds it at 500.
    EXPECT_EQ(core::UserModeReadInteger(std::string("P.") + kSetupKeyColWidth, 0), 1100);
    EXPECT_EQ(ReadDefaultColWidth("P."), 500);
    WritePictureLimits({-3, 4000}, "P.");
    // The default of 1 differs from both expected limits, so 0 and 1000 can only come from the
    // stored pair.
    EXPECT_EQ(ReadPictureLimits("P.", 1, 1).X, 0);
    EXPECT_EQ(ReadPictureLimits("P.", 1, 1).Y, 1000);
    // sharpening is on until switched off
    EXPECT_TRUE(ReadPictureSharpen("P."));
    WritePictureSharpen(false, "P.");
    EXPECT_FALSE(ReadPictureSharpen("P."));
}
