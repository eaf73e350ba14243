/*
 * Keeps the configuration of the editor commands in two process-wide objects, the settings and the
 * event handlers, and gives access to them through free functions and the control panel.
 * InitRVActions resets both and must run before a panel is configured, or that configuration is
 * lost; DoneRVActions takes the handlers away again. The Do... methods forward to a handler if one
 * is set and otherwise fall back to a neutral result.
 */
#include "editor/commands/RVAControlPanel.h"

#include "editor/commands/RVActionEdit.h"
#include "editor/commands/RVActionPictures.h"
#include "editor/import/RvHtmlImporter.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

namespace office {

using platform::spell::SpellChecker;

namespace {

// Returns the owning pointer by reference, so that start, end and Events() can all replace or
// release the one object.
std::unique_ptr<TRVAEvents> &eventsObject()
{
    static std::unique_ptr<TRVAEvents> events;
    return events;
}

} // namespace

Qt::PenStyle qtPen(int style)
{
    switch (style) {
    case psSolid:
        return Qt::SolidLine;
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::NoPen;
    }
}

TRVASettings &RVA_Settings()
{
    static TRVASettings settings;
    return settings;
}

TRVAEvents *RVA_Events()
{
    return eventsObject().get();
}

SpellChecker *RVAddictSpell()
{
    // This is a plain pointer that may outlive its component, so it is only compared, never
    // dereferenced. exists() is asked before instance() for the same reason.
    SpellChecker *spell = RVA_Settings().RVAddictSpell3;
    // The component is the process-wide one; once released it is gone for the panel too.
    if (!spell || !SpellChecker::exists() || spell != &SpellChecker::instance())
        return nullptr;
    return spell;
}

std::mt19937 &RVA_Random()
{
    // Default-constructed, so until InitRVActions seeds it, it yields the same sequence in every
    // process.
    static std::mt19937 random;
    return random;
}

void InitRVActions()
{
    // Assigning a fresh object drops every earlier setting, component pointers included; the next
    // line does the same to handlers set before the start.
    RVA_Settings() = TRVASettings();
    eventsObject() = std::make_unique<TRVAEvents>();
    RVA_Random().seed(std::random_device()());
    CreatePictureHandlers();
    EditControlHandler() = StandardEditControlHandler;
}

// Only the handlers, the picture handlers and the strings go; numbers, flags and component
// pointers keep their values until the next start or a panel's destruction.
void DoneRVActions()
{
    eventsObject().reset();
    FreePictureHandlers();
    TRVASettings &s = RVA_Settings();
    s.DialogFontName.clear();
    s.RVFFilter.clear();
    s.DefaultExt.clear();
    s.RVFormatTitle.clear();
    s.DefaultFileName.clear();
}

// ---- events ------------------------------------------------------------------------------

int TRVAEvents::DoStyleNeeded(QObject *sender,
                              platform::StyleSheet &rvStyle,
                              const TRVAStyleInfo &info)
{
    int styleNo = -1;
    if (OnStyleNeeded)
        OnStyleNeeded(sender, rvStyle, info, styleNo);
    return styleNo;
}

void TRVAEvents::DoAddStyle(QObject *sender, const TRVAStyleInfo &info)
{
    if (OnAddStyle)
        OnAddStyle(sender, info);
}

void TRVAEvents::DoMarginsChanged(QObject *sender, platform::RichEditor *edit)
{
    if (OnMarginsChanged)
        OnMarginsChanged(sender, edit);
}

bool TRVAEvents::DoCustomFileOperation(QObject *sender,
                                       platform::RichEditor *edit,
                                       const std::string &fileName,
                                       int operation,
                                       int &saveFormat,
                                       int &customFilterIndex)
{
    if (!OnCustomFileOperation)
        return false;
    int format = saveFormat;
    int filterIndex = customFilterIndex;
    // Stays false unless the handler sets it, so a handler that merely returns reports failure.
    bool success = false;
    try {
        OnCustomFileOperation(sender, edit, fileName, operation, format, filterIndex, success);
    } catch (const std::exception &e) {
        qCWarning(lcOffice).noquote()
            << "Custom file operation" << operation << "on" << platform::Cp1252::toQString(fileName)
            << "failed:" << platform::exceptionText(e);
        return false;
    }
    if (success && operation == 0) {
        saveFormat = format;
        customFilterIndex = filterIndex;
    }
    return success;
}

void TRVAEvents::DoDownload(QObject *sender, const std::string &source)
{
    if (OnDownload)
        OnDownload(sender, source);
}

// ---- control panel ------------------------------------------------------------------------

TRVAControlPanel::TRVAControlPanel(QObject *owner)
    : QObject(owner)
{}

// This happens even if another panel set the components, so destroying a temporary panel takes
// them away from the remaining ones.
TRVAControlPanel::~TRVAControlPanel()
{
    TRVASettings &s = RVA_Settings();
    s.DefaultControl = nullptr;
    s.ColorDialog = nullptr;
    s.RVPrint = nullptr;
    s.RVHTMLImporter = nullptr;
    s.RVAddictSpell3 = nullptr;
    s.RVAddictThesaurus3 = nullptr;
}

// Unlike setTableGridStyle, this sets the pen without looking at the present one, so a grid hidden
// before shows again if the stored style is visible.
void TRVAControlPanel::Loaded()
{
    platform::RichEditor::setGridLineStyle(qtPen(RVA_Settings().TableGridStyle));
}

void TRVAControlPanel::setDefaultControl(platform::RichEditor *value)
{
    if (RVA_Settings().DefaultControl == value)
        return;
    RVA_Settings().DefaultControl = value;
}

void TRVAControlPanel::setColorDialog(TRvColorDialog *value)
{
    if (RVA_Settings().ColorDialog == value)
        return;
    RVA_Settings().ColorDialog = value;
}

void TRVAControlPanel::setTableGridStyle(int value)
{
    // Stored in either case: with the grid hidden, psDash is remembered here while the pen stays
    // Qt::NoPen. Setting psClear hides the grid itself, and later styles then wait too.
    RVA_Settings().TableGridStyle = value;
    // The grid command hides the grid with psClear; a style set meanwhile waits for it.
    if (platform::RichEditor::gridLineStyle() != Qt::NoPen)
        platform::RichEditor::setGridLineStyle(qtPen(value));
}

void TRVAControlPanel::setRVAddictSpell3(SpellChecker *value)
{
    // Any pointer is accepted here, but the getter goes through RVAddictSpell() and returns
    // nullptr unless it is the living process-wide instance.
    RVA_Settings().RVAddictSpell3 = value;
}

void TRVAControlPanel::setRVHTMLImporter(TRvHtmlImporter *value)
{
    RVA_Settings().RVHTMLImporter = value;
}

void TRVAControlPanel::setRVPrint(platform::TRVPrint *value)
{
    RVA_Settings().RVPrint = value;
}

std::string TRVAControlPanel::Language() const
{
    return platform::RvaLanguage();
}

void TRVAControlPanel::setLanguage(const std::string &value)
{
    platform::SetRvaLanguage(value);
}

// The reference holds only until the next InitRVActions or DoneRVActions, both of which destroy
// the object behind it; do not keep it across them.
TRVAEvents &TRVAControlPanel::Events() const
{
    if (!eventsObject()) // a panel used before the layer's start still has its events object
        eventsObject() = std::make_unique<TRVAEvents>();
    return *eventsObject();
}

} // namespace office
