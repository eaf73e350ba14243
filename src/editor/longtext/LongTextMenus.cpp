// The main menu, the popup items, templates and inserts of the default long-text editor.

#include "core/FileAccess.h"
#include "core/FileDialogServices.h"
#include "editor/commands/RVAPopupMenu.h"
#include "editor/commands/RVActionExport.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionTextStyles.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "editor/longtext/SetupDlg.h"
#include "editor/pictures/RVPictureResizer.h"
#include "editor/print/CreatePDF.h"
#include "platform/ClassRegistry.h"
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PathNames.h"
#include "platform/files/SharedFile.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/sheet/Spreadsheet.h"
#include "platform/text/Cp1252.h"
#include "settings/QZHelperSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"
#include "ui/ScreenCapture.h"
#include "ui/SymbolDlg.h"
#include "ui/menus/OxMenus.h"

#include <QLayout>
#include <QTextCursor>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace office {

namespace {

// Used for comparing names without regard to case. The lambda takes unsigned char because
// std::toupper is undefined for negative values, which Cp1252 umlauts have where char is signed.
std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    return text;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    return text;
}

// Appends an item and returns a pointer that the parent menu owns. Handlers here may throw, as
// SaveAsTemplate does when writing fails, so the click runs through RunGuarded instead of calling
// them directly. Without a handler OnClick stays unset, as for submenu titles and the "-" entries.
widgets::TMenuItem *
addItem(widgets::TMenuItem *parent, const std::string &caption, std::function<void()> onClick = {})
{
    auto item = std::make_unique<widgets::ToxMenuItem>();
    item->setCaption(caption);
    if (onClick)
        item->OnClick = [onClick = std::move(onClick)](widgets::TMenuItem *) {
            platform::RunGuarded(onClick);
        };
    return parent->Add(std::move(item));
}

// Finds a command by its object name in the shared action module. The result is null when the
// module is absent or has no command of that name and type, so callers must test it.
platform::TBasicAction *sharedCommand(const char *name)
{
    QObject *module = LongTextActionsModule();
    return module ? module->findChild<platform::TBasicAction *>(QString::fromLatin1(name))
                  : nullptr;
}

// The menu item of a shared command: its caption, hint, image and state follow the command.
void addCommandItem(widgets::TMenuItem *parent, const char *name, platform::RichEditor *editor)
{
    platform::TBasicAction *command = sharedCommand(name);
    // A command the module lacks is left out of the menu without an error.
    if (!command)
        return;
    widgets::TMenuItem *item = addItem(parent, command->Caption());
    // The commands live in the shared module and can go away independently of this menu, so the
    // handlers hold guarded pointers. A click after the command is gone does nothing.
    const QPointer<platform::TBasicAction> bound(command);
    const QPointer<platform::RichEditor> target(editor);
    item->OnClick = [bound, target](widgets::TMenuItem *) {
        if (bound)
            platform::RunGuarded([&] { bound->ExecuteWith(target); });
    };
    auto follow = [item, bound] {
        if (!bound)
            return;
        item->setCaption(bound->Caption());
        item->Hint = bound->Hint();
        item->setImageIndex(bound->ImageIndex);
        item->setEnabled(bound->isEnabled());
        item->setChecked(bound->isChecked());
        item->setShortCut(bound->shortcut());
    };
    // The changed signal reports later changes only, so the first state is copied by hand.
    follow();
    // The menu is the connection's context: when it is destroyed, Qt drops the connection. That
    // matters because the lambda holds the item as a plain pointer.
    QObject::connect(command, &QAction::changed, parent->GetParentMenu(), follow);
}

// A template read whole: only a regular file of bounded size, so a pipe or a device put in the
// folder neither hangs nor empties the text.
std::string readTemplateFile(const std::string &fileName)
{
    QByteArray bytes;
    QString error;
    // File names are kept in Cp1252 and converted for Qt here; the error text goes the opposite
    // way so that the whole message has one encoding.
    if (platform::ReadRegularFile(
            platform::Cp1252::toQString(fileName), platform::kMaxInputFileBytes, bytes, &error)
        != platform::BoundedRead::Read)
        throw std::runtime_error("Die Vorlage " + fileName + " kann nicht gelesen werden: "
                                 + platform::Cp1252::fromQString(error));
    return bytes.toStdString();
}

} // namespace

// Builds the template folder's path below the database path and creates the folder if needed. An
// empty database path gives an empty result, which TemplateFiles treats as no templates. For
// "/data/db" the slash is added first, giving "/data/db/" followed by the folder name.
std::string TDefaultLongTextEditor::GetTemplateFolder()
{
    std::string database = settings::QZHelperSetup().DatabasePath;
    if (database.empty())
        return {};
    if (database.back() != '/')
        database += '/';
    const std::string folder = database + LongTextTemplateFolderName;
    std::error_code ec;
    // A failure to create the folder is not raised: the path is returned regardless, and reading
    // or writing there reports the trouble later.
    std::filesystem::create_directories(platform::osPath(folder), ec);
    return folder;
}

// Lists the template names without their folder, sorted without regard to case, for the popup menu
// and for InsertTemplateItem. The list is read from disk on each call, so templates saved
// meanwhile show up.
std::vector<std::string> TDefaultLongTextEditor::TemplateFiles()
{
    const std::string folder = GetTemplateFolder();
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened yields an empty loop instead
    // of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(platform::osPath(folder), ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        // Directory entries are UTF-8, while captions and file names in this editor are Cp1252.
        // The converted name is what later comes back through the menu caption.
        const std::string name = platform::Cp1252::fromUtf8(entry.path().filename().string());
        if (name.size() >= 3 && upperCase(name.substr(name.size() - 3)) == "RVF")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return upperCase(a) < upperCase(b);
    });
    return names;
}

// Replaces the text by a template or, with insert set, adds the template to it. Failures are
// thrown as runtime_error before the text is marked as modified. The read-only test is repeated
// here although the menu handlers make it too, because InsertTemplateItem relies on this one.
void TDefaultLongTextEditor::LoadTemplateFile(const std::string &fileName, bool insert)
{
    // A read-only text is neither replaced nor added to, and stays unmodified.
    if (RV->isReadOnly())
        return;
    {
        // Template pictures keep their size; the shrinking's registration is restored as found.
        TPictureResizerPause pause;
        const std::string bytes = readTemplateFile(fileName);
        if (insert) {
            if (!RV->insertNative(bytes))
                throw std::runtime_error("Die Vorlage " + fileName
                                         + " kann nicht eingef\xFCgt werden.");
        } else {
            // A load that fails empties the document it loads into: the template is read into
            // a scratch document first, so a broken one leaves the text as it was.
            std::string error;
            platform::RichDocument scratch;
            // The trial load starts from the editor's own styles, so it runs under the same
            // conditions as the real one.
            scratch.setStyles(RV->richDocument().styles());
            // A template cut short is refused, not loaded as far as it goes.
            platform::ImportOptions whole;
            whole.refuseIncomplete = true;
            // The second load runs only when the first succeeded, since || stops at the first true
            // operand. A template broken halfway therefore fails in scratch and the editor's
            // document is not touched.
            if (platform::LoadAnyFormat(scratch, bytes, 0, 0, whole, &error)
                    == platform::LoadedFormat::Failed
                || platform::LoadAnyFormat(RV->richDocument(), bytes, 0, 0, whole, &error)
                       == platform::LoadedFormat::Failed)
                throw std::runtime_error("Die Vorlage " + fileName
                                         + " kann nicht geladen werden: " + error);
            // The earlier undo steps describe the document that was just replaced, so they are
            // dropped. An insert keeps them, because the old text is still there.
            RV->clearUndo();
        }
        RV->reformat();
    }
    // The new content is not yet stored in the data object, so it counts as a change even though
    // it came straight from a file.
    RV->setModified(true);
}

void TDefaultLongTextEditor::LoadFromTemplate()
{
    if (RV->isReadOnly())
        return;
    // Asked only when there are changes to lose. InsertFromTemplate needs no such question because
    // it keeps the existing text.
    if (RV->modified()
        && !widgets::ShowQuestionBox(
            "Wenn Sie fortsetzen, gehen Ihre \xC4nderungen verloren.<br><b>Weiter</b>?"))
        return;
    const std::string fileName = core::ExecuteFileDialog(
        DefaultLongTextEditorClass, {}, "Vorlage|*.RVF", "RVF", GetTemplateFolder(), false, {});
    if (!fileName.empty())
        LoadTemplateFile(fileName, false);
}

void TDefaultLongTextEditor::InsertFromTemplate()
{
    if (RV->isReadOnly())
        return;
    const std::string fileName = core::ExecuteFileDialog(
        DefaultLongTextEditorClass, {}, "Vorlage|*.RVF", "RVF", GetTemplateFolder(), false, {});
    if (!fileName.empty())
        LoadTemplateFile(fileName, true);
}

// Turns the caption of a popup item back into a file and inserts it. AddPopupMenuItems builds the
// caption as TemplateItemPrefix plus the name without extension, so the two must stay in step. A
// caption of the prefix and "Brief" gives "BRIEF.RVF", which matches "Brief.rvf" or "brief.RVF" on
// disk. If the file has disappeared since the menu was built, nothing happens.
void TDefaultLongTextEditor::InsertTemplateItem(const std::string &caption)
{
    std::string name = caption;
    widgets::ReplaceTextIgnoreCase(name, TemplateItemPrefix, {});
    const std::string wanted = upperCase(name + ".RVF");
    // Another program may have written the name in other letter cases.
    for (const std::string &file : TemplateFiles())
        if (upperCase(file) == wanted) {
            LoadTemplateFile(GetTemplateFolder() + file, true);
            return;
        }
}

void TDefaultLongTextEditor::SaveAsTemplate()
{
    std::string fileName = core::ExecuteFileDialog(
        DefaultLongTextEditorClass, {}, "Vorlage|*.RVF", "RVF", GetTemplateFolder(), true, {});
    if (fileName.empty())
        return;
    // The extension is appended, not exchanged: "Brief.txt" becomes "Brief.txt.rvf", while
    // "Brief.RVF" stays as it is. TemplateFiles would not list the file without it.
    if (lowerCase(platform::ExtractFileExt(fileName)) != ".rvf")
        fileName += ".rvf";
    if (!platform::writeFileAtomic(fileName,
                                   platform::SaveNative(RV->richDocument(), RV->RVFOptions)))
        throw std::runtime_error("Die Vorlage " + fileName + " kann nicht gespeichert werden: "
                                 + platform::osErrorText(errno));
}

namespace {

// The extension alone picks the reader: .xlsx in either letter case goes to ReadXlsx, and other
// names go to ReadXls.
platform::sheet::Workbook readWorkbook(const std::string &fileName)
{
    return upperCase(platform::ExtractFileExt(fileName)) == ".XLSX"
               ? platform::sheet::ReadXlsx(fileName)
               : platform::sheet::ReadXls(fileName);
}

// Keeps empty sheets out, so that no table with zero rows or columns is requested from the writer.
bool hasCells(const platform::sheet::Sheet &sheet)
{
    return sheet.rows >= 1 && sheet.columns >= 1 && !sheet.cells.empty();
}

// One sheet as a table with the default look, each cell one paragraph of its text.
void writeSheet(platform::RichDocument &document,
                platform::ItemWriter &writer,
                const platform::sheet::Sheet &sheet,
                int style,
                int para)
{
    platform::TableProperties look;
    SetDefaultTableLook(look);
    QTextTable *table = writer.addTable(sheet.rows, sheet.columns, look, para);
    for (int row = 0; row < sheet.rows; ++row)
        for (int column = 0; column < sheet.columns; ++column) {
            const platform::sheet::Cell &cell = sheet.At(row, column);
            // Truth values are written as German words; the other kinds use the cell's own text.
            const std::string text = cell.kind == platform::sheet::CellKind::Boolean
                                         ? std::string(cell.boolean ? "Ja" : "Nein")
                                         : cell.AsText();
            // A writer of its own for each cell: the table part, row and column direct the text
            // into that cell, and the outer writer keeps its place behind the table.
            platform::ItemWriter cellWriter(document, {table, row, column});
            cellWriter.addText(platform::Cp1252::toQString(text), style, para, true);
        }
}

} // namespace

// Fills tables with one separate document per sheet that has cells, in the order of the sheets,
// and leaves the editor's document alone. Empty sheets are skipped, so positions in the result
// need not match sheet numbers. The documents take over the editor's styles, which styleNo and
// paraNo refer to. InsertSpreadsheetFile writes into the text instead.
void ImportSpreadsheet(const std::string &fileName,
                       platform::RichEditor &editor,
                       int styleNo,
                       std::vector<std::unique_ptr<platform::RichDocument>> &tables,
                       int paraNo)
{
    // Cleared before reading, so after a file that cannot be read the caller holds an empty list
    // and not the tables of an earlier import.
    tables.clear();
    const platform::sheet::Workbook book = readWorkbook(fileName);
    for (const platform::sheet::Sheet &sheet : book.sheets) {
        if (!hasCells(sheet))
            continue;
        auto document = std::make_unique<platform::RichDocument>();
        document->setStyles(editor.styles());
        // One edit for the whole table, not laid out after every cell; without a page size the
        // engine lays the table out only when it is asked to (the document is never shown).
        const QSizeF pageSize = document->textDocument().pageSize();
        document->textDocument().setPageSize(QSizeF(0, 0));
        QTextCursor batch(&document->textDocument());
        batch.beginEditBlock();
        platform::ItemWriter writer(*document, platform::DocumentPart{});
        // Negative style or paragraph numbers fall back to the first one, 0.
        writeSheet(*document, writer, sheet, std::max(styleNo, 0), std::max(paraNo, 0));
        batch.endEditBlock();
        // The page size returns after the edit block has ended, so the layout it asks for happens
        // once, on the complete table.
        document->textDocument().setPageSize(pageSize);
        tables.push_back(std::move(document));
    }
}

void TDefaultLongTextEditor::InsertSpreadsheet()
{
    if (RV->isReadOnly())
        return;
    const std::string fileName = core::ExecuteFileDialog(
        DefaultLongTextEditorClass, "TLongText2Editor.Import", "Excel|*.XLS", "XLS", {}, false, {});
    if (fileName.empty())
        return;
    InsertSpreadsheetFile(*RV, fileName);
}

// Replaces the selection, or inserts at the caret if nothing is selected, with one table per
// non-empty sheet. Style and paragraph 0 are used throughout.
void InsertSpreadsheetFile(platform::RichEditor &editor, const std::string &fileName)
{
    if (editor.isReadOnly())
        return;
    // Read whole before the document is touched: a file that cannot be read changes nothing.
    const platform::sheet::Workbook book = readWorkbook(fileName);
    // The tables are built where they go, in the first styles, as one edit laid out once when
    // it ends; the reformat is the restyle alone, and forcing the layout inside the edit would
    // swallow the edit's change report.
    platform::RichDocument &document = editor.richDocument();
    // Lives until the function returns, so removing the selection, adding the tables and the
    // restyle belong to one step.
    const platform::RichEditor::EditStep step(editor);
    QTextCursor at = editor.textCursor();
    at.removeSelectedText();
    platform::ItemWriter writer(document, at);
    for (const platform::sheet::Sheet &sheet : book.sheets)
        if (hasCells(sheet))
            writeSheet(document, writer, sheet, 0, 0);
    document.restyle();
}

void TDefaultLongTextEditor::InsertSymbol()
{
    if (RV->isReadOnly())
        return;
    widgets::TSymbolDlg dialog(nullptr);
    // The dialog reports symbols through this callback while exec is still running. Capturing this
    // is sound because the dialog ends within this method.
    dialog.OnSymbol = [this](const std::string &text) {
        RV->insertTextAsTyped(platform::Cp1252::toQString(text));
    };
    dialog.exec();
}

bool TDefaultLongTextEditor::CaptureEnabled()
{
    return widgets::ScreenCaptureAvailable();
}

void TDefaultLongTextEditor::CaptureScreenPicture()
{
    if (RV->isReadOnly())
        return;
    widgets::TCaptureTheRectDlg dialog(this);
    if (dialog.exec() != widgets::mrOk)
        return;
    // The pause must last beyond the paste, so that the captured picture goes in at its own size.
    // Both end with the method.
    TPictureResizerPause pause;
    RV->paste();
}

// Sets the default font name on the whole text and leaves sizes, bold and the like as they are. It
// borrows the shared font command, or a temporary one when the module has none, and runs it
// without its dialog.
void TDefaultLongTextEditor::AllToStandardFont()
{
    if (RV->isReadOnly())
        return;
    // The command works on the selection, so the user's own is kept here and put back after the
    // whole text has been selected.
    const QTextCursor selection = RV->textCursor();
    auto *command = qobject_cast<TrvActionFontEx *>(sharedCommand("rvActionFontEx1"));
    std::unique_ptr<TrvActionFontEx> own;
    if (!command) {
        own = std::make_unique<TrvActionFontEx>();
        command = own.get();
    }
    RV->selectEverything();
    command->UserInterface = false;
    // Limits the command to the font name; other properties in its Font are not applied.
    command->ValidProperties = platform::rvfpFontName;
    command->Font.setName(settings::QZHelperSetup().DefaultFontName);
    // Switches the dialog back on even when ExecuteTarget throws, since the shared command also
    // serves the toolbar and menus. It is declared after own, so it runs while a temporary command
    // still exists.
    struct UserInterfaceOn
    {
        TrvActionFontEx *command;
        ~UserInterfaceOn() { command->UserInterface = true; }
    } on{command};
    command->ExecuteTarget(RV);
    RV->setTextCursor(selection);
    RV->setModified(true);
}

void TDefaultLongTextEditor::ShrinkAllPicturesItem()
{
    ShrinkAllPicturesDialog(*RV, LongTextShrinkKeyPrefix, 100, 100);
}

// The item is worded negatively: checked means that automatic shrinking is suspended. Flipping it
// from unchecked to checked passes true to SetResizerSuspended.
void TDefaultLongTextEditor::ToggleAutoShrink()
{
    MNU_NoAutoShrink->setChecked(!MNU_NoAutoShrink->Checked());
    SetResizerSuspended(MNU_NoAutoShrink->Checked());
}

void TDefaultLongTextEditor::ShowEditorSettings()
{
    TSetupDlg dialog(this);
    dialog.KeyPrefix = LongTextKeyPrefix;
    dialog.DefaultX = 200;
    dialog.DefaultY = 200;
    dialog.exec();
}

// Creates the menu bar and the two top menus that BindActionsToMenus fills, so it has to run
// first. The form must already have a layout, because the menu bar is attached to it.
void TDefaultLongTextEditor::BuildMainMenu()
{
    MainMenu = new widgets::ToxMenu(this);
    layout()->setMenuBar(MainMenu->MenuBar());
    widgets::ApplyStandardMenuLook(*MainMenu, "Tarvo", 0x0080FF);
    MainMenu->setStyle(widgets::oxmWin97);
    MainMenu->setOwnerDraw(false);
    MNU_FILE = addItem(MainMenu->Items(), "Datei");
    MNU_RVEDIT = addItem(MainMenu->Items(), "Bearbeiten");
    MNU_NoAutoShrink = addItem(
        MNU_RVEDIT, "Bilder nicht automatisch zuschneiden", [this] { ToggleAutoShrink(); });
}

// Adds the shared commands to the menus in the order of the lists, followed by the editor's own
// items. It also sets up the table and export commands for this editor. UpdateOwnItems and
// AddPopupMenuItems use the items created here.
void TDefaultLongTextEditor::BindActionsToMenus()
{
    for (const char *name : {"rvActionNew1",
                             "rvActionOpen1",
                             "rvActionSave1",
                             "rvActionSaveAs1",
                             "rvActionExport1",
                             "rvActionPrintPreview1",
                             "rvActionPrint1",
                             "rvActionOpen1"})
        addCommandItem(MNU_FILE, name, RV);
    for (const char *name : {"rvActionInsertPageBreak1",
                             "rvActionRemovePageBreak1",
                             "rvActionItemProperties1",
                             "rvActionSelectAll1",
                             "rvActionFind1",
                             "rvActionFindNext1",
                             "rvActionReplace1",
                             "rvActionCharCase1",
                             "rvActionInsertFile1",
                             "rvActionInsertPicture1",
                             "rvActionInsertHLine1",
                             "rvActionInsertHyperlink1",
                             "rvActionPasteSpecial1"})
        addCommandItem(MNU_RVEDIT, name, RV);
    if (auto *table = qobject_cast<TrvActionInsertTable *>(sharedCommand("rvActionInsertTable1")))
        table->SettingsKeyPrefix = LongTextKeyPrefix;
    if (auto *exportCommand = qobject_cast<TrvActionExport *>(sharedCommand("rvActionExport1")))
        exportCommand->CustomFilter = "PDF-Dateien (*.pdf)|*.pdf";
    // Custom file operations, such as the PDF filter set above, are passed on to the PDF creator.
    // The guarded pointer is taken now, so PDFCreator has to be set before this method runs; once
    // it is destroyed, the handler leaves success and the other arguments unchanged.
    if (TRVAEvents *events = RVA_Events())
        events->OnCustomFileOperation =
            [pdf = QPointer<TCreatePDF>(PDFCreator)](QObject *sender,
                                                     platform::RichEditor *edit,
                                                     const std::string &fileName,
                                                     int operation,
                                                     int &saveFormat,
                                                     int &customFilterIndex,
                                                     bool &success) {
                if (pdf)
                    pdf->CustomFileOperation(
                        sender, edit, fileName, operation, saveFormat, customFilterIndex, success);
            };

    // The editor's own items.
    addItem(MNU_FILE, "-");
    MNU_InsertSpreadsheet
        = addItem(MNU_FILE, "Excel- oder CSV-Datei einf\xFCgen", [this] { InsertSpreadsheet(); });
    MNU_InsertSymbol = addItem(MNU_RVEDIT, "Symbol einf\xFCgen", [this] { InsertSymbol(); });
    MNU_ShrinkAll
        = addItem(MNU_RVEDIT, "Alle Bilder zuschneiden", [this] { ShrinkAllPicturesItem(); });
    MNU_CaptureScreen
        = addItem(MNU_RVEDIT, "Bild vom Bildschirm holen", [this] { CaptureScreenPicture(); });
    MNU_StandardFont
        = addItem(MNU_RVEDIT, "Alles auf Standardschrift", [this] { AllToStandardFont(); });
    addItem(MNU_RVEDIT, "-");
    MNU_Settings = addItem(MNU_RVEDIT, "Vorgaben", [this] { ShowEditorSettings(); });
    MNU_TEMPLATES = addItem(MainMenu->Items(), "Vorlagen");
    MNU_LoadTemplate = addItem(MNU_TEMPLATES, "Aus Vorlage laden", [this] { LoadFromTemplate(); });
    MNU_InsertTemplate
        = addItem(MNU_TEMPLATES, "Aus Vorlage einf\xFCgen", [this] { InsertFromTemplate(); });
    addItem(MNU_TEMPLATES, "-");
    MNU_SaveTemplate
        = addItem(MNU_TEMPLATES, "Als Vorlage speichern", [this] { SaveAsTemplate(); });
}

void TDefaultLongTextEditor::UpdateOwnItems()
{
    // Until BindActionsToMenus has run, the items are null and there is nothing to update.
    if (!MNU_InsertSpreadsheet)
        return;
    const bool writable = !RV->isReadOnly();
    for (widgets::TMenuItem *item :
         {MNU_InsertSpreadsheet, MNU_InsertSymbol, MNU_ShrinkAll, MNU_StandardFont})
        item->setEnabled(writable);
    // Needs a writable text as well as a platform that can capture the screen.
    MNU_CaptureScreen->setEnabled(writable && CaptureEnabled());
    const bool templates = !settings::QZHelperSetup().DatabasePath.empty();
    MNU_LoadTemplate->setEnabled(writable && templates);
    MNU_InsertTemplate->setEnabled(writable && templates);
    // Saving a template only reads the text, so a read-only one may be saved too; a template
    // folder is still required.
    MNU_SaveTemplate->setEnabled(templates);
}

// Extends the editor's popup with commands, templates and two of the editor's own items. The last
// two copy their state from the main menu, so BindActionsToMenus must have run, and UpdateOwnItems
// decides how current that state is.
void TDefaultLongTextEditor::AddPopupMenuItems(IRVAPopupMenu &menu)
{
    menu.AddSeparator();
    for (const char *name : {"rvActionInsertPageBreak1",
                             "rvActionRemovePageBreak1",
                             "rvActionParaNumbering1",
                             "rvActionParaBullets1",
                             "rvActionParaList1"})
        if (platform::TBasicAction *command = sharedCommand(name))
            menu.AddActionItem(command);
    auto *items = dynamic_cast<widgets::TCustomOxMenu *>(&menu);
    // AddClickItem is used without a result, so the item just added is reached as the last one in
    // the menu. Each call must directly follow its AddClickItem. If the menu is no TCustomOxMenu,
    // the states stay as they are.
    const auto enableLast = [items](bool enabled) {
        if (items && items->Items()->Count() > 0)
            items->Items()->Items(items->Items()->Count() - 1)->setEnabled(enabled);
    };
    if (!settings::QZHelperSetup().DatabasePath.empty()) {
        // Templates insert into the text: not into a read-only one.
        const bool writable = !RV->isReadOnly();
        const std::vector<std::string> templates = TemplateFiles();
        if (!templates.empty())
            menu.AddSeparator();
        for (std::size_t i = 0; i < templates.size() && i < MaxPopupTemplates; ++i) {
            menu.AddClickItem(
                TemplateItemPrefix + platform::ChangeFileExt(templates[i], {}),
                false,
                [this](widgets::TMenuItem *item) { InsertTemplateItem(item->Caption()); });
            enableLast(writable);
        }
        // The file dialog is offered when there is no template to list or the list has reached its
        // limit. With one template fewer than MaxPopupTemplates the names stand alone; at exactly
        // the limit they are all listed and the dialog item follows.
        if (templates.empty() || templates.size() >= MaxPopupTemplates) {
            menu.AddClickItem("Aus Vorlage einf\xFCgen", false, [this](widgets::TMenuItem *) {
                InsertFromTemplate();
            });
            enableLast(writable);
        }
    }
    menu.AddSeparator();
    menu.AddClickItem("Bild vom Bildschirm holen", false, [this](widgets::TMenuItem *) {
        CaptureScreenPicture();
    });
    enableLast(MNU_CaptureScreen->Enabled());
    menu.AddClickItem(
        "Alles auf Standardschrift", false, [this](widgets::TMenuItem *) { AllToStandardFont(); });
    enableLast(MNU_StandardFont->Enabled());
}

} // namespace office
