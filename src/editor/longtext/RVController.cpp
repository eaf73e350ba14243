/*
 * Keeps one hidden controller for the registered rich-text editors and points the shared commands,
 * popup menu, rulers and toolbar at the editor that has the focus. RegisterRVEditor creates the
 * controller when needed, stores a record per editor and installs the editor's callbacks. Later
 * focus changes reach BindActiveRVEditor, which finds the record and copies its style, rulers,
 * popup event and toolbar into the shared state. Records, controller pointer, current toolbar and
 * action module sit in function-local statics, while the default editor is read from the command
 * settings. Binding searches only the record list, so an editor must be registered first.
 */
#include "editor/longtext/RVController.h"

#include "controls/spell/SpellDialogs.h"
#include "controls/spell/SpellSetup.h"
#include "controls/spell/SpellingForm.h"
#include "core/FileLinksCommands.h"
#include "editor/commands/RVActionFiles.h"
#include "editor/commands/RVActionHyperlink.h"
#include "editor/commands/RVActionTextStyles.h"
#include "editor/longtext/FToolbar.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/paint/Canvas.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/BusyCursor.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>

#include <stdexcept>

namespace office {

using platform::RichEditor;
using platform::RichRuler;
using platform::spell::SpellChecker;

namespace {

// The QPointer turns null by itself when the controller is destroyed, so GetRVController can then
// create a new one.
QPointer<TFRVController> &controllerInstance()
{
    static QPointer<TFRVController> instance;
    return instance;
}

// Owned by the program, not by the controller: it outlives a controller that goes first.
std::unique_ptr<TrvActionsResource> &actionsModule()
{
    static std::unique_ptr<TrvActionsResource> module;
    return module;
}

// Each record sits behind its own pointer, so its address stays the same when the vector grows. A
// deleted editor leaves its record here with a null Editor, which BindActiveRVEditor skips.
std::vector<std::unique_ptr<TRVED>> &editorList()
{
    static std::vector<std::unique_ptr<TRVED>> list;
    return list;
}

QPointer<TFToolbar> &currentToolbar()
{
    static QPointer<TFToolbar> toolbar;
    return toolbar;
}

// ActionsEnabled is off while the guard lives, and on again however the scope ends.
class ActionsDisabled final
{
public:
    // The flag is a plain bool, not a counter: the destructor sets it to true whatever it was
    // before, so the inner of two nested guards ends the disabled state for both.
    ActionsDisabled() { RVA_Settings().ActionsEnabled = false; }
    ~ActionsDisabled() { RVA_Settings().ActionsEnabled = true; }
    ActionsDisabled(const ActionsDisabled &) = delete;
    ActionsDisabled &operator=(const ActionsDisabled &) = delete;
};

// Grey shades from white down to black: the colour dialog's sixteen custom colours.
void greyCustomColors(platform::TColorDialog &dialog)
{
    for (std::size_t i = 0; i < dialog.CustomColors.size(); ++i) {
        // Integer steps of 17 over indexes 0 to 15: i = 0 gives 255, i = 1 gives 238, i = 8 gives
        // 119 and i = 15 gives 0. All three colour bytes get the same value, so their order does
        // not matter.
        const unsigned v = static_cast<unsigned>(255 - (255 * i) / 15);
        dialog.CustomColors[i] = static_cast<platform::TColor>(v | (v << 8) | (v << 16));
    }
}

// The rulers' hints in German; the message table has no ruler texts, so they are the
// program's own.
platform::RulerTexts localizedRulerTexts()
{
    platform::RulerTexts texts;
    texts.Ruler = QStringLiteral("Lineal");
    texts.LeftMargin = QStringLiteral("Linker Rand");
    texts.RightMargin = QStringLiteral("Rechter Rand");
    texts.TopMargin = QStringLiteral("Oberer Rand");
    texts.BottomMargin = QStringLiteral("Unterer Rand");
    texts.FirstIndent = QStringLiteral("Einzug der ersten Zeile");
    texts.LeftIndent = QStringLiteral("Linker Einzug");
    texts.RightIndent = QStringLiteral("Rechter Einzug");
    return texts;
}

// The handlers outlive neither the controller nor the editor: a controller that went first
// leaves them doing nothing.
std::function<void(const std::string &, int, bool &)>
spellingCheckHandler(TFRVController *controller)
{
    const QPointer<TFRVController> guarded(controller);
    return [guarded](const std::string &word, int styleNo, bool &misspelled) {
        // Without a controller, misspelled keeps the value the caller passed in.
        if (guarded)
            guarded->SpellingCheck(word, styleNo, misspelled);
    };
}

// One ruler pair can serve several editors and is moved to the one being bound. A missing ruler,
// or one that is already on this editor, is left alone, so returning to the same editor causes no
// refresh.
void reattachRuler(RichRuler *ruler, RichEditor *editor)
{
    if (!ruler || ruler->editor() == editor)
        return;
    ruler->setEnabled(false);
    ruler->attach(editor);
    ruler->updateFromEditor();
    ruler->setEnabled(true);
}

} // namespace

// ---- the controller form -----------------------------------------------------------------

TFRVController::TFRVController()
{
    setObjectName(QStringLiteral("FRVController"));
    hide();

    // The style source: "Normal" in the default font, "Highlight" white on red, paragraph "Left".
    platform::TextStyle normal;
    normal.StyleName = "Normal";
    normal.FontName = platform::DefaultFontName;
    platform::TextStyle highlight;
    highlight.StyleName = "Highlight";
    highlight.FontName = "Arial";
    highlight.Color = platform::clWhite;
    highlight.BackColor = platform::clRed;
    RVStyleSource.TextStyles = {normal, highlight};
    platform::ParaStyle left;
    left.StyleName = "Left";
    RVStyleSource.ParaStyles = {left};
    RVStyleSource.HoverColor = platform::clRed;

    ColorDialog1 = new TRvColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    greyCustomColors(ColorDialog1->Dialog);
    RVPrint1 = new platform::TRVPrint(this);
    RVPrint1->setObjectName(QStringLiteral("RVPrint1"));
    RVPrint1->LeftMarginMM = RVPrint1->TopMarginMM = 20;
    RVPrint1->RightMarginMM = RVPrint1->BottomMarginMM = 20;
    RvHtmlImporter1 = new TRvHtmlImporter(this);
    RvHtmlImporter1->setObjectName(QStringLiteral("RvHtmlImporter1"));

    // The panel is built after the colour dialog, the print component and the importer because it
    // is handed pointers to all three.
    RVAControlPanel = new TRVAControlPanel(this);
    RVAControlPanel->setObjectName(QStringLiteral("RVAControlPanel"));
    RVAControlPanel->setDialogFontName(platform::DefaultFontName);
    RVAControlPanel->setColorDialog(ColorDialog1);
    RVAControlPanel->setRVHTMLImporter(RvHtmlImporter1);
    RVAControlPanel->setRVPrint(RVPrint1);
    RVAControlPanel->setRVFFilter("RichView Files (*.rvf)|*.rvf");
    RVAControlPanel->setDefaultExt("rvf");
    RVAControlPanel->setRVFormatTitle("RichView Format");
    RVAControlPanel->setDefaultFileName("Untitled.rvf");
    RVAControlPanel->setShowSoftPageBreaks(true);
    RVAControlPanel->setLanguage("German");
    if (TRVAEvents *events = RVA_Events())
        events->OnMarginsChanged = [this](QObject *, RichEditor *) { MarginsChanged(); };

    // 1. The action data module belongs to the program.
    if (!actionsModule())
        actionsModule() = std::make_unique<TrvActionsResource>();
    // A module left by an earlier controller is used again; this pointer only borrows it.
    ActionsModule = actionsModule().get();

    // 2. The shared popup menu.
    PopupMenu = new TRVAPopupMenu(this);
    PopupMenu->setObjectName(QStringLiteral("RVAPopupMenu"));
    PopupMenu->OnPopup = [this](widgets::ToxPopupMenu *) { PopupMenuPopup(); };
    PopupMenu->setActionList(ActionsModule->ActionList1);
    PopupMenu->setImages(&ActionsModule->ilNormal16);

    // The save command's document-file-change event goes through the controller.
    if (auto *save = FindActionOfClass<TrvActionSave>(ActionsModule->ActionList1))
        save->OnDocumentFileChange = [this](QObject *sender,
                                            RichEditor *editor,
                                            const std::string &fileName,
                                            int fileFormat,
                                            bool isNew) {
            DocumentFileChange(sender, editor, fileName, fileFormat, isNew);
        };

    // 3. Focus following.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        platform::RunGuarded([&] {
            // Either widget is null when the focus comes from, or goes to, somewhere outside the
            // program.
            const QWidget *oldWindow = old ? old->window() : nullptr;
            const QWidget *newWindow = now ? now->window() : nullptr;
            // A move between two fields of the same window skips this block and runs only the
            // control handler. The first focus change always enters it, since m_lastActiveWindow
            // starts out null. The form handler goes first, so that an editor that really has the
            // focus is bound last and wins over one merely found in the window.
            if (newWindow != oldWindow || newWindow != m_lastActiveWindow) {
                m_lastActiveWindow = QApplication::activeWindow();
                ControllerActiveFormChange();
            }
            ControllerActiveControlChange();
        });
    });

    // 5. The process-wide spell component, set up for the suite.
    try {
        SpellChecker &spell = SpellChecker::instance();
        widgets::SetupSpellChecker(spell);
        RVAddictSpell31 = &spell;
        RVAControlPanel->setRVAddictSpell3(&spell);
    } catch (const std::exception &error) {
        qCWarning(lcOffice) << "spell checker set-up failed:" << error.what();
        // A failed set-up does not stop the controller. If the checker itself exists it is used as
        // it is; otherwise the pointer stays null and the spelling methods return early. Testing
        // exists() first avoids calling instance() again after it has failed.
        if (SpellChecker::exists()) {
            RVAddictSpell31 = &SpellChecker::instance();
            RVAControlPanel->setRVAddictSpell3(RVAddictSpell31);
        }
    }

    // 6. Texts in the command language.
    Localize();
    // 7. The program never runs inside a library: no library hooks, only the form set-up.
    widgets::SetupForm(this);
}

TFRVController::~TFRVController()
{
    // The event holds a bare this pointer, so it has to be emptied before the controller goes.
    if (TRVAEvents *events = RVA_Events())
        events->OnMarginsChanged = nullptr;
    // The settings exist apart from the controller, as RegisterRVEditor already uses them before
    // creating it, so the default editor is cleared by hand.
    RVA_Settings().DefaultControl = nullptr;
}

void TFRVController::Localize()
{
    LocalizeCommands(this);
    LocalizeCommands(this);
    ActionsModule->Localize();
    // The suffix is appended to the caption found at this moment, so these steps belong after the
    // localizing. Running them twice on an unchanged caption would append the suffix twice.
    if (TrvCustomAction *fonts = ActionsModule->Action("rvActionFonts1"))
        fonts->setCaption(fonts->Caption() + " (Standard)");
    if (TrvCustomAction *fontEx = ActionsModule->Action("rvActionFontEx1"))
        fontEx->setCaption(fontEx->Caption() + " (Advanced)");
}

void TFRVController::DocumentFileChange(
    QObject *sender, RichEditor *editor, const std::string &fileName, int fileFormat, bool isNew)
{
    if (OnDocumentFileChange)
        OnDocumentFileChange(sender, editor, fileName, fileFormat, isNew);
}

// ---- editor handlers ---------------------------------------------------------------------

void TFRVController::SpellingCheck(const std::string &word, int, bool &misspelled)
{
    // RVAddictSpell31 is a bare pointer to a process-wide object and does not turn null when that
    // object goes, hence the second test. On return misspelled is unchanged.
    if (!RVAddictSpell31 || !SpellChecker::exists())
        return;
    platform::spell::TextWord w;
    w.word = word;
    misspelled = RVAddictSpell31->isMisspelled(w);
}

void TFRVController::CurTextStyleChanged()
{
    if (QCoreApplication::closingDown())
        return;
    RichEditor *editor = GetDefaultRVEditor();
    // The toolbar follows the caret only while some rich-text editor has the focus, so a font box
    // the user is working in is not overwritten. CurrentStyle is null until an editor is bound and
    // again after one is unregistered.
    if (!qobject_cast<RichEditor *>(QApplication::focusWidget()) || !editor || !CurrentStyle)
        return;
    UpdatingToolbar = true;
    // The scope guard clears the flag on the early return below as well, and also if filling the
    // boxes throws.
    const auto done = qScopeGuard([this] { UpdatingToolbar = false; });
    const int styleNo = CurrentStyle->validTextStyle(editor->currentTextStyle());
    if (styleNo < 0)
        return;
    const platform::TextStyle &style = CurrentStyle->TextStyles[static_cast<std::size_t>(styleNo)];
    if (TFToolbar *toolbar = CurrentToolbar())
        toolbar->ShowFont(style.FontName, style.Size);
}

void TFRVController::Jump(const std::string &target)
{
    if (!GetDefaultRVEditor())
        return;
    core::OpenDocumentLink(target);
}

void TFRVController::EditorKeyPress(RichEditor &, int &key)
{
    RichEditor *editor = GetDefaultRVEditor();
    if (!editor)
        return;
    // Qt gives Latin-1 keys their character code, so a comma arrives as 0x2C and can be looked up
    // in Delimiters. Tab is 0x01000001 and fails the range test, which keeps the cast to char from
    // cutting it down to a wrong character. A blank is left out even if Delimiters contains it.
    const bool delimiter = key > 0 && key < 0x100 && key != ' '
                           && editor->Delimiters.find(static_cast<char>(key)) != std::string::npos;
    // An apostrophe starts the correction whether or not it is among the delimiters.
    if (key == Qt::Key_Apostrophe || delimiter)
        AutoCorrectWordAtCaret(*editor);
    // A comma or semicolon can pass both tests; the word is then corrected first and the address
    // detection sees the corrected text.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == ' '
        || key == ',' || key == ';') {
        if (auto *link = FindActionOfClass<TrvActionInsertHyperlink>(ActionsModule->ActionList1)) {
            // Detection comes first, so that a link style it applies is ended right after and the
            // text typed next stays outside the link.
            link->DetectURLBeforeCaret(*editor);
            link->EndHyperlinkAtCaret(*editor);
        }
    }
}

void TFRVController::ReadHyperlink(const std::string &target,
                                   int docFormat,
                                   int &styleNo,
                                   std::string &itemTag)
{
    RichEditor *editor = GetDefaultRVEditor();
    auto *link = FindActionOfClass<TrvActionInsertHyperlink>(ActionsModule->ActionList1);
    if (!editor || !link)
        return;
    // Other formats keep the style number the caller passed in, while the tag is replaced for
    // every format. If the editor or the command is missing, both stay as they were.
    if (docFormat == platform::rvlfURL)
        styleNo = link->GetHyperlinkStyleNo(*editor);
    itemTag = link->EncodeTarget(target);
}

void TFRVController::PastePlainText(RichEditor &editor, bool &doDefault)
{
    // Set before the clipboard is looked at, so the editor's own paste, which could bring in
    // formatting, stays off even when there is nothing to insert.
    doDefault = false;
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        editor.insertTextAsTyped(clipboard->text());
}

void TFRVController::PopupMenuPopup()
{
    // An editor registered without a popup event leaves this empty, and calling an empty
    // std::function would throw.
    if (CurrentPopupEvent)
        CurrentPopupEvent(PopupMenu);
}

void TFRVController::MarginsChanged()
{
    // Only the pair of the editor bound last is refreshed. Either pointer may be null, because the
    // editor has no such ruler or because the ruler was deleted.
    for (RichRuler *ruler : {RulerHorz.data(), RulerVert.data()})
        if (ruler)
            ruler->updateFromEditor();
}

// ---- spell dialogs -----------------------------------------------------------------------

namespace {

// Runs one kind of spell dialog unless it is open already; busy cursor while it runs.
int runSpellDialog(bool &open, const std::function<int()> &show)
{
    // A second request can arrive while show() is still running. It gets -1, which the callers
    // take as a sign to skip reloading the dictionaries.
    if (open)
        return -1;
    open = true;
    widgets::BusyCursorOn();
    // Cursor and flag are restored even if show() throws; otherwise this kind of dialog would stay
    // locked for the rest of the run.
    const auto done = qScopeGuard([&] {
        widgets::BusyCursorOff();
        open = false;
    });
    return show();
}

} // namespace

int TFRVController::ShowSpellConfigDialog(QWidget *owner)
{
    if (!RVAddictSpell31)
        return -1;
    const int result = runSpellDialog(
        m_configOpen, [&] { return widgets::ShowSpellCheckConfigDialog(*RVAddictSpell31, owner); });
    if (result >= 0)
        RVAddictSpell31->reloadDictionaries();
    return result;
}

int TFRVController::ShowCustomDictionariesDialog(QWidget *owner)
{
    if (!RVAddictSpell31)
        return -1;
    const int result = runSpellDialog(m_dictionariesOpen, [&] {
        // Events already waiting are handled before the dialog opens. The open flag is set by now,
        // so a repeated request among them is refused.
        QCoreApplication::processEvents();
        return widgets::ShowCustomDictionariesDialog(*RVAddictSpell31, owner);
    });
    if (result >= 0)
        RVAddictSpell31->reloadDictionaries();
    return result;
}

int TFRVController::ShowCustomDictionaryEditor(int dictionaryIndex, QWidget *owner)
{
    if (!RVAddictSpell31)
        return -1;
    const std::vector<std::string> names = RVAddictSpell31->availableCustomDictionaries();
    // The index refers to the list as fetched just now: with two names, 0 and 1 are accepted and 2
    // returns -1. An empty list refuses every index.
    if (dictionaryIndex < 0 || dictionaryIndex >= static_cast<int>(names.size()))
        return -1;
    platform::spell::CustomDictionary *dictionary
        = RVAddictSpell31->openCustomDictionary(names[static_cast<std::size_t>(dictionaryIndex)]);
    if (!dictionary)
        return -1;
    const int result = runSpellDialog(m_dictionaryEditorOpen, [&] {
        return widgets::ShowCustomDictionaryEditor(*RVAddictSpell31, *dictionary, owner);
    });
    if (result >= 0)
        RVAddictSpell31->reloadDictionaries();
    return result;
}

QWidget *TFRVController::CreateSpellDialog()
{
    return new widgets::TSpellingForm(this);
}

void TFRVController::DestroySpellDialog(QWidget *form)
{
    // Deletion waits for the event loop, so the form may still be in the middle of one of its own
    // handlers when this is called.
    if (form)
        form->deleteLater();
}

void TFRVController::SpellCheckComplete(bool cancelled)
{
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the f of "fung" would be read as part of \xFC.
    if (!cancelled)
        widgets::ShowInfoBox("Die Rechtschreibpr\xFC"
                             "fung ist <B>beendet</B>.");
}

// ---- focus following ---------------------------------------------------------------------

void TFRVController::ControllerActiveControlChange()
{
    if (QCoreApplication::closingDown())
        return;
    // When the focus goes to something else, such as a toolbar box, the last binding stays, so
    // commands still reach the editor the user came from.
    if (auto *editor = qobject_cast<RichEditor *>(QApplication::focusWidget()))
        BindActiveRVEditor(editor);
}

void TFRVController::ControllerActiveFormChange()
{
    if (QCoreApplication::closingDown())
        return;
    QWidget *form = QApplication::activeWindow();
    // If the window's focus is already in an editor, the control handler binds that one. Otherwise
    // the first suitable editor of the window is taken, and a window without one leaves the
    // binding alone.
    if (!form || qobject_cast<RichEditor *>(form->focusWidget()))
        return;
    if (RichEditor *editor = FindFocusableRVEditor(form))
        BindActiveRVEditor(editor);
}

// ---- the module's routines ---------------------------------------------------------------

TFRVController *ExistingRVController()
{
    return controllerInstance();
}

TFRVController *GetRVController()
{
    if (!controllerInstance()) {
        try {
            // The pointer is set only once the constructor has finished, so ExistingRVController
            // still returns nullptr during construction. After a failure it stays null and the
            // next call tries again.
            controllerInstance() = new TFRVController();
        } catch (const std::exception &error) {
            qCWarning(lcOffice) << "editor controller not created:" << error.what();
        }
    }
    return controllerInstance();
}

RichEditor *GetDefaultRVEditor()
{
    if (!controllerInstance())
        return nullptr;
    return RVA_Settings().DefaultControl;
}

QCoreApplication *GetProviderApplication()
{
    return QCoreApplication::instance();
}

void ReleaseRVController()
{
    // The controller goes before the module because its popup menu refers to the module's action
    // list and images. Editor callbacks that remain test their guarded pointer and do nothing.
    delete controllerInstance().data();
    controllerInstance() = nullptr;
    actionsModule().reset();
    currentToolbar() = nullptr;
}

const std::vector<std::unique_ptr<TRVED>> &RVEditorList()
{
    return editorList();
}

TFToolbar *CurrentToolbar()
{
    return currentToolbar();
}

void RegisterRVEditor(const std::vector<RichEditor *> &editors,
                      const std::vector<QWidget *> &toolbarHosts,
                      const std::vector<std::uint16_t> &toolbarFlags,
                      const std::vector<TNotifyEvent> &popupEvents,
                      TRulerPair rulers,
                      QWidget *toolbarParent,
                      QObject *owner,
                      TTextBlockEvent textBlockEvent,
                      const platform::TextStyle *fontInfo)
{
    const ActionsDisabled disabled;
    TFRVController *controller = GetRVController();
    if (!controller)
        return;
    // No rulers count as bound until BindActiveRVEditor takes them from a record.
    controller->RulerHorz = nullptr;
    controller->RulerVert = nullptr;
    // An index counts only within the first 256 entries of an array.
    const auto inRange = [](std::size_t k, std::size_t size) { return k < size && k <= 255; };
    TFToolbar *toolbar = nullptr;
    for (std::size_t k = 0; k < editors.size(); ++k) {
        RichEditor *editor = editors[k];
        // A null entry is skipped but keeps its place, so hosts, flags and popup events still line
        // up with their editors.
        if (!editor)
            continue;
        const std::uint16_t flags
            = inRange(k, toolbarFlags.size()) ? toolbarFlags[k] : DefaultToolbarFlags;
        // Only index 0 creates the toolbar, and the later editors of the call store the same
        // pointer. With a null first entry this step is never reached and the records get no
        // toolbar.
        if (k == 0 && toolbarParent) {
            auto *parentWidget = qobject_cast<QWidget *>(owner);
            toolbar = new TFToolbar(toolbarParent);
            // An owner other than the toolbar's parent would not take the toolbar down with it, so
            // its destruction is connected to do that. An owner that is not a widget gives null
            // here and adds no connection.
            if (parentWidget && parentWidget != toolbarParent)
                QObject::connect(parentWidget, &QObject::destroyed, toolbar, &QObject::deleteLater);
            toolbar->Init(controller, fontInfo);
            toolbar->show();
            // These are the first editor's flags; binding later applies those of the editor being
            // bound.
            toolbar->ApplyFlags(flags);
        }
        const platform::RulerTexts texts = localizedRulerTexts();
        for (RichRuler *ruler : {rulers.Horz, rulers.Vert})
            if (ruler)
                ruler->setTexts(texts);

        auto record = std::make_unique<TRVED>();
        // Every editor's document has its own style sheet: that is the registration's style.
        record->Style = &editor->styles();
        record->Editor = editor;
        record->ToolbarFlags = flags;
        if (inRange(k, popupEvents.size()))
            record->PopupEvent = popupEvents[k];
        if (inRange(k, toolbarHosts.size()))
            record->ToolbarHost = toolbarHosts[k];
        record->RulerHorz = rulers.Horz;
        record->RulerVert = rulers.Vert;
        record->Toolbar = toolbar;
        record->TextBlockEvent = textBlockEvent;
        if (toolbar) {
            toolbar->TextBlockEvent = textBlockEvent;
            // An empty event converts to false, so the button is shown only when there is
            // something to call.
            toolbar->SetTextBlockVisible(static_cast<bool>(textBlockEvent));
        }
        // Nothing checks for an earlier record of the same editor. Binding and unregistering both
        // stop at the first match.
        editorList().push_back(std::move(record));

        // Each pass replaces the default, so the last non-null editor of the call holds it until
        // the focus binds another.
        controller->RVAControlPanel->setDefaultControl(editor);

        editor->OnSpellingCheck = spellingCheckHandler(controller);
        // UniqueConnection keeps a repeated registration from running the slot twice. Qt supports
        // it for member functions but not for lambdas, so the popup connection in
        // BindActiveRVEditor is disconnected explicitly instead.
        QObject::connect(editor,
                         &RichEditor::currentTextStyleChanged,
                         controller,
                         &TFRVController::CurTextStyleChanged,
                         Qt::UniqueConnection);
        const QPointer<TFRVController> guarded(controller);
        editor->OnJump = [guarded](const std::string &target) {
            if (guarded)
                guarded->Jump(target);
        };
        // The editor is captured as a bare pointer because the callback is stored in that same
        // editor and goes with it; only the controller needs guarding.
        editor->OnKeyDown = [guarded, editor](int &key, Qt::KeyboardModifiers) {
            if (guarded)
                guarded->EditorKeyPress(*editor, key);
        };
        editor->OnReadHyperlink = [guarded](const std::string &target,
                                            const std::string &,
                                            int docFormat,
                                            int &styleNo,
                                            std::string &itemTag,
                                            std::string &) {
            if (guarded)
                guarded->ReadHyperlink(target, docFormat, styleNo, itemTag);
        };
        // Formatted content could enter by paste or by drop, so both are covered: paste inserts
        // plain text and drops are refused.
        if (flags & tfMinimal) {
            editor->OnPaste
                = [editor](bool &doDefault) { TFRVController::PastePlainText(*editor, doDefault); };
            editor->OnDrop = [](const QMimeData &, bool, bool &doDefault) { doDefault = false; };
            editor->setAcceptDrops(false);
        }
        // The default flags 14 are 0x000E and include the bit 0x0004, so an editor registered
        // without flags passes the first test. Live spelling then still depends on a checker being
        // present and on its option.
        if ((flags & tfSpellButton) && controller->RVAddictSpell31
            && controller->RVAddictSpell31->config().options.has(
                platform::spell::SpellOption::LiveSpelling))
            editor->startLiveSpelling();
    }
}

void BindActiveRVEditor(QWidget *control)
{
    if (QCoreApplication::closingDown())
        return;
    const ActionsDisabled disabled;
    TFRVController *controller = ExistingRVController();
    if (!controller || !control)
        return;
    for (const std::unique_ptr<TRVED> &record : editorList()) {
        RichEditor *editor = record->Editor;
        // The focus may sit in the editor or in a direct child of it. Only one parent level is
        // tried, so deeper descendants do not match.
        if (!editor || (editor != control && editor != control->parentWidget()))
            continue;
        controller->RVAControlPanel->setDefaultControl(editor);
        controller->PopupMenu->setActionList(controller->ActionsModule->ActionList1);
        controller->PopupMenu->PopupComponent = control;
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        // Without this, every binding would add another handler and one right-click would open the
        // menu several times.
        QObject::disconnect(control, &QWidget::customContextMenuRequested, controller, nullptr);
        QObject::connect(control,
                         &QWidget::customContextMenuRequested,
                         controller,
                         [controller, control](const QPoint &at) {
                             if (QPointer<QWidget>(control)) {
                                 // Set again at click time, since another control may have been
                                 // bound after this connection was made.
                                 controller->PopupMenu->PopupComponent = control;
                                 const QPoint screen = control->mapToGlobal(at);
                                 controller->PopupMenu->Popup(screen.x(), screen.y());
                             }
                         });
        // This points into the editor's own style sheet, so UnregisterRVEditor has to clear it.
        controller->CurrentStyle = record->Style;
        controller->RulerHorz = record->RulerHorz;
        controller->RulerVert = record->RulerVert;
        controller->CurrentPopupEvent = record->PopupEvent;
        reattachRuler(record->RulerHorz, editor);
        reattachRuler(record->RulerVert, editor);

        // Set even when the record has no toolbar, so that the loop at the end then disables the
        // toolbars of all other records.
        currentToolbar() = record->Toolbar;
        if (TFToolbar *toolbar = record->Toolbar) {
            toolbar->setEnabled(true);
            toolbar->ApplyFlags(record->ToolbarFlags);
            // Registration gives every editor the spelling handler. Once bound with a toolbar, an
            // editor without the spell button loses it; one without a toolbar keeps it.
            if (record->ToolbarFlags & tfSpellButton)
                editor->OnSpellingCheck = spellingCheckHandler(controller);
            else
                editor->OnSpellingCheck = nullptr;
            if (QWidget *host = record->ToolbarHost) {
                // Disabled only while it moves: the form comes back to the front each time a
                // list of the toolbar opens, and disabling it then would close that list.
                const bool moving = toolbar->Host() != host;
                if (moving)
                    toolbar->setEnabled(false);
                toolbar->PlaceOnHost(host, editor);
                toolbar->setEnabled(true);
            }
        }
        break;
    }
    // Runs even if no record matched, in which case the toolbar of the last binding stays enabled.
    // Editors sharing a toolbar have the same pointer in their records, so the one in use is not
    // switched off through a neighbour's record.
    for (const std::unique_ptr<TRVED> &record : editorList())
        if (record->Toolbar && record->Toolbar != currentToolbar())
            record->Toolbar->setEnabled(false);
}

void UnregisterRVEditor(RichEditor *editor)
{
    // Live spelling is stopped first, while the editor is still registered.
    ClearLiveSpelling(editor);
    const ActionsDisabled disabled;
    auto &list = editorList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->Editor == editor) {
            // Erasing makes the iterator invalid, so the loop must end here.
            list.erase(it);
            break;
        }
    // Cleared whichever editor is leaving, since the pointer may lead into its style sheet. Until
    // the next binding CurTextStyleChanged returns early.
    if (TFRVController *controller = ExistingRVController())
        controller->CurrentStyle = nullptr;
}

void ClearLiveSpelling(RichEditor *editor)
{
    if (!editor)
        return;
    // A failure is only logged, so that UnregisterRVEditor still goes on to remove the record.
    try {
        editor->clearLiveSpelling();
    } catch (const std::exception &error) {
        qCWarning(lcOffice) << "clearing live spelling failed:" << error.what();
    }
}

RichEditor *FindFocusableRVEditor(QObject *owner)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children()) {
        // isHidden() is false for an editor whose window has merely not been shown yet, so it can
        // be found early. An editor that fails the tests is not returned, but its own children are
        // still searched below.
        if (auto *editor = qobject_cast<RichEditor *>(child))
            if (editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus && !editor->isHidden())
                return editor;
        if (RichEditor *found = FindFocusableRVEditor(child))
            return found;
    }
    return nullptr;
}

} // namespace office
