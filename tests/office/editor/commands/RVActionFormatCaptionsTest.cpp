/*
 * Builds formatting commands one after another and checks the German caption and hint that each
 * takes from the message table. A factory creates an action, Localize() fills in its texts, and
 * the results are compared with the expected row and with the text one number higher. The message
 * layer is shared state: InitRVActions() comes before the first action and DoneRVActions() after
 * the last one has been destroyed. A second, separate test checks the keyboard shortcuts on
 * freshly constructed actions and needs neither call.
 */
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionFillColor.h"
#include "editor/commands/RVActionParaStyles.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace office;

TEST(RVActionFormatCaptionsTest, EveryFormattingCommandShowsItsMessageAndTheHintAfterIt)
{
    InitRVActions();
    struct Case
    {
        // A factory instead of a finished action, so that construction happens inside the loop,
        // one command at a time, after InitRVActions() has run.
        std::function<std::unique_ptr<TrvCustomAction>()> make;
        // Number of the caption. The hint is expected directly after it, so 164 for "&Fett" means
        // hint 165.
        int message;
        const char *caption; // UTF-8
    };
    // The null pointer carries nothing but its type and is not dereferenced. The returned lambda
    // captures nothing, so it can be stored in the table after the tag is gone.
    const auto make = [](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [] { return std::unique_ptr<TrvCustomAction>(new T); };
    };
    // Two commands may share a number: TrvActionFonts and TrvActionFontEx both use 162, the two
    // paragraph colour commands both use 100.
    const Case cases[] = {
        {make((TrvActionFontBold *)nullptr), 164, "&Fett"},
        {make((TrvActionFontItalic *)nullptr), 166, "&Kursiv"},
        {make((TrvActionFontUnderline *)nullptr), 168, "&Unterstrichen"},
        {make((TrvActionFontStrikeout *)nullptr), 170, "&Durchgestrichen"},
        {make((TrvActionFontAllCaps *)nullptr), 180, "&Alles Großbuchstaben"},
        {make((TrvActionFontOverline *)nullptr), 182, "&Linie über Text"},
        {make((TrvActionTextLTR *)nullptr), 196, "Text Links nach Rechts"},
        {make((TrvActionTextRTL *)nullptr), 198, "Text Rechts nach Links"},
        {make((TrvActionFontGrow *)nullptr), 172, "Schriftart ver&größern"},
        {make((TrvActionFontShrink *)nullptr), 174, "Sc&hriftart verkleinern"},
        {make((TrvActionFontGrowOnePoint *)nullptr), 176, "Schriftart um einen Punkt verg&rößern"},
        {make((TrvActionFontShrinkOnePoint *)nullptr),
         178,
         "Schriftart um einen Punkt verkleinern"},
        {make((TrvActionFonts *)nullptr), 162, "&Schriftart..."},
        {make((TrvActionFontEx *)nullptr), 162, "&Schriftart..."},
        {make((TrvActionFontColor *)nullptr), 184, "Text &Farbe..."},
        {make((TrvActionFontBackColor *)nullptr), 186, "Text Hinter&grund Farbe..."},
        {make((TrvActionParagraph *)nullptr), 84, "&Absatz..."},
        {make((TrvActionParaColor *)nullptr), 100, "Absatz &Hintergrundfarbe..."},
        {make((TrvActionParaColorAndPadding *)nullptr), 100, "Absatz &Hintergrundfarbe..."},
        {make((TrvActionWordWrap *)nullptr), 90, "&Zeilenumbruch"},
        {make((TrvActionAlignLeft *)nullptr), 92, "&Linksbündig"},
        {make((TrvActionAlignRight *)nullptr), 94, "&Rechtsbündig"},
        {make((TrvActionAlignCenter *)nullptr), 96, "&Zentriert"},
        {make((TrvActionAlignJustify *)nullptr), 98, "&Blocksatz"},
        {make((TrvActionParaLTR *)nullptr), 192, "Links nach Rechts"},
        {make((TrvActionParaRTL *)nullptr), 194, "Rechts nach Links"},
        {make((TrvActionIndentInc *)nullptr), 86, "&Einzug vergrößern"},
        {make((TrvActionIndentDec *)nullptr), 88, "Einzug &verkleinern"},
        {make((TrvActionLineSpacing100 *)nullptr), 102, "&Einfacher Zeilenabstand"},
        {make((TrvActionLineSpacing150 *)nullptr), 104, "1,5-facher Zeile&nabstand"},
        {make((TrvActionLineSpacing200 *)nullptr), 106, "&Doppelter Zeilenabstand"},
        {make((TrvActionParaBorder *)nullptr), 108, "A&bsatz Rahmen und Hintergrundfarbe..."},
        {make((TrvActionColor *)nullptr), 72, "Hintergrundf&arbe..."},
        {make((TrvActionFillColor *)nullptr), 74, "&Füllfarbe..."},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<TrvCustomAction> action = c.make();
        // Without the class name a failure would not tell which of the table's rows it belongs to.
        SCOPED_TRACE(action->metaObject()->className());
        action->Localize();
        EXPECT_EQ(action->MessageNumber, c.message);
        // The caption holds Cp1252 bytes and the table UTF-8, so "ü" is one byte here and two
        // there. Both sides are turned into QString before they are compared.
        EXPECT_EQ(platform::Cp1252::toQString(action->Caption()), QString::fromUtf8(c.caption));
        EXPECT_EQ(action->Hint(), platform::RvaText(c.message + 1));
        // If the message were missing and gave an empty text on both sides, the comparison above
        // would still pass.
        EXPECT_FALSE(action->Hint().empty());
    }
    DoneRVActions();
}

TEST(RVActionFormatCaptionsTest, BoldItalicAndUnderlineCarryTheirShortcuts)
{
    EXPECT_EQ(TrvActionFontBold().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(TrvActionFontItalic().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(TrvActionFontUnderline().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_TRUE(TrvActionFontStrikeout().shortcut().isEmpty());
}
