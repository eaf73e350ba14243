/*
 * Runs the character formatting commands on a live editor and checks which style number each piece
 * of text carries afterwards. A test adds styles to the sheet, writes text that refers to them by
 * number, and then either selects it or leaves the caret at its end, which decides whether a
 * command changes the text or only the typing style. StyledEditor::run points the command at the
 * editor and executes it. Results are read back from the text items and the style table, because a
 * command moves text to another style number and leaves the old style as it was. Event handlers
 * and dialog callbacks have to be in place before the command runs.
 */
#include "support/DialogDriver.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/richtext/RichTable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace office;
using platform::ItemWriter;
using platform::RichEditor;
using platform::TextStyle;

namespace {

// An editor with the command layer started; styles and text are built by each test.
struct StyledEditor
{
    // Declared before the editor, so the editor is destroyed first; DoneRVActions() in the
    // destructor body runs while both still exist.
    TRVAControlPanel panel;
    RichEditor editor;

    StyledEditor() { InitRVActions(); }
    ~StyledEditor() { DoneRVActions(); }

    // Starts from a default TextStyle, so the new style differs from it only in what `change`
    // sets. The returned number is what addText expects. A fresh sheet already holds style 0.
    int addStyle(const std::function<void(TextStyle &)> &change)
    {
        TextStyle style;
        change(style);
        return editor.styles().addTextStyle(style);
    }
    // Pass false for beginsParagraph to let a second run with another style follow in the same
    // paragraph.
    void addText(const QString &text, int styleNo, bool beginsParagraph = true)
    {
        ItemWriter(editor.richDocument(), platform::DocumentPart{})
            .addText(text, styleNo, 0, beginsParagraph);
    }
    // Gives one number per text item, in item order, with tables and other non-text items left
    // out. Only the given part is read, so text inside table cells shows up only when that cell is
    // passed as the part.
    std::vector<int> textStyles(const platform::DocumentPart &part = {})
    {
        std::vector<int> numbers;
        for (const platform::RichItem &item : editor.richDocument().items(part))
            if (item.isText())
                numbers.push_back(item.StyleNo);
        return numbers;
    }
    // The reference points into the style table itself, so take it after the last command that may
    // add a style. The cast is needed only because styles() is called here from a const method.
    const TextStyle &style(int number) const
    {
        return const_cast<RichEditor &>(editor).styles().TextStyles.at(
            static_cast<std::size_t>(number));
    }
    int styleCount() { return static_cast<int>(editor.styles().TextStyles.size()); }
    // Has to return void because of the ASSERT. A failure there ends this helper only; the calling
    // test carries on with its next line.
    template<typename Action>
    void run(Action &action)
    {
        action.setControl(&editor);
        ASSERT_TRUE(action.ExecuteWith(&editor));
    }
};

} // namespace

TEST(RVActionTextStylesTest, BoldTwiceGivesBackTheFirstStyleAndAddsOneStyleOnly)
{
    StyledEditor e;
    e.addText("Hallo Welt", 0);
    e.editor.selectEverything();
    ASSERT_EQ(e.styleCount(), 1);
    TrvActionFontBold bold;
    // Pointers are kept, not copies, so that the address check below can show that the handler was
    // given the entry stored in the table.
    std::vector<const TextStyle *> added;
    // Called when a style is really created. The first run adds style 1 and is reported; the
    // second finds style 0 again and must leave the list at one entry.
    RVA_Events()->OnAddStyle = [&](QObject *sender, const TRVAStyleInfo &info) {
        EXPECT_EQ(sender, &bold);
        added.push_back(info.Text);
    };
    e.run(bold);
    ASSERT_EQ(e.styleCount(), 2);
    EXPECT_EQ(e.textStyles(), std::vector<int>{1});
    EXPECT_EQ(e.style(1).Style, platform::rvfsBoldBit);
    EXPECT_FALSE(e.style(1).Standard);
    // The new style is a copy of the old one with one flag changed, so the font name has to carry
    // over.
    EXPECT_EQ(e.style(1).FontName, e.style(0).FontName);
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0], &e.style(1));
    // The check mark is compared after an explicit UpdateWith, which takes it from the selected
    // text.
    bold.UpdateWith(&e.editor);
    EXPECT_TRUE(bold.isChecked());

    e.run(bold); // checked: removes bold again and finds style 0
    EXPECT_EQ(e.textStyles(), std::vector<int>{0});
    EXPECT_EQ(e.styleCount(), 2);
    EXPECT_EQ(added.size(), 1U);
    bold.UpdateWith(&e.editor);
    EXPECT_FALSE(bold.isChecked());
    // The editor's own handler is back in place after each conversion.
    EXPECT_FALSE(e.editor.OnStyleConversion);
}

TEST(RVActionTextStylesTest, AStyleNeededHandlerDecidesTheNumber)
{
    StyledEditor e;
    e.addText("Text", 0);
    const int chosen = e.addStyle([](TextStyle &s) { s.Size = 30; });
    e.editor.selectEverything();
    // The handler gets the wanted style in info.Text and answers through styleNo. It picks a style
    // of size 30 that is not italic, so the text can only end up there if the command takes the
    // number as given.
    RVA_Events()->OnStyleNeeded
        = [&](QObject *, platform::StyleSheet &, const TRVAStyleInfo &info, int &styleNo) {
              ASSERT_NE(info.Text, nullptr);
              EXPECT_EQ(info.Text->Style, platform::rvfsItalicBit);
              styleNo = chosen;
          };
    TrvActionFontItalic italic;
    e.run(italic);
    EXPECT_EQ(e.textStyles(), std::vector<int>{chosen});
    // Style 0 and the chosen one: no italic style was created on the side.
    EXPECT_EQ(e.styleCount(), 2);
}

TEST(RVActionTextStylesTest, ProtectionKeepsTheStyle)
{
    struct Case
    {
        const char *name;
        unsigned protection;
        bool selected;
        bool changes;
    };
    // The two protections differ in reach. Do-not-auto-switch holds back the typing style only, so
    // selected text still changes; style protection holds back both.
    const Case cases[] = {
        {"typing style, do not auto-switch", platform::rvprDoNotAutoSwitch, false, false},
        {"selected text, do not auto-switch", platform::rvprDoNotAutoSwitch, true, true},
        {"selected text, style protected", platform::rvprStyleProtect, true, false},
        {"typing style, style protected", platform::rvprStyleProtect, false, false},
        {"typing style, unprotected", 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyledEditor e;
        const int guarded = e.addStyle([&](TextStyle &s) { s.Protection = c.protection; });
        e.addText("geschützt", guarded);
        if (c.selected)
            e.editor.selectEverything();
        else
            e.editor.caretToEnd();
        // The command must start from the guarded style, or an unchanged number below would prove
        // nothing.
        ASSERT_EQ(e.editor.currentTextStyle(), guarded);
        TrvActionFontUnderline underline;
        e.run(underline);
        // With a selection the text itself gets the new number; with a bare caret only the style
        // for the next typed text does.
        const int now = c.selected ? e.textStyles().at(0) : e.editor.currentTextStyle();
        EXPECT_EQ(now != guarded, c.changes);
        if (c.changes) {
            EXPECT_EQ(e.style(now).Style, platform::rvfsUnderlineBit);
        }
        // In the unprotected caret case the typing style moves on while the text already written
        // keeps its number, so the document still reports `guarded`.
        EXPECT_EQ(e.textStyles(),
                  c.selected && c.changes ? std::vector<int>{now} : std::vector<int>{guarded});
    }
}

TEST(RVActionTextStylesTest, SizeCommandsRoundHalfToEvenAndKeepTheirLimits)
{
    struct Case
    {
        const char *command;
        int before;
        int after;
    };
    // Grow and shrink go by a tenth of the size, the OnePoint commands by one. The lower limit
    // shows at 1, which would shrink to 0.9 and stays 1; the upper at 95, which would reach 104.5
    // and stops at 100. A negative size grows away from zero: -5 becomes -5.5 and then -6.
    const Case cases[] = {
        {"shrink", 10, 9},
        {"shrink", 1, 1},
        {"shrink", 15, 14}, // 13.5 -> 14
        {"grow", 5, 6},
        {"grow", 100, 100},
        {"grow", 25, 28}, // 27.5 -> 28
        {"grow", 95, 100},
        {"grow1", 100, 100},
        {"grow1", 12, 13},
        {"shrink1", 1, 1},
        {"shrink1", 12, 11},
        {"grow", -5, -6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.before));
        StyledEditor e;
        const int sized = e.addStyle([&](TextStyle &s) { s.Size = c.before; });
        e.addText("Größe", sized);
        e.editor.selectEverything();
        std::unique_ptr<TrvActionTextStyles> action;
        // Turned into a std::string so that == compares the characters and not two pointers.
        const std::string name = c.command;
        if (name == "shrink")
            action = std::make_unique<TrvActionFontShrink>();
        else if (name == "grow")
            action = std::make_unique<TrvActionFontGrow>();
        else if (name == "grow1")
            action = std::make_unique<TrvActionFontGrowOnePoint>();
        else
            action = std::make_unique<TrvActionFontShrinkOnePoint>();
        // The static type is the common base class, so the size rule of the concrete command is
        // reached through virtual calls.
        e.run(*action);
        EXPECT_EQ(e.style(e.textStyles().at(0)).Size, c.after);
        // An unchanged size finds the old style again.
        EXPECT_EQ(e.textStyles().at(0) == sized, c.before == c.after);
    }
}

// Builds a 2x2 table with "x" in each cell, all bold in the first round and with a plain last cell
// in the second. One plain cell is enough to clear the check mark.
TEST(RVActionTextStylesTest, BoldIsCheckedOverACellBlockOnlyWhenEveryTextInItIsBold)
{
    for (const bool oneCellPlain : {false, true}) {
        SCOPED_TRACE(oneCellPlain);
        StyledEditor e;
        const int boldStyle = e.addStyle([](TextStyle &s) { s.Style = platform::rvfsBoldBit; });
        ItemWriter w(e.editor.richDocument(), platform::DocumentPart{});
        // If the command looked at the whole document and not just at the block, this plain text
        // would clear the check mark in the first round too.
        w.addText("vor", 0, 0, true); // outside the block: plain
        QTextTable *table = w.addTable(2, 2, {}, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                ItemWriter cell(e.editor.richDocument(), platform::DocumentPart{table, r, c});
                const bool plain = oneCellPlain && r == 1 && c == 1;
                cell.addText("x", plain ? 0 : boldStyle, 0, true);
                if (r == 0 && c == 0)
                    cell.addLine(platform::LineInfo{}, 0); // no text: does not count
            }
        platform::RichTable(e.editor, table).selectRows(0, 2);
        // The check only means something with a real cell block; with a plain caret the command
        // would go by the caret's style.
        ASSERT_TRUE(e.editor.hasCellBlockSelection());
        TrvActionFontBold bold;
        bold.setControl(&e.editor);
        bold.UpdateWith(&e.editor);
        EXPECT_TRUE(bold.isEnabled());
        EXPECT_EQ(bold.isChecked(), !oneCellPlain);
    }
}

TEST(RVActionTextStylesTest, TogglesFollowTheCaretStyleAndAreUncheckedWhenDisabled)
{
    StyledEditor e;
    // Sets one value in each of three separate fields, so a toggle that reads or writes the wrong
    // field is noticed.
    const int rich = e.addStyle([](TextStyle &s) {
        s.StyleEx = platform::rvfsAllCaps;
        s.BiDiMode = platform::TextDirection::RightToLeft;
        s.Style = platform::rvfsStrikeOutBit;
    });
    e.addText("abc", rich);
    e.editor.caretToEnd();
    TrvActionFontAllCaps caps;
    TrvActionFontOverline overline;
    TrvActionTextRTL rtl;
    TrvActionTextLTR ltr;
    TrvActionFontStrikeout strike;
    // Overline and LTR are the counterparts: they share a field with caps and RTL but must stay
    // unchecked.
    const std::vector<std::pair<TrvAction *, bool>> expected
        = {{&caps, true}, {&overline, false}, {&rtl, true}, {&ltr, false}, {&strike, true}};
    for (const auto &[action, checked] : expected) {
        action->setControl(&e.editor);
        action->UpdateWith(&e.editor);
        EXPECT_EQ(action->isChecked(), checked) << action->metaObject()->className();
    }
    // Executing a checked toggle removes the flag from the typing style; LTR sets direction.
    e.run(caps);
    e.run(ltr);
    // Fetched after both commands, as each may have switched the typing style to a new number.
    // Strikeout was touched by neither and has to survive both.
    const TextStyle &typing = e.style(e.editor.currentTextStyle());
    EXPECT_EQ(typing.StyleEx, 0U);
    EXPECT_EQ(typing.BiDiMode, platform::TextDirection::LeftToRight);
    EXPECT_EQ(typing.Style, platform::rvfsStrikeOutBit);

    // The typing style still has strikeout at this point, so the check mark can only go away
    // because the command is disabled.
    strike.Disabled = true;
    strike.UpdateWith(&e.editor);
    EXPECT_FALSE(strike.isEnabled());
    EXPECT_FALSE(strike.isChecked());
}

TEST(RVActionTextStylesTest, TheExtendedFontDialogKeepsMixedNamesAndAppliesTheSize)
{
    StyledEditor e;
    // The two runs share the size but not the name. The dialog can therefore show 10 as the common
    // size, while the name box has to stay empty.
    const int arial = e.addStyle([](TextStyle &s) {
        s.FontName = "Arial";
        s.Size = 10;
    });
    const int courier = e.addStyle([](TextStyle &s) {
        s.FontName = "Courier New";
        s.Size = 10;
    });
    e.addText("Eins", arial);
    e.addText("Zwei", courier, false);
    e.editor.selectEverything();
    TrvActionFontEx fontEx;
    // A marker that differs from the expected empty name. Without it the test would also pass if
    // the dialog never opened.
    QString shownName = "not shown";
    QString shownSize;
    // Registered before the command runs, because run() comes back only after the dialog has been
    // closed, and this callback is what closes it.
    testsupport::whenShown<platform::TfrmRVFont>([&](platform::TfrmRVFont &form) {
        shownName = form.cmbFont->currentText();
        shownSize = form.cmbSize->currentText();
        // Only the size is edited. The name box is left empty, which must count as "keep each
        // run's own name" and not as an empty font name.
        form.cmbSize->setEditText("14");
        form.accept();
    });
    e.run(fontEx);
    EXPECT_EQ(shownName, QString());
    EXPECT_EQ(shownSize, "10");
    const std::vector<int> styles = e.textStyles();
    // Stops here on a wrong count, since both entries are indexed below. Applying the size must
    // not merge the two runs.
    ASSERT_EQ(styles.size(), 2U);
    EXPECT_EQ(e.style(styles[0]).FontName, "Arial");
    EXPECT_EQ(e.style(styles[1]).FontName, "Courier New");
    EXPECT_EQ(e.style(styles[0]).Size, 14);
    EXPECT_EQ(e.style(styles[1]).Size, 14);
}

TEST(RVActionTextStylesTest, TheExtendedFontCommandAppliesOnePropertyWithoutItsDialog)
{
    StyledEditor e;
    const int bold = e.addStyle([](TextStyle &s) { s.Style = platform::rvfsBoldBit; });
    e.addText("Eins", bold);
    e.editor.selectEverything();
    TrvActionFontEx fontEx;
    fontEx.UserInterface = false;
    // The mask decides which parts of Font reach the text. The name is taken over; size 30 is
    // ignored and the text keeps the default 10, and bold stays as well.
    fontEx.ValidProperties = platform::rvfpFontName;
    fontEx.Font.setName("Times New Roman");
    fontEx.Font.setSize(30); // not in the mask: stays
    e.run(fontEx);
    const TextStyle &now = e.style(e.textStyles().at(0));
    EXPECT_EQ(now.FontName, "Times New Roman");
    EXPECT_EQ(now.Size, 10);
    EXPECT_EQ(now.Style, platform::rvfsBoldBit);
}

TEST(RVActionTextStylesTest, ACancelledFontDialogAppliesNothing)
{
    StyledEditor e;
    e.addText("Eins", 0);
    e.editor.selectEverything();
    TrvActionFontEx fontEx;
    testsupport::whenShown<platform::TfrmRVFont>([](platform::TfrmRVFont &form) {
        // Changes something before rejecting, so that the test tells a discarded change from a
        // dialog nobody touched.
        form.cbB->setChecked(true);
        form.reject();
    });
    e.run(fontEx);
    EXPECT_EQ(e.textStyles(), std::vector<int>{0});
    EXPECT_EQ(e.styleCount(), 1);
}

TEST(RVActionTextStylesTest, TextColoursAndALinksHoverBackground)
{
    struct Case
    {
        const char *name;
        bool jump;
        platform::TColor hoverBack;
        platform::TColor expectHoverBack;
    };
    // The hover background follows the new background only for a link where both were equal
    // before: yellow on yellow turns to red on red. Lime on yellow stays lime, and text that is no
    // link keeps yellow.
    const Case cases[] = {
        {"link with equal hover background", true, platform::clYellow, platform::clRed},
        {"link with own hover background", true, platform::clLime, platform::clLime},
        {"plain text keeps its hover field", false, platform::clYellow, platform::clYellow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyledEditor e;
        const int link = e.addStyle([&](TextStyle &s) {
            s.Jump = c.jump;
            s.BackColor = platform::clYellow;
            s.HoverBackColor = c.hoverBack;
            s.HoverColor = platform::clBlue;
        });
        e.addText("verweis", link);
        e.editor.selectEverything();
        TrvActionFontBackColor back;
        // No colour dialog opens in this mode; the command applies the colour given through
        // setColor.
        back.UserInterface = rvacNone;
        back.setColor(platform::clRed);
        TrvActionFontColor fore;
        fore.UserInterface = rvacNone;
        fore.setColor(platform::clGreen);
        // Yellow although red was just set: the current colour comes from the text, not from the
        // command. It has to be read before the run, which turns the text red.
        EXPECT_EQ(back.GetCurrentColor(e.editor), platform::clYellow);
        e.run(back);
        e.run(fore);
        const TextStyle &now = e.style(e.textStyles().at(0));
        EXPECT_EQ(now.BackColor, platform::clRed);
        EXPECT_EQ(now.HoverBackColor, c.expectHoverBack);
        EXPECT_EQ(now.Color, platform::clGreen);
        // The text colour goes to green while the hover colour of its own stays blue.
        EXPECT_EQ(now.HoverColor, platform::clBlue);
    }
}

TEST(RVActionTextStylesTest, TheSystemFontDialogStartsFromTheCaretStyleAndAppliesItsFont)
{
    StyledEditor e;
    const int red = e.addStyle([](TextStyle &s) {
        s.FontName = "DejaVu Sans";
        s.Size = 11;
        s.Color = platform::clRed;
    });
    e.addText("Schrift", red);
    e.editor.selectEverything();
    TrvActionFonts fonts;
    // Zero is no size the text has, so the comparison with 11 fails if the dialog was not shown.
    int shownSize = 0;
    testsupport::whenShown<QFontDialog>([&](QFontDialog &shown) {
        shownSize = shown.currentFont().pointSize();
        QFont font(QStringLiteral("DejaVu Sans"), 16);
        font.setItalic(true);
        shown.setCurrentFont(font);
        shown.accept();
    });
    e.run(fonts);
    EXPECT_EQ(shownSize, 11);
    const TextStyle &now = e.style(e.textStyles().at(0));
    EXPECT_EQ(now.Size, 16);
    // Compared as a whole value: the dialog's font replaces the style flags, so italic must be the
    // only one set.
    EXPECT_EQ(now.Style, platform::rvfsItalicBit);
    EXPECT_EQ(now.Color, platform::clRed); // the dialog keeps the colour

    // Without the dialog the command's own font goes to the text.
    fonts.UserInterface = false;
    fonts.Font.setSize(8);
    fonts.Font.setStyle(platform::fsBold);
    e.run(fonts);
    // Looked up again and not through `now`, which names the style from the first run. Bold has
    // replaced italic.
    EXPECT_EQ(e.style(e.textStyles().at(0)).Size, 8);
    EXPECT_EQ(e.style(e.textStyles().at(0)).Style, platform::rvfsBoldBit);
}

TEST(RVActionTextStylesTest, TheTextColourDialogStartsOnTheCaretColourAndColoursTheSelection)
{
    StyledEditor e;
    const int green = e.addStyle([](TextStyle &s) { s.Color = platform::clGreen; });
    e.addText("Farbe", green);
    e.editor.selectEverything();
    TrvActionFontColor color;
    color.UserInterface = rvacColorDialog;
    // A default QColor is invalid and equals no real colour, so this also shows that the dialog
    // opened.
    QColor started;
    testsupport::whenShown<QColorDialog>([&](QColorDialog &dialog) {
        started = dialog.currentColor();
        dialog.setCurrentColor(QColor(0, 0, 255));
        dialog.accept();
    });
    e.run(color);
    EXPECT_EQ(started, platform::toQColor(platform::clGreen));
    EXPECT_EQ(platform::toQColor(e.style(e.textStyles().at(0)).Color), QColor(0, 0, 255));
    // Style 0, the green style and the one new blue style.
    EXPECT_EQ(e.styleCount(), 3);
}
