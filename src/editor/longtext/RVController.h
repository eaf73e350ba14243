#pragma once

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVAPopupMenu.h"
#include "editor/commands/RVActionModule.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichRuler.h"
#include "platform/richtext/StyleSheet.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCoreApplication;

namespace platform::spell {
class SpellChecker;
}

namespace office {

class TFToolbar;

using TNotifyEvent = std::function<void(QObject *sender)>;
// What the toolbar's "Text" button calls: the button, the screen point below it, always 0.
using TTextBlockEvent = std::function<void(QObject *sender, const QPoint &screenPoint, int)>;

// Toolbar option bits the controller reads itself.
constexpr std::uint16_t tfSpellButton = 0x0004;
constexpr std::uint16_t tfMinimal = 0x0200;
// The flags of an editor registered without any.
constexpr std::uint16_t DefaultToolbarFlags = 14;

// The two rulers of an editor (either may be absent).
struct TRulerPair
{
    platform::RichRuler *Horz = nullptr;
    platform::RichRuler *Vert = nullptr;
};
inline TRulerPair RulerPair(platform::RichRuler *horz, platform::RichRuler *vert)
{
    return {horz, vert};
}

// One registration of one editor; it owns nothing.
struct TRVED
{
    platform::StyleSheet *Style = nullptr;
    QPointer<platform::RichEditor> Editor;
    std::uint16_t ToolbarFlags = DefaultToolbarFlags;
    TNotifyEvent PopupEvent;
    QPointer<QWidget> ToolbarHost;
    QPointer<platform::RichRuler> RulerHorz;
    QPointer<platform::RichRuler> RulerVert;
    QPointer<TFToolbar> Toolbar;
    TTextBlockEvent TextBlockEvent;
};

// The one controller of all rich-text editors of the program (a hidden form): it holds the
// command layer's components (control panel, spell checker, print component, colour dialog,
// HTML importer), the shared popup menu, and follows the keyboard focus so that the commands,
// the popup, the rulers and the toolbar act on the registered editor that has it.
class TFRVController final : public QWidget
{
    Q_OBJECT

public:
    TFRVController();
    ~TFRVController() override;

    // The components of the form.
    platform::StyleSheet RVStyleSource;
    TRVAControlPanel *RVAControlPanel = nullptr;
    platform::spell::SpellChecker *RVAddictSpell31 = nullptr;
    platform::TRVPrint *RVPrint1 = nullptr;
    TRvColorDialog *ColorDialog1 = nullptr;
    TRvHtmlImporter *RvHtmlImporter1 = nullptr;

    // The action data module (not owned: it lives as long as the program's controller).
    TrvActionsResource *ActionsModule = nullptr;
    TRVAPopupMenu *PopupMenu = nullptr;
    // Of the editor bound last.
    TNotifyEvent CurrentPopupEvent;
    platform::StyleSheet *CurrentStyle = nullptr;
    QPointer<platform::RichRuler> RulerHorz;
    QPointer<platform::RichRuler> RulerVert;
    // Set while the toolbar's font boxes are filled from the document.
    bool UpdatingToolbar = false;
    // The save command's document-file-change event goes here (nothing assigns it).
    std::function<void(QObject *sender,
                       platform::RichEditor *editor,
                       const std::string &fileName,
                       int fileFormat,
                       bool isNew)>
        OnDocumentFileChange;
    void DocumentFileChange(QObject *sender,
                            platform::RichEditor *editor,
                            const std::string &fileName,
                            int fileFormat,
                            bool isNew);

    // The handlers installed on every registered editor.
    void SpellingCheck(const std::string &word, int styleNo, bool &misspelled);
    void CurTextStyleChanged();
    void Jump(const std::string &target);
    // Auto-correction before a delimiter; a web or mail address before a blank, Tab, Enter,
    // "," or ";" becomes a link and the link style ends at the caret.
    void EditorKeyPress(platform::RichEditor &editor, int &key);
    // A link read from another format: the link style for a detected address, the target
    // encoded as the insert-hyperlink command keeps it.
    void
    ReadHyperlink(const std::string &target, int docFormat, int &styleNo, std::string &itemTag);
    static void PastePlainText(platform::RichEditor &editor, bool &doDefault);

    // The popup menu's event: the bound editor may append items.
    void PopupMenuPopup();
    // The control panel reports changed margins: the rulers take them again.
    void MarginsChanged();

    // The spell checker's dialogs, one of each kind at a time (a request while one is open is
    // ignored, result -1), each under the busy cursor; the checker refreshes afterwards.
    int ShowSpellConfigDialog(QWidget *owner);
    int ShowCustomDictionariesDialog(QWidget *owner);
    int ShowCustomDictionaryEditor(int dictionaryIndex, QWidget *owner);
    // The word-by-word dialog, made for the spell check and released by it.
    QWidget *CreateSpellDialog();
    void DestroySpellDialog(QWidget *form);
    // The end message of a check (not after a cancel).
    static void SpellCheckComplete(bool cancelled);

    // The focus handlers.
    void ControllerActiveControlChange();
    void ControllerActiveFormChange();

private:
    void Localize();

    bool m_configOpen = false;
    bool m_dictionariesOpen = false;
    bool m_dictionaryEditorOpen = false;
    QPointer<QWidget> m_lastActiveWindow;
};

// The controller; created on first use. nullptr when its creation failed.
TFRVController *GetRVController();
// The controller when it exists, without creating it.
TFRVController *ExistingRVController();
// The control panel's default editor; nullptr while no controller exists.
platform::RichEditor *GetDefaultRVEditor();
// The process's application object (the program never runs inside a library).
QCoreApplication *GetProviderApplication();
// Program end: the controller and the action data module go.
void ReleaseRVController();

// Registers editors with the controller. The arrays of hosts, flags and popup events are
// indexed like `editors` and may be shorter (a missing entry: no host, flags 14, no event).
// With a toolbar parent the first editor gets a new toolbar that all editors of the call
// share. `fontInfo` (may be nullptr) gives the toolbar's first font.
void RegisterRVEditor(const std::vector<platform::RichEditor *> &editors,
                      const std::vector<QWidget *> &toolbarHosts,
                      const std::vector<std::uint16_t> &toolbarFlags,
                      const std::vector<TNotifyEvent> &popupEvents,
                      TRulerPair rulers,
                      QWidget *toolbarParent,
                      QObject *owner,
                      TTextBlockEvent textBlockEvent,
                      const platform::TextStyle *fontInfo);
// Makes the registration of the control (or of the editor holding it) the active one.
void BindActiveRVEditor(QWidget *control);
void UnregisterRVEditor(platform::RichEditor *editor);
// Stops the editor's live spelling and removes its marks.
void ClearLiveSpelling(platform::RichEditor *editor);
// The first rich-text editor that can take the focus among the components `owner` owns,
// each one's own components searched before the next one.
platform::RichEditor *FindFocusableRVEditor(QObject *owner);

// The registrations, in registration order.
const std::vector<std::unique_ptr<TRVED>> &RVEditorList();
// The toolbar of the editor bound last.
TFToolbar *CurrentToolbar();

} // namespace office
