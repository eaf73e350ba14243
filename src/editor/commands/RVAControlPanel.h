#pragma once

#include "editor/import/RvHtmlImporter.h"
#include "platform/editorpack/TColorDialog.h"
#include "platform/paint/CanvasColors.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <random>
#include <string>

namespace platform {
class StyleSheet;
struct TextStyle;
struct ParaStyle;
struct ListStyle;
namespace spell {
class SpellChecker;
}
} // namespace platform

namespace office {

// The colour dialog as a component the panel can hold and watch: a QObject owning the
// platform's colour dialog.
class TRvColorDialog final : public QObject
{
    Q_OBJECT

public:
    explicit TRvColorDialog(QObject *owner = nullptr)
        : QObject(owner)
    {}
    platform::TColorDialog Dialog;
};

enum TRVASearchScope { rvssFromCursor = 0, rvssAskUser = 1, rvssGlobal = 2 };

// Pen styles as the component numbers them.
enum TPenStyle { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5 };

// The pen of a component pen style (psClear: no pen).
Qt::PenStyle qtPen(int style);

// The style a style event is about: a text or a paragraph style.
struct TRVAStyleInfo
{
    const platform::TextStyle *Text = nullptr;
    const platform::ParaStyle *Para = nullptr;
    const platform::ListStyle *List = nullptr;
};

// The host's part in style creation, file operations and downloads: one object per process,
// whose handlers the panel's event properties read and write.
class TRVAEvents final
{
public:
    std::function<void(QObject *sender, const TRVAStyleInfo &styleInfo)> OnAddStyle;
    std::function<void(QObject *sender,
                       platform::StyleSheet &rvStyle,
                       const TRVAStyleInfo &styleInfo,
                       int &styleNo)>
        OnStyleNeeded;
    std::function<void(QObject *sender, platform::RichEditor *edit)> OnMarginsChanged;
    std::function<void(QObject *sender,
                       platform::RichEditor *edit,
                       const std::string &fileName,
                       int operation,
                       int &saveFormat,
                       int &customFilterIndex,
                       bool &success)>
        OnCustomFileOperation;
    std::function<void(QObject *sender, const std::string &source)> OnDownload;

    // -1 without a handler, else what the handler leaves (it starts at -1).
    int DoStyleNeeded(QObject *sender, platform::StyleSheet &rvStyle, const TRVAStyleInfo &info);
    void DoAddStyle(QObject *sender, const TRVAStyleInfo &info);
    void DoMarginsChanged(QObject *sender, platform::RichEditor *edit);
    // Operation 0 open, 1 save, 2 export, 3 insert file. The handler works on copies; an
    // exception it raises counts as failure; the copies are written back only for a
    // successful open.
    bool DoCustomFileOperation(QObject *sender,
                               platform::RichEditor *edit,
                               const std::string &fileName,
                               int operation,
                               int &saveFormat,
                               int &customFilterIndex);
    void DoDownload(QObject *sender, const std::string &source);
};

// The process-wide settings of the command layer, one variable each; every control panel
// reads and writes these, and the commands read them directly. The components are held as
// guarded pointers: one that is destroyed is cleared for every panel (the free notification).
struct TRVASettings
{
    bool UseXPThemes = true;
    std::string DialogFontName = "MS Sans Serif";
    QPointer<platform::RichEditor> DefaultControl;
    QPointer<TRvColorDialog> ColorDialog;
    int TableGridStyle = psDot;
    std::string RVFFilter = "RichView Files (*.rvf)|*.rvf";
    std::string DefaultExt = "rvf";
    std::string RVFormatTitle = "RichView Format";
    std::string DefaultFileName = "Untitled.rvf";
    int DefaultFileFormat = 0;
    bool AutoDeleteUnusedStyles = true;
    // The process-wide spell component; read through RVAddictSpell(), which gives nullptr once
    // the component was released.
    platform::spell::SpellChecker *RVAddictSpell3 = nullptr;
    QPointer<QObject> RVAddictThesaurus3;
    QPointer<TRvHtmlImporter> RVHTMLImporter;
    bool ActionsEnabled = true;
    bool UseHelpFiles = true;
    bool AddColorNameToHints = true;
    int DefaultMargin = 5;
    platform::TColor DefaultColor = platform::clWindow;
    QPointer<platform::TRVPrint> RVPrint;
    bool ShowSoftPageBreaks = true;
    bool RVFLocalizable = true;
    bool XMLLocalizable = true;
    TRVASearchScope SearchScope = rvssAskUser;
    // Without a property: the first page number of page numbering.
    int FirstPageNumber = 1;
};

TRVASettings &RVA_Settings();
// The events object; nullptr outside the command layer's start and end.
TRVAEvents *RVA_Events();
// The spell checker set in the panel while the component lives, else nullptr.
platform::spell::SpellChecker *RVAddictSpell();
// The random numbers of the command layer, seeded at its start.
std::mt19937 &RVA_Random();

// Start of the command layer: initial values, the events object, the random seed.
void InitRVActions();
// End: the events object is freed, the string settings cleared.
void DoneRVActions();

// The one place where the command layer is configured. It holds no state of its own: every
// property reads and writes the process-wide variables, so all panels show one configuration.
class TRVAControlPanel final : public QObject
{
    Q_OBJECT

public:
    explicit TRVAControlPanel(QObject *owner = nullptr);
    // Clears the default editor and the five component references for every panel.
    ~TRVAControlPanel() override;

    // After the panel was read from a form: the grid style goes to the component as stored.
    void Loaded();

    bool UseXPThemes() const { return RVA_Settings().UseXPThemes; }
    void setUseXPThemes(bool value) { RVA_Settings().UseXPThemes = value; }
    const std::string &DialogFontName() const { return RVA_Settings().DialogFontName; }
    void setDialogFontName(const std::string &value) { RVA_Settings().DialogFontName = value; }
    platform::RichEditor *DefaultControl() const { return RVA_Settings().DefaultControl; }
    void setDefaultControl(platform::RichEditor *value);
    TRvColorDialog *ColorDialog() const { return RVA_Settings().ColorDialog; }
    void setColorDialog(TRvColorDialog *value);
    int TableGridStyle() const { return RVA_Settings().TableGridStyle; }
    // Passed to the editors' grid pen unless the grid is hidden at present.
    void setTableGridStyle(int value);
    const std::string &RVFFilter() const { return RVA_Settings().RVFFilter; }
    void setRVFFilter(const std::string &value) { RVA_Settings().RVFFilter = value; }
    const std::string &DefaultExt() const { return RVA_Settings().DefaultExt; }
    void setDefaultExt(const std::string &value) { RVA_Settings().DefaultExt = value; }
    const std::string &RVFormatTitle() const { return RVA_Settings().RVFormatTitle; }
    void setRVFormatTitle(const std::string &value) { RVA_Settings().RVFormatTitle = value; }
    const std::string &DefaultFileName() const { return RVA_Settings().DefaultFileName; }
    void setDefaultFileName(const std::string &value) { RVA_Settings().DefaultFileName = value; }
    int DefaultFileFormat() const { return RVA_Settings().DefaultFileFormat; }
    void setDefaultFileFormat(int value) { RVA_Settings().DefaultFileFormat = value; }
    bool AutoDeleteUnusedStyles() const { return RVA_Settings().AutoDeleteUnusedStyles; }
    void setAutoDeleteUnusedStyles(bool value) { RVA_Settings().AutoDeleteUnusedStyles = value; }
    platform::spell::SpellChecker *RVAddictSpell3() const { return RVAddictSpell(); }
    void setRVAddictSpell3(platform::spell::SpellChecker *value);
    QObject *RVAddictThesaurus3() const { return RVA_Settings().RVAddictThesaurus3; }
    void setRVAddictThesaurus3(QObject *value) { RVA_Settings().RVAddictThesaurus3 = value; }
    TRvHtmlImporter *RVHTMLImporter() const { return RVA_Settings().RVHTMLImporter; }
    void setRVHTMLImporter(TRvHtmlImporter *value);
    bool ActionsEnabled() const { return RVA_Settings().ActionsEnabled; }
    void setActionsEnabled(bool value) { RVA_Settings().ActionsEnabled = value; }
    bool UseHelpFiles() const { return RVA_Settings().UseHelpFiles; }
    void setUseHelpFiles(bool value) { RVA_Settings().UseHelpFiles = value; }
    bool AddColorNameToHints() const { return RVA_Settings().AddColorNameToHints; }
    void setAddColorNameToHints(bool value) { RVA_Settings().AddColorNameToHints = value; }
    int DefaultMargin() const { return RVA_Settings().DefaultMargin; }
    void setDefaultMargin(int value) { RVA_Settings().DefaultMargin = value; }
    platform::TColor DefaultColor() const { return RVA_Settings().DefaultColor; }
    void setDefaultColor(platform::TColor value) { RVA_Settings().DefaultColor = value; }
    platform::TRVPrint *RVPrint() const { return RVA_Settings().RVPrint; }
    void setRVPrint(platform::TRVPrint *value);
    bool ShowSoftPageBreaks() const { return RVA_Settings().ShowSoftPageBreaks; }
    void setShowSoftPageBreaks(bool value) { RVA_Settings().ShowSoftPageBreaks = value; }
    // Through the message table's language switch; an unknown name raises
    // "Invalid language: <name>" and the language stays.
    std::string Language() const;
    void setLanguage(const std::string &value);
    bool RVFLocalizable() const { return RVA_Settings().RVFLocalizable; }
    void setRVFLocalizable(bool value) { RVA_Settings().RVFLocalizable = value; }
    bool XMLLocalizable() const { return RVA_Settings().XMLLocalizable; }
    void setXMLLocalizable(bool value) { RVA_Settings().XMLLocalizable = value; }
    TRVASearchScope SearchScope() const { return RVA_Settings().SearchScope; }
    void setSearchScope(TRVASearchScope value) { RVA_Settings().SearchScope = value; }

    // The events live in the events object (nothing to set outside the layer's start and end).
    TRVAEvents &Events() const;
};

} // namespace office
