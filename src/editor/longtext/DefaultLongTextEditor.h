#pragma once

#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/LongText2Editor.h"
#include "platform/richtext/RichDocument.h"

#include <QPointer>

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QFrame;
class QLabel;
class QTextTable;
class QToolButton;

namespace platform {
class Graphic;
class MemoryStream;
class RichEditor;
class RichRuler;
} // namespace platform

namespace widgets {
class TFlatButton;
class TMenuItem;
class ToxMenu;
class TsCheckBox;
class TSizeGrip;
} // namespace widgets

namespace office {

class IRVAPopupMenu;
class TCreatePDF;
class THTMLOleDrop;

inline constexpr const char *DefaultLongTextEditorClass = "TDefaultLongTextEditor";
// The toolbar of the editor: tables row, spell button, no hyperlink button, the toolbar sizes
// its host, no menu row.
inline constexpr std::uint16_t LongTextToolbarFlags = 300;
// The keys of the editor's user-mode settings.
inline constexpr const char *LongTextFormKey = "TDefaultLongTextEditor.Form";
inline constexpr const char *LongTextColSpanKey = "TDefaultLongTextEditorKey.ColSpan";
inline constexpr const char *LongTextImageHeightKey = "TDefaultLongTextEditor.ImageHeigthCheck";
inline constexpr const char *LongTextKeyPrefix = "TDefaultLongTextEditor.";
inline constexpr const char *LongTextShrinkKeyPrefix = "TDefaultLongTextEditor.PictureShrink.";
inline constexpr const char *LongTextTemplateFolderName = "L2ROOT_GLOBALTEMPLATES/";
// The popup template items' caption in front of the template's name.
inline constexpr const char *TemplateItemPrefix
    = "</b><FONT color=\"#808080\">Einf\xFCgen: </Font><b><FONT color=\"#0000FF\">";
// At most this many templates are listed in the popup.
inline constexpr int MaxPopupTemplates = 6;

// The column-span modes a long text is laid out with.
inline constexpr char ColSpanAsLongText = '\0'; // "Wie Langtext"
inline constexpr char ColSpanFull = 'C';        // "Maximal"
inline constexpr char ColSpanLow = 'B';         // "Elegant"

// The command set the editor's menus and restricted mode use: the one set here (tests), else
// the controller's action data module. The commands are found by their object names
// ("rvActionNew1", ...).
QObject *LongTextActionsModule();
void SetLongTextActionsModule(QObject *module);

// The suite's standard editor of long texts ("Text bearbeiten"): a rich-text editor with
// rulers, the shared toolbar, its own main menu and a bottom bar with the options that travel
// with the text, a restricted (read-only) mode, a print-size check of pictures, a preview
// through the caller, templates and inserts.
class TDefaultLongTextEditor final : public TCustomLongText2Editor
{
    Q_OBJECT

public:
    Q_INVOKABLE TDefaultLongTextEditor();
    ~TDefaultLongTextEditor() override;

    QFrame *PT;
    QFrame *Panel3;
    QFrame *Panel5;
    QFrame *PLEFTTOP;
    platform::RichRuler *RVRulerHorz;
    QFrame *Panel7;
    platform::RichRuler *RVRulerVert;
    platform::RichEditor *RV;
    QFrame *Panel1;
    QFrame *Panel2;
    widgets::TsCheckBox *SC_PRINT;
    QLabel *LabelWidth;
    QToolButton *F_FullColSpan;
    QToolButton *F_LowColSpan;
    QToolButton *F_NoColSpan;
    widgets::TsCheckBox *SC_SAVESPAN;
    QFrame *Panel4;
    widgets::TFlatButton *FPREVIEW;
    widgets::TFlatButton *FOK;
    widgets::TFlatButton *FCLOSE;
    widgets::TSizeGrip *SizeGrip = nullptr;

    TCreatePDF *PDFCreator = nullptr;
    std::unique_ptr<platform::MemoryStream> PreviewSnapshot;
    char LoadedColSpan = ColSpanAsLongText;
    bool LoadedNotPrintable = false;
    bool PreviewUsed = false;
    // Called on saving with the first picture of the document and a question; nothing in the
    // program assigns it.
    std::function<void(const platform::Graphic &graphic, const std::string &question)>
        OnArticlePicture;
    bool Saved = false;
    THTMLOleDrop *HTMLDrop = nullptr;
    widgets::ToxMenu *MainMenu = nullptr;
    widgets::TMenuItem *MNU_FILE = nullptr;
    widgets::TMenuItem *MNU_RVEDIT = nullptr;
    widgets::TMenuItem *MNU_TEMPLATES = nullptr;
    // The own items of the menus (the command items follow their commands).
    widgets::TMenuItem *MNU_InsertSpreadsheet = nullptr;
    widgets::TMenuItem *MNU_NoAutoShrink = nullptr;
    widgets::TMenuItem *MNU_InsertSymbol = nullptr;
    widgets::TMenuItem *MNU_ShrinkAll = nullptr;
    widgets::TMenuItem *MNU_CaptureScreen = nullptr;
    widgets::TMenuItem *MNU_StandardFont = nullptr;
    widgets::TMenuItem *MNU_Settings = nullptr;
    widgets::TMenuItem *MNU_LoadTemplate = nullptr;
    widgets::TMenuItem *MNU_InsertTemplate = nullptr;
    widgets::TMenuItem *MNU_SaveTemplate = nullptr;
    // The control panel's download event found at creation, given back at destruction.
    std::function<void(QObject *sender, const std::string &source)> SavedOnDownload;

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

    bool IsEmpty() override;
    void SaveToTemp() override;
    void StoreOptions() override;
    bool SaveToStream(platform::Stream &stream) override;
    void LoadOptions(bool restricted) override;
    bool LoadFromStream(platform::Stream &stream) override;

    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual std::string GetSettingsKey() const;
    virtual bool IsModified() const;
    // The editor's items appended to the shared popup menu each time it opens over RV.
    virtual void AddPopupMenuItems(IRVAPopupMenu &menu);
    virtual void BindActionsToMenus();

    // The mode the buttons show: "B" with F_LowColSpan down, "C" with F_FullColSpan, else #0.
    char CurrentColSpan() const;
    bool RestrictedMode() const { return m_restricted; }
    // The pictures of the document (table cells included) higher than the limit; asks when
    // there are any. True when saving may go on.
    bool PictureHeightCheck();
    static int CountTooHighPictures(platform::RichEditor &editor, int limitPixels);
    static std::string PictureHeightQuestion(int count);

    void FOKClick();
    void FPREVIEWClick();
    // The closing rules; false keeps the form open.
    bool FormCloseQuery(int modalResult);

    // Templates and inserts.
    static std::string GetTemplateFolder();
    // The templates of the folder, sorted ("*RVF"); empty without a database folder.
    static std::vector<std::string> TemplateFiles();
    void LoadTemplateFile(const std::string &fileName, bool insert);
    void LoadFromTemplate();
    void InsertFromTemplate();
    void InsertTemplateItem(const std::string &caption);
    void SaveAsTemplate();
    void InsertSpreadsheet();
    void InsertSymbol();
    void ShrinkAllPicturesItem();
    void CaptureScreenPicture();
    void AllToStandardFont();
    void ShowEditorSettings();
    void ToggleAutoShrink();
    // Whether a screen capture can be taken here (the capture items' state).
    static bool CaptureEnabled();

    // Runs the shared command of that object name ("rvActionPrintPreview1") on RV; false
    // when there is no such command.
    bool ExecuteSharedCommand(const char *name);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Keeps the smallest window size fitting what the layout needs, as it changes.
    bool event(QEvent *event) override;

private:
    void BuildComponents();
    void BuildMainMenu();
    void PrepareEditor();
    void FitIntoScreen();
    // The designed minimum, raised to what the menu, the toolbar, the ruler, a few lines of
    // text and the bottom bar need whole.
    void FitMinimumSize();
    void ResetStyleToDefaultFont();
    void SetRestrictedMode(bool restricted);
    void UpdateOwnItems();
    void ShowColSpan(char mode);
    void TakeSnapshot();

    QButtonGroup *m_colSpanGroup = nullptr;
    bool m_restricted = false;
    bool m_redrawSuspended = false;
};

// Reads a spreadsheet file (XLSX by the extension ".XLSX", else XLS) into one table per sheet
// that has cells: each table is a document of its own with the editor's styles, holding the
// table with the default table look, every cell one paragraph of styleNo and paraNo (-1: the
// first style) with the cell's text, Booleans as "Ja" and "Nein". The tables are the
// caller's until inserted (RichEditor::insertNative of their native bytes). Raises the
// reader's error for a file it cannot read.
void ImportSpreadsheet(const std::string &fileName,
                       platform::RichEditor &editor,
                       int styleNo,
                       std::vector<std::unique_ptr<platform::RichDocument>> &tables,
                       int paraNo);

// The menu's spreadsheet insert for a chosen file: its tables inserted at the caret in
// sheet order, then the document reformatted.
void InsertSpreadsheetFile(platform::RichEditor &editor, const std::string &fileName);

// Registers the editor under DefaultLongTextEditorClass (done at start).
void RegisterDefaultLongTextEditor();

} // namespace office
