/*
 * Exercises the editor's main menu, its popup and the actions behind them: templates,
 * spreadsheets, settings, screen capture, font reset and the automatic shrinking of pictures.
 * Modal windows are answered by the test: file dialogs take queued answers and record their
 * requests, QuestionAnswers replies to questions, and whenShown handlers work inside a form. All
 * of these must be set up before the call that opens the window, since that call blocks. Results
 * are read as captions, item dumps and picture sizes. The resizer's registration, the snapshot
 * source, the sound output and the default font are shared by the whole program, so a test that
 * changes one has to leave it as the next test expects it.
 */
#include "LongTextFixture.h"

#include "controls/edits/FloatEdit.h"
#include "core/FileAccess.h"
#include "editor/commands/RVAPopupMenu.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionModule.h"
#include "editor/longtext/SetupDlg.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/ClassRegistry.h"
#include "platform/desktop/DesktopSnapshot.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"
#include "ui/ScreenCapture.h"
#include "ui/Wave.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include "support/DialogDriver.h"
#include "support/RecordingFileDialogs.h"
#include "support/WidgetEvents.h"

#include <QMessageBox>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>

using namespace office;
using namespace longtexttest;

namespace {

// Reads the direct children only and does not enter submenus. A separator shows up as "-".
std::vector<std::string> captions(widgets::TMenuItem *parent)
{
    std::vector<std::string> result;
    for (int i = 0; i < parent->Count(); ++i)
        result.push_back(parent->Items(i)->Caption());
    return result;
}

// A desktop that can be read.
class FixedDesktop final : public platform::SnapshotSource
{
public:
    // The tests flip the member while the source is installed, so one object plays both kinds of
    // desktop.
    bool available() const override { return m_available; }
    platform::DesktopSnapshot snapshot() const override
    {
        // A caller that asks in spite of available() gets an empty snapshot.
        if (!m_available)
            return {};
        // Must be large enough for the capture test, which drags to the point (310, 260).
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return {image, QPoint(0, 0)};
    }
    bool m_available = true;
};

// Installs itself for its lifetime and then sets the output to null, not to the previous one. Two
// of them must therefore not overlap.
struct SilentSounds final : widgets::SoundOutput
{
    SilentSounds() { widgets::setSoundOutput(this); }
    ~SilentSounds() override { widgets::setSoundOutput(nullptr); }
    void PlayWave(const std::string &) override {}
};

// The sizes of the pictures of a document, in order.
std::vector<QSize> pictureSizes(platform::RichDocument &document)
{
    // Reports the size of the stored image itself, so shrinking is seen only when the pixels were
    // really scaled. A picture item must have a graphic, as the pointer is not checked, and
    // callers that take back() need at least one picture.
    std::vector<QSize> sizes;
    for (const platform::RichItem &item : document.items())
        if (item.isPicture())
            sizes.push_back(item.Picture.Graphic.graphic->size());
    return sizes;
}

// Adds a template folder below the test's directory and file dialogs that answer from a list.
class LongTextMenuTest : public LongTextTest
{
protected:
    // Ends in a slash because file names are appended directly. It has to be the folder the editor
    // itself uses; the template test compares it with the folder the dialog is asked to open.
    std::string templateFolder() const { return dir.path() + "db/L2ROOT_GLOBALTEMPLATES/"; }

    // Templates are plain native documents without the value block that stored texts have in
    // front.
    void writeTemplate(const std::string &name, platform::RichDocument &document)
    {
        core::EnsureFolderPath(templateFolder());
        testsupport::writeFileBytes(templateFolder() + name, platform::SaveNative(document));
    }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the dialogs still exist.
    testsupport::RecordingFileDialogs dialogs;
    testsupport::FileDialogsScope dialogScope{dialogs};
};

} // namespace

// The main menu lists the shared commands and the editor's own items in their fixed order.
TEST_F(LongTextMenuTest, TheMainMenuHoldsTheCommandsAndItemsInOrder)
{
    // Captions are single-byte strings. "\xD6" stands apart from "ffnen" because a hex escape
    // takes every hex digit that follows, and f is one; "einf\xFCgen" needs no split, as g ends
    // the escape.
    const std::vector<std::pair<std::string, std::string>> shared = {
        {"rvActionNew1", "Neu"},
        {"rvActionOpen1",
         "\xD6"
         "ffnen"},
        {"rvActionSave1", "Speichern"},
        {"rvActionSaveAs1", "Speichern unter"},
        {"rvActionExport1", "Exportieren"},
        {"rvActionPrintPreview1", "Druckvorschau"},
        {"rvActionPrint1", "Drucken"},
        {"rvActionInsertPageBreak1", "Seitenumbruch"},
        {"rvActionRemovePageBreak1", "Umbruch entfernen"},
        {"rvActionItemProperties1", "Eigenschaften"},
        {"rvActionSelectAll1", "Alles markieren"},
        {"rvActionFind1", "Suchen"},
        {"rvActionFindNext1", "Weitersuchen"},
        {"rvActionReplace1", "Ersetzen"},
        {"rvActionCharCase1", "Gro\xDF/klein"},
        {"rvActionInsertFile1", "Datei einf\xFCgen"},
        {"rvActionInsertPicture1", "Bild einf\xFCgen"},
        {"rvActionInsertHLine1", "Linie"},
        {"rvActionInsertHyperlink1", "Hyperlink"},
        {"rvActionPasteSpecial1", "Inhalte einf\xFCgen"},
    };
    // The commands have to exist before the editor opens, since the menus take their captions from
    // them.
    for (const auto &[name, caption] : shared)
        command(name, caption);
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    widgets::TMenuItem *root = editor->MainMenu->Items();
    EXPECT_EQ(captions(root), (std::vector<std::string>{"Datei", "Bearbeiten", "Vorlagen"}));
    // "Öffnen" occurs twice in this menu, so an item cannot be told from the other by its caption
    // alone.
    EXPECT_EQ(captions(editor->MNU_FILE),
              (std::vector<std::string>{"Neu",
                                        "\xD6"
                                        "ffnen",
                                        "Speichern",
                                        "Speichern unter",
                                        "Exportieren",
                                        "Druckvorschau",
                                        "Drucken",
                                        "\xD6"
                                        "ffnen",
                                        "-",
                                        "Excel- oder CSV-Datei einf\xFCgen"}));
    // The position in this list matters further down, where an item is reached by its index.
    std::vector<std::string> edit = captions(editor->MNU_RVEDIT);
    EXPECT_EQ(edit,
              (std::vector<std::string>{"Bilder nicht automatisch zuschneiden",
                                        "Seitenumbruch",
                                        "Umbruch entfernen",
                                        "Eigenschaften",
                                        "Alles markieren",
                                        "Suchen",
                                        "Weitersuchen",
                                        "Ersetzen",
                                        "Gro\xDF/klein",
                                        "Datei einf\xFCgen",
                                        "Bild einf\xFCgen",
                                        "Linie",
                                        "Hyperlink",
                                        "Inhalte einf\xFCgen",
                                        "Symbol einf\xFCgen",
                                        "Alle Bilder zuschneiden",
                                        "Bild vom Bildschirm holen",
                                        "Alles auf Standardschrift",
                                        "-",
                                        "Vorgaben"}));
    EXPECT_EQ(captions(editor->MNU_TEMPLATES),
              (std::vector<std::string>{
                  "Aus Vorlage laden", "Aus Vorlage einf\xFCgen", "-", "Als Vorlage speichern"}));

    // A command item follows its command.
    auto *find = module.findChild<TrvAction *>(QStringLiteral("rvActionFind1"));
    // The caption changes after the menu was built. Counting from 0, index 5 of the edit menu is
    // "Suchen", which must now read "Finden".
    find->setCaption("Finden");
    EXPECT_EQ(editor->MNU_RVEDIT->Items(5)->Caption(), "Finden");
}

// The popup lists at most six templates, sorted, and offers "Aus Vorlage einfügen" when there
// is none or more than five.
TEST_F(LongTextMenuTest, ThePopupListsSixTemplatesAtMostAndOffersTheDialogBeyondFive)
{
    const std::string prefix = TemplateItemPrefix;
    // The limits lie at 5 and 6: five templates are all listed without the dialog, six are all
    // listed and still bring it, and with seven one is left out. With none the dialog is the only
    // way to a template.
    const struct
    {
        int templates;
        int listed;
        bool offersDialog;
    } cases[] = {{7, 6, true}, {6, 6, true}, {5, 5, false}, {0, 0, true}};
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    auto empty = textDocument(QStringLiteral("Vorlage"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templates);
        // Without this the files of a larger round would still be counted in the next one. The
        // editor stays the same, so the popup has to read the folder anew each time it is filled.
        std::filesystem::remove_all(templateFolder());
        // Odd numbers get ".RVF" and even ones ".rvf", so a listing that is strict about case
        // would lose half of the names.
        core::EnsureFolderPath(templateFolder());
        // Written in reverse order and mixed case, listed sorted.
        for (int i = c.templates; i >= 1; --i)
            writeTemplate("Vorlage" + std::to_string(i) + (i % 2 ? ".RVF" : ".rvf"), *empty);
        // Must be neither listed nor counted: in the round with five templates it would otherwise
        // make six and bring up the dialog.
        testsupport::writeFileBytes(templateFolder() + "notiz.txt", "kein RVF");
        // A new menu for each round, because AddPopupMenuItems adds to what is there.
        TRVAPopupMenu menu;
        editor->AddPopupMenuItems(menu);
        std::vector<std::string> listed;
        bool offered = false;
        for (const std::string &caption : captions(menu.Items())) {
            // rfind with position 0 matches only at the start, so this picks the captions that
            // begin with the prefix. What follows it is the template's name without its extension.
            if (caption.rfind(prefix, 0) == 0)
                listed.push_back(caption.substr(prefix.size()));
            offered = offered || caption == "Aus Vorlage einf\xFCgen";
        }
        std::vector<std::string> expected;
        // With seven files this expects "Vorlage1" to "Vorlage6"; "Vorlage7" sorts last and drops
        // out.
        for (int i = 1; i <= c.listed; ++i)
            expected.push_back("Vorlage" + std::to_string(i));
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(offered, c.offersDialog);
        const std::vector<std::string> all = captions(menu.Items());
        EXPECT_EQ(all.back(), "Alles auf Standardschrift");
        // Two separators in a row would appear if a group between them stayed empty, as the
        // template group does in the round without templates.
        for (std::size_t i = 1; i < all.size(); ++i)
            EXPECT_FALSE(all[i] == "-" && all[i - 1] == "-");
    }
}

// Loading a template into a modified text asks first; "Nein" keeps the text. A popup item
// inserts its template; template pictures keep their size while other insertions are shrunk,
// and the shrinking's registration is as it was before.
TEST_F(LongTextMenuTest, TemplatesAskBeforeReplacingAndKeepTheirPicturesSize)
{
    // The 800 x 600 picture is larger than the 200 x 200 limit both ways, so any shrinking would
    // show in its size.
    auto picturesTemplate = textDocument(QStringLiteral("Mit Bild"));
    platform::PictureInfo info;
    info.Graphic.graphic = picture(800, 600);
    platform::ItemWriter(*picturesTemplate, platform::DocumentPart{}).addPicture(info, 0, true);
    writeTemplate("Bild.RVF", *picturesTemplate);
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Mein Text"))));
    testsupport::showActive(editor.get());
    editor->RV->caretToEnd();
    // Makes the text modified, which is what brings up the question before a template replaces it.
    editor->RV->insertTextAsTyped(QStringLiteral("!"));
    const std::string edited = itemDump(editor->RV->richDocument());

    // A usable answer is ready although no dialog may open. If the editor went on after the
    // refusal, it would load this file and the dump below would differ.
    dialogs.answers = {templateFolder() + "Bild.RVF"};
    {
        // The block limits the prepared answer to this one load; texts collects the questions that
        // were asked.
        QuestionAnswers answers({widgets::mrCancel});
        editor->LoadFromTemplate();
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_NE(answers.texts[0].find("Weiter"), std::string::npos);
    }
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(itemDump(editor->RV->richDocument()), edited);

    // The editor switched the shrinking on (200 x 200); the second round finds it off.
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered);
        if (!registered)
            UnregisterPictureResizer();
        editor->RV->caretToEnd();
        // The file is called "Bild.RVF": the name on the item carries no extension and must be
        // found without regard to case.
        editor->InsertTemplateItem(TemplateItemPrefix + std::string("bild"));
        EXPECT_EQ(pictureSizes(editor->RV->richDocument()).back(), QSize(800, 600));
        // The insertion has to restore what it found. Switching the shrinking on afterwards in any
        // case would pass the first round and fail the second.
        EXPECT_EQ(PictureResizerRegistered(), registered);
        // The counter-check with an ordinary insertion: 800 x 600 into 200 x 200 is scaled by 1/4
        // to 200 x 150 while the resizer is registered, and keeps its size when it is not.
        editor->RV->insertPicture("p", picture(800, 600), platform::PictureVAlign::Baseline);
        EXPECT_EQ(pictureSizes(editor->RV->richDocument()).back(),
                  registered ? QSize(200, 150) : QSize(800, 600));
    }
    EXPECT_TRUE(editor->RV->modified());

    // A vanished template is ignored.
    const std::string before = itemDump(editor->RV->richDocument());
    // No file of that name exists. The call must return without an exception and without touching
    // the text.
    editor->InsertTemplateItem(TemplateItemPrefix + std::string("Weg"));
    EXPECT_EQ(itemDump(editor->RV->richDocument()), before);

    // Replaces the list, in which the first answer is still unused.
    dialogs.answers = {templateFolder() + "Bild.RVF"};
    {
        QuestionAnswers answers({widgets::mrOk});
        editor->LoadFromTemplate();
    }
    // Equal to the whole template, so nothing of the former text is left in front or behind.
    EXPECT_EQ(itemDump(editor->RV->richDocument()), itemDump(*picturesTemplate));
    // One request in all: neither the refused load nor the insertions by popup item opened a file
    // dialog.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filter, "Vorlage|*.RVF");
    EXPECT_EQ(dialogs.requests[0].defaultFolder, templateFolder());
    editor->hide();
}

// A template that cannot be read reports the error and leaves the open text, its undo steps
// and its modified flag as they were, whichever way the file is broken.
TEST_F(LongTextMenuTest, ABrokenTemplateLeavesTheTextAsItWas)
{
    auto good = textDocument(QStringLiteral("Vorlage mit etwas mehr Text"));
    const std::string whole = platform::SaveNative(*good);
    const struct
    {
        const char *name;
        std::string bytes;
    } cases[] = {{"cut in half", whole.substr(0, whole.size() / 2)},
                 {"header only", whole.substr(0, 16)}};
    // Both rounds use the same editor, so the second one also shows that it still works after a
    // failed load.
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Mein Text"))));
    editor->RV->caretToEnd();
    // Gives the text an undo step and the modified flag, the two things checked after the failure
    // besides the content.
    editor->RV->insertTextAsTyped(QStringLiteral(" und mehr"));
    const std::string edited = itemDump(editor->RV->richDocument());
    // Makes sure the dump really holds the typed words; otherwise the comparison below could pass
    // on a text that never had them.
    ASSERT_NE(edited.find("und mehr"), std::string::npos) << edited;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces are still recognised as native documents, so the failure comes from reading
        // the contents and not from a refused format.
        ASSERT_TRUE(platform::IsNativeFormat(c.bytes));
        core::EnsureFolderPath(templateFolder());
        testsupport::writeFileBytes(templateFolder() + "Kaputt.RVF", c.bytes);
        dialogs.answers = {templateFolder() + "Kaputt.RVF"};
        {
            // The question is confirmed, so the load gets as far as the broken file.
            QuestionAnswers answers({widgets::mrOk});
            EXPECT_ANY_THROW(editor->LoadFromTemplate());
        }
        // Holds only if the template is read completely before the open document is replaced.
        // Reading straight into the open document would leave it cut short.
        EXPECT_EQ(itemDump(editor->RV->richDocument()), edited);
        EXPECT_TRUE(editor->RV->modified());
        EXPECT_TRUE(editor->RV->canUndo());
    }
}

// "Als Vorlage speichern" appends ".rvf" unless the name already ends so in any case.
TEST_F(LongTextMenuTest, SaveAsTemplateAppendsRvfUnlessTheNameHasIt)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Vorlagetext"))));
    // Only the ending ".rvf" counts. Any other extension is treated as part of the name, so
    // "Brief3.txt" becomes "Brief3.txt.rvf".
    const struct
    {
        const char *answer;
        const char *written;
    } cases[]
        = {{"Brief", "Brief.rvf"}, {"Brief2.RVF", "Brief2.RVF"}, {"Brief3.txt", "Brief3.txt.rvf"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.answers = {templateFolder() + c.answer};
        editor->SaveAsTemplate();
        ASSERT_TRUE(core::FileExists(templateFolder() + c.written));
        // The file must be readable from its first byte as a native document, that is, without a
        // value block in front.
        platform::RichDocument reread;
        ASSERT_TRUE(
            platform::LoadNative(reread, testsupport::readFileBytes(templateFolder() + c.written)));
        EXPECT_EQ(itemDump(reread), "0/0+:Vorlagetext;");
    }
    // The name as typed must not exist beside the completed one.
    EXPECT_FALSE(core::FileExists(templateFolder() + "Brief"));
    // Tells that the dialog was opened for saving and not for opening a file.
    EXPECT_TRUE(dialogs.requests.back().save);
}

// A workbook with an empty first sheet gives one table in the default look; Booleans arrive
// as "Ja" and "Nein". An XLS sheet is inserted as well; a damaged file shows the reader's error.
TEST_F(LongTextMenuTest, SpreadsheetsBecomeTablesOneForEachSheetWithCells)
{
    // The two literals are joined by the compiler, so the directory macro has to end in a slash.
    const std::string data = TARVO_TEST_DATA_DIR "longtext/";
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Vor"))));
    editor->RV->caretToEnd();

    dialogs.answers = {data + "mappe.xlsx"};
    editor->InsertSpreadsheet();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].folderKey, "TLongText2Editor.Import");
    // The filter names only *.XLS, yet the answer above ends in ".xlsx" and is read all the same.
    EXPECT_EQ(dialogs.requests[0].filter, "Excel|*.XLS");
    std::vector<QTextTable *> tables;
    for (const platform::RichItem &item : editor->RV->richDocument().items())
        if (item.StyleNo == platform::rvsTable)
            tables.push_back(item.Table);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable *table = tables[0];
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    // The expected widths come from the function that sets the default look, so the test follows
    // when that look changes.
    platform::TableProperties look;
    SetDefaultTableLook(look);
    EXPECT_EQ(editor->RV->richDocument().tableProperties(table).BorderWidth, look.BorderWidth);
    EXPECT_EQ(editor->RV->richDocument().tableProperties(table).CellBorderWidth,
              look.CellBorderWidth);
    // A cell may hold several items; their texts are joined in order, as UTF-8.
    const auto cell = [&](int r, int c) {
        std::string text;
        for (const platform::RichItem &item : editor->RV->richDocument().items({table, r, c}))
            text += item.Text.toStdString();
        return text;
    };
    // UTF-8 takes two bytes for the sharp s. The literal is split because the following e would be
    // read as part of the hex escape.
    EXPECT_EQ(cell(0, 0),
              "Stra\xC3\x9F"
              "e");
    // A number arrives as text with the German decimal comma.
    EXPECT_EQ(cell(0, 1), "12,5");
    EXPECT_EQ(cell(0, 2), "Ja");
    EXPECT_EQ(cell(1, 2), "Nein");
    // The last cell of the 3 x 4 table, so rows and columns are filled right to the edge.
    EXPECT_EQ(cell(2, 3), "Ende");

    std::vector<std::unique_ptr<platform::RichDocument>> read;
    // Calls the reader directly, without menu or dialog. It delivers separate documents in the
    // vector, here two.
    ImportSpreadsheet(data + "tabelle.xls", *editor->RV, -1, read, -1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NE(itemDump(*read[0]).find("Schraube"), std::string::npos);

    // Begins with the four signature bytes of a ZIP entry, the container of xlsx files, and has
    // nothing usable after them.
    testsupport::writeFileBytes(dir.file("kaputt.xlsx"), "PK\x03\x04 kaputt");
    dialogs.answers = {dir.file("kaputt.xlsx")};
    QString shown;
    // Registered before the click, because the message box blocks it. The handler notes the text
    // and closes the box.
    testsupport::whenShown<QMessageBox>([&](QMessageBox &box) {
        shown = box.text();
        box.accept();
    });
    // Goes through the menu item, where the failure has to end in a message box instead of an
    // exception.
    editor->MNU_InsertSpreadsheet->Click();
    EXPECT_FALSE(shown.isEmpty());
    // A failed import must leave the shrinking switched on as well.
    EXPECT_TRUE(PictureResizerRegistered());
}

// "Alles auf Standardschrift" changes only the font names; sizes and styles stay.
TEST_F(LongTextMenuTest, AllToStandardFontChangesOnlyFontNames)
{
    auto document = std::make_unique<platform::RichDocument>();
    // Copied and appended like any further style; with one style in a new document its index is 1,
    // which the second text uses.
    platform::TextStyle big = document->styles().TextStyles[0];
    big.FontName = "Courier New";
    big.Size = 20;
    big.Style = platform::rvfsItalicBit;
    document->styles().TextStyles.push_back(big);
    document->restyle();
    platform::ItemWriter writer(*document, platform::DocumentPart{});
    writer.addText(QStringLiteral("klein "), 0, 0, true);
    writer.addText(QStringLiteral("gross"), 1, 0, false);
    // A setting of the whole program. The test ends by putting the usual name back, or later tests
    // would work with Tahoma.
    settings::QZHelperSetup().DefaultFontName = "Tahoma";
    auto editor = openEditor(storedText(nullptr, *document));
    // Lies inside "klein ", so a replacement that moved the caret to the start or the end would be
    // noticed.
    editor->RV->setCaretCharCount(2);
    editor->AllToStandardFont();
    EXPECT_EQ(editor->RV->caretCharCount(), 2);
    EXPECT_TRUE(editor->RV->modified());
    const platform::StyleSheet &styles = editor->RV->styles();
    // Each item's look is collected through its style number. Comparing the numbers themselves
    // would be too strict, since the change may add or renumber styles.
    std::vector<std::tuple<std::string, int, unsigned>> looks;
    for (const platform::RichItem &item : editor->RV->richDocument().items()) {
        const platform::TextStyle &style
            = styles.TextStyles[static_cast<std::size_t>(item.StyleNo)];
        looks.emplace_back(style.FontName, style.Size, style.Style);
    }
    // Only the first field changed: the first text keeps size 10 and no style bits, the second
    // keeps 20 and italic.
    EXPECT_EQ(looks,
              (std::vector<std::tuple<std::string, int, unsigned>>{
                  {"Tahoma", 10, 0}, {"Tahoma", 20, platform::rvfsItalicBit}}));
    settings::QZHelperSetup().DefaultFontName = platform::DefaultFontName;
}

// "Vorgaben" opens the settings dialog with the editor's prefix and 200 x 200.
TEST_F(LongTextMenuTest, VorgabenOpensWith200By200)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    // A value the dialog does not show: if it never opened, the handler would not run and the
    // comparisons with 200 would fail.
    double x = -1;
    double y = -1;
    testsupport::whenShown<TSetupDlg>([&](TSetupDlg &dialog) {
        x = dialog.DCFloatEditX->Value();
        y = dialog.DCFloatEditY->Value();
        // Ends the modal dialog without accepting it, so that the click returns.
        dialog.reject();
    });
    editor->MNU_Settings->Click();
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
    // The key is expected in the settings although the dialog was rejected. It is made up of the
    // editor's class, the dialog's class and the prefix.
    EXPECT_NE(iniText().find("TDefaultLongTextEditor.TSetupDlg.LetterEditor.Pictures.Dim.X"),
              std::string::npos);
}

// The capture items are disabled where the desktop gives no picture.
TEST_F(LongTextMenuTest, TheCaptureItemFollowsTheSnapshotSource)
{
    // The source is handed over as a bare pointer to a local object, so it has to be taken back
    // before the test returns.
    FixedDesktop desktop;
    platform::setSnapshotSource(&desktop);
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available);
        // Set before the editor is made. Each round opens a new one, so the item's state does not
        // carry over from the last.
        desktop.m_available = available;
        auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
        EXPECT_EQ(editor->MNU_CaptureScreen->Enabled(), available);
        TRVAPopupMenu menu;
        editor->AddPopupMenuItems(menu);
        // The last item is "Alles auf Standardschrift", so the capture item is the one before it.
        const int last = menu.Items()->Count() - 1;
        EXPECT_EQ(menu.Items()->Items(last - 1)->Caption(), "Bild vom Bildschirm holen");
        EXPECT_EQ(menu.Items()->Items(last - 1)->Enabled(), available);
    }
    platform::setSnapshotSource(nullptr);
}

// A screen capture (its desktop snapshot injected) is pasted at its size while other pictures
// are shrunk, and the shrinking stays on.
TEST_F(LongTextMenuTest, AScreenCaptureIsPastedWithoutShrinking)
{
    FixedDesktop desktop;
    platform::setSnapshotSource(&desktop);
    // Keeps the test silent for its duration, whatever the capture plays.
    SilentSounds sounds;
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    testsupport::showActive(editor.get());
    editor->RV->caretToEnd();
    // Two modal windows, one inside the other. The handler for the inner form is registered first,
    // because FGOClick opens that form and returns only after the rectangle has been drawn.
    testsupport::whenShown<widgets::TCaptureTheRectDlg>([](widgets::TCaptureTheRectDlg &dialog) {
        testsupport::whenShown<widgets::TCaptureRectForm>([](widgets::TCaptureRectForm &form) {
            testsupport::mouseEvent(&form, QEvent::MouseButtonPress, {10, 10});
            testsupport::mouseEvent(&form, QEvent::MouseMove, {310, 260});
            testsupport::mouseEvent(&form, QEvent::MouseButtonRelease, {310, 260});
        });
        dialog.FGOClick();
        // Has to come after FGOClick, when there is a picture to accept.
        dialog.FOkClick();
    });
    editor->MNU_CaptureScreen->Click();
    ASSERT_EQ(pictureSizes(editor->RV->richDocument()).size(), 1u);
    // 310 - 10 = 300 and 260 - 10 = 250. Both exceed 200, so a capture that went through the
    // shrinking would be caught here.
    EXPECT_EQ(pictureSizes(editor->RV->richDocument()).back(), QSize(300, 250));
    EXPECT_TRUE(PictureResizerRegistered());
    // Pastes once more as an ordinary insertion, which is shrunk: 300 x 250 scaled by 2/3 is 200
    // wide and about 167 high. The height is only checked as below 200, which leaves the rounding
    // open.
    editor->RV->paste();
    EXPECT_EQ(pictureSizes(editor->RV->richDocument()).back().width(), 200);
    EXPECT_LT(pictureSizes(editor->RV->richDocument()).back().height(), 200);
    platform::setSnapshotSource(nullptr);
    editor->hide();
}

// While the form lives every picture is shrunk unless "Bilder nicht automatisch zuschneiden"
// is checked; after the form nothing is shrunk and the item's suspension is gone.
TEST_F(LongTextMenuTest, AutomaticShrinkingLivesWithTheFormAndItsToggle)
{
    // The starting condition: no form is open and no earlier test has left the shrinking on.
    EXPECT_FALSE(PictureResizerRegistered());
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("T"))));
    EXPECT_TRUE(PictureResizerRegistered());
    const auto insertedSize = [&] {
        // The picture goes to the end of the text, so the last size in the list is that of the new
        // one.
        editor->RV->caretToEnd();
        editor->RV->insertPicture("p", picture(600, 800), platform::PictureVAlign::Baseline);
        return pictureSizes(editor->RV->richDocument()).back();
    };
    // The height decides here: 800 to 200 is a factor of 1/4, which makes the width 150.
    EXPECT_EQ(insertedSize(), QSize(150, 200));
    editor->MNU_NoAutoShrink->Click();
    EXPECT_TRUE(editor->MNU_NoAutoShrink->Checked());
    EXPECT_EQ(insertedSize(), QSize(600, 800));
    editor->MNU_NoAutoShrink->Click();
    EXPECT_FALSE(editor->MNU_NoAutoShrink->Checked());
    EXPECT_EQ(insertedSize(), QSize(150, 200));
    // The item is checked again just before the form goes, so the form has to lift the suspension
    // itself. Left in place, it would keep the shrinking off in the next editor.
    editor->MNU_NoAutoShrink->Click();
    // Destroys the form.
    editor.reset();
    EXPECT_FALSE(PictureResizerRegistered());
    EXPECT_FALSE(ResizerSuspended());
}

// A sheet of 400 rows arrives whole, in one edit of the editor: the document changes (and is
// laid out) once, and one undo takes the table away again.
TEST_F(LongTextMenuTest, ASpreadsheetIsInsertedAsOneEdit)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Vor"))));
    platform::RichEditor &rv = *editor->RV;
    rv.caretToEnd();
    // Empties the undo list, so the single step at the end can only belong to the insertion.
    rv.clearUndo();
    const QString before = rv.richDocument().textDocument().toPlainText();
    int changes = 0;
    // QTextDocument reports the changes of one edit block together. A count of 1 therefore means
    // that the 800 cells were filled within a single block; filling them one by one would raise
    // the count and lay the document out each time.
    QObject::connect(&rv.richDocument().textDocument(),
                     &QTextDocument::contentsChange,
                     &rv,
                     [&changes](int, int, int) { ++changes; });
    // Calls the import directly, so no dialog is involved and any error would come out as an
    // exception.
    InsertSpreadsheetFile(rv, TARVO_TEST_DATA_DIR "longtext/xlsx_400_rows.xlsx");
    EXPECT_EQ(changes, 1);
    std::vector<QTextTable *> tables;
    for (const platform::RichItem &item : rv.richDocument().items())
        if (item.StyleNo == platform::rvsTable)
            tables.push_back(item.Table);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable *table = tables[0];
    EXPECT_EQ(table->rows(), 400);
    EXPECT_EQ(table->columns(), 2);
    const auto cell = [&](int r, int c) {
        std::string text;
        for (const platform::RichItem &item : rv.richDocument().items({table, r, c}))
            text += item.Text.toStdString();
        return text;
    };
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "Teil 1");
    // Row 399 counted from 0 is the 400th, so the table was not cut off.
    EXPECT_EQ(cell(399, 0), "400");
    EXPECT_EQ(cell(399, 1), "Teil 400");
    // One step has to be enough: a remaining part of the table would still show in the plain text.
    rv.undoStep();
    EXPECT_EQ(rv.richDocument().textDocument().toPlainText(), before);
}

// A read-only text: every item of the menus and of the popup that would change it is shown
// disabled, the items that save, show or find stay; the editor's own items, run anyway, leave
// the text as it is and ask nothing.
TEST_F(LongTextMenuTest, AReadOnlyTextShowsEveryChangingItemDisabledAndKeepsItsText)
{
    // Uses the program's real set of commands and makes it known before the editor opens. It is
    // declared first and so outlives the editor, whose menus refer to it.
    TrvActionsResource commands;
    SetLongTextActionsModule(&commands);
    auto plain = textDocument(QStringLiteral("Vorlage"));
    core::EnsureFolderPath(templateFolder());
    writeTemplate("Gruss.RVF", *plain);
    // Value 2 set to "1" is what makes the text read-only.
    const std::map<int, std::string> values{{2, "1"}};
    auto editor = openEditor(storedText(&values, *textDocument(QStringLiteral("Gesperrt"))));
    ASSERT_TRUE(editor->RV->isReadOnly());
    // Brings the enabled states up to date at once, so the checks below read them for the locked
    // text.
    commands.ActionList1->UpdateActions();

    const auto caption = [&](const char *name) { return commands.Action(name)->Caption(); };
    // The commands' captions are asked from the commands, while the editor's own items are given
    // literally. The lookup goes by caption, so items that share one are expected to be in the
    // same state.
    const std::set<std::string> stayEnabled = {caption("rvActionSave1"),
                                               caption("rvActionSaveAs1"),
                                               caption("rvActionExport1"),
                                               caption("rvActionSelectAll1"),
                                               caption("rvActionFind1"),
                                               caption("rvActionFindNext1"),
                                               caption("rvActionInsertHyperlink1"),
                                               "Bilder nicht automatisch zuschneiden",
                                               "Vorgaben",
                                               "Als Vorlage speichern"};
    // Printing depends on the printers of the machine.
    const std::set<std::string> printing
        = {caption("rvActionPrintPreview1"), caption("rvActionPrint1")};
    int checked = 0;
    for (widgets::TMenuItem *menu : {editor->MNU_FILE, editor->MNU_RVEDIT, editor->MNU_TEMPLATES}) {
        for (int i = 0; i < menu->Count(); ++i) {
            const std::string name = menu->Items(i)->Caption();
            if (name == "-" || printing.count(name))
                continue;
            SCOPED_TRACE(name);
            // Checked both ways: an item missing from the set must be disabled, one in the set
            // must be enabled.
            EXPECT_EQ(menu->Items(i)->Enabled(), stayEnabled.count(name) == 1);
            ++checked;
        }
    }
    // Guards against items silently dropping out of the loop. Without separators and the two
    // printing items the file menu gives 7, the edit menu 19 and the template menu 3.
    EXPECT_EQ(checked, 29);

    TRVAPopupMenu popup;
    editor->AddPopupMenuItems(popup);
    int templateItems = 0;
    for (int i = 0; i < popup.Items()->Count(); ++i) {
        widgets::TMenuItem *item = popup.Items()->Items(i);
        if (item->Caption() == "-")
            continue;
        SCOPED_TRACE(item->Caption());
        // The popup is stricter than the main menu: apart from separators, nothing in it stays
        // enabled.
        EXPECT_FALSE(item->Enabled());
        templateItems += item->Caption().find("Gruss") != std::string::npos ? 1 : 0;
    }
    // The template is still listed for a locked text, only disabled, so the loop has really
    // checked such an item.
    EXPECT_EQ(templateItems, 1);

    // Cleared so that the check at the end notices any command that marks the text as changed.
    editor->RV->setModified(false);
    const std::string before = itemDump(editor->RV->richDocument());
    // Working answers for the two commands that ask for a template. A command that failed to stop
    // would find a file and change the text.
    dialogs.answers = {templateFolder() + "Gruss.RVF", templateFolder() + "Gruss.RVF"};
    {
        // The prepared reply would allow a replacement. It must stay unused, as the empty list of
        // questions shows.
        QuestionAnswers answers({widgets::mrOk});
        editor->LoadFromTemplate();
        editor->InsertFromTemplate();
        editor->InsertTemplateItem(TemplateItemPrefix + std::string("Gruss"));
        // Takes the path directly, with no dialog or menu item before it that could stop it, so
        // this road has to respect the lock on its own.
        editor->LoadTemplateFile(templateFolder() + "Gruss.RVF", false);
        editor->InsertSpreadsheet();
        editor->InsertSymbol();
        editor->CaptureScreenPicture();
        editor->AllToStandardFont();
        EXPECT_TRUE(answers.texts.empty());
    }
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(itemDump(editor->RV->richDocument()), before);
    EXPECT_FALSE(editor->RV->modified());
}

namespace {

// The words of a message that are English, not German (lower case).
std::vector<std::string> englishWords(const std::string &message)
{
    // Compared by whole word, so "no" is not found inside a longer one. A word that German uses
    // too must not be added, or correct messages would fail; a file name quoted in a message is
    // checked like the rest.
    static const std::set<std::string> english
        = {"the",     "not",     "no",    "is",     "of",    "file",      "at",         "count",
           "exceeds", "regular", "ends",  "inside", "such",  "directory", "permission", "denied",
           "error",   "unknown", "could", "cannot", "read",  "data",      "more",       "than",
           "while",   "grew",    "past",  "too",    "large", "shorter",   "header"};
    std::vector<std::string> found;
    std::string word;
    // The added space ends the last word, which would otherwise never be looked up.
    for (const char c : message + ' ') {
        // The cast is needed because isalpha and tolower are undefined for negative values, and
        // umlauts are negative where char is signed. In the C locale an umlaut ends a word, so
        // "beschädigt" is looked up as "besch" and "digt".
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        // Separators in a row give an empty word, which is not in the list.
        if (english.count(word))
            found.push_back(word);
        word.clear();
    }
    return found;
}

} // namespace

// What the user reads when a load fails gives the reason in German: a template cut short,
// missing, or a pipe or a folder in its place; the output layouts file that is no regular
// file; a damaged spreadsheet.
TEST_F(LongTextMenuTest, FailedLoadsTellTheirReasonInGerman)
{
    auto editor = openEditor(storedText(nullptr, *textDocument(QStringLiteral("Mein Text"))));
    core::EnsureFolderPath(templateFolder());
    const std::string whole = platform::SaveNative(*textDocument(QStringLiteral("Vorlage")));
    const std::string folder = dir.path() + "kaputt/";
    core::EnsureFolderPath(folder);
    testsupport::writeFileBytes(folder + "Halb.RVF", whole.substr(0, whole.size() / 2));
    testsupport::writeFileBytes(folder + "Kopf.RVF", whole.substr(0, 16));
    // Opening a pipe for reading waits for a writer, and none ever comes. The loader has to look
    // at the kind of file before opening it, or the test would hang here.
    ASSERT_EQ(::mkfifo((folder + "Rohr.RVF").c_str(), 0600), 0);
    core::EnsureFolderPath(folder + "Ordner.RVF/");
    ASSERT_EQ(::mkfifo((folder + "Layouts.TXT").c_str(), 0600), 0);
    // A compound file's signature and nothing of its header after it.
    testsupport::writeFileBytes(folder + "Kaputt.xls",
                                std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                                    + std::string(100, '\0'));

    // A load that succeeds returns a text that contains none of the expected reasons, so the case
    // fails and prints it.
    const auto messageOf = [](const std::function<void()> &load) {
        try {
            load();
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string("(kein Fehler)");
    };
    const auto loadTemplate = [&](const std::string &name) {
        // The name is captured by value because the parameter is gone when the function runs
        // later. The folder and the editor are captured by reference and must outlive the table of
        // cases.
        return [&, name] { editor->LoadTemplateFile(folder + name, false); };
    };
    // The reason is only a piece of the message, so the rest may vary. In the first case it stops
    // after "(Byte ", where the position follows.
    const struct
    {
        const char *name;
        std::function<void()> load;
        const char *reason;
    } cases[] = {
        {"template cut in half",
         loadTemplate("Halb.RVF"),
         "unvollst\xE4ndig oder besch\xE4"
         "digt (Byte "},
        {"template with its header only", loadTemplate("Kopf.RVF"), "unvollst\xE4ndig"},
        {"missing template", loadTemplate("Fehlt.RVF"), "Datei nicht gefunden"},
        {"pipe as template", loadTemplate("Rohr.RVF"), "keine gew\xF6hnliche Datei"},
        {"folder as template", loadTemplate("Ordner.RVF"), "keine gew\xF6hnliche Datei"},
        {"pipe as output layouts",
         [&] {
             platform::MemTable layouts;
             layouts.loadFromFile(folder + "Layouts.TXT", platform::MemTableCsvFormat{});
         },
         "keine gew\xF6hnliche Datei"},
        {"missing output layouts",
         [&] {
             platform::MemTable layouts;
             layouts.loadFromFile(folder + "Fehlt.TXT", platform::MemTableCsvFormat{});
         },
         "Datei nicht gefunden"},
        {"damaged spreadsheet",
         [&] { InsertSpreadsheetFile(*editor->RV, folder + "Kaputt.xls"); },
         "Die Tabelle ist besch\xE4"
         "digt."},
    };
    // Taken once for all cases: each failure must leave the text as it was at the start, so
    // remains of an earlier case would show as well.
    const std::string text = itemDump(editor->RV->richDocument());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = messageOf(c.load);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The German reason alone is not enough. An English text of the system or of a reader
        // attached to it would be found here, and the message is printed with the failure.
        EXPECT_EQ(englishWords(message), std::vector<std::string>{}) << message;
        EXPECT_EQ(itemDump(editor->RV->richDocument()), text);
    }
}
