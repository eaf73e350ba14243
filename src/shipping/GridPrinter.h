#pragma once

#include "controls/dbgrid/TDataSource.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/MemTable.h"
#include "shipping/ExtSpooler.h"
#include "shipping/OutputColumns.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QWidget;

namespace platform {
class Stream;
}

namespace widgets {
class TFlatButton;
class TI_CustomDBGrid;
class TI_DBGrid;
class TsCheckBox;
} // namespace widgets

namespace shipping {

class TGridTextLayoutMethode;
struct GridLayoutChange;

// Result codes of ShowGridPrinter besides the copies of a print job.
inline constexpr std::int32_t GridPrinterNoData = -300;
inline constexpr std::int32_t GridPrinterNothingPrinted = -200;
inline constexpr std::int32_t GridPrinterCancelled = -1;

// The flags word of ShowGridPrinter.
enum TGridPrinterFlag : std::uint16_t {
    gpHideLayouts = 0x0001,
    gpPrint = 0x0002,
    gpPdf = 0x0004,
    gpPdfOpen = 0x0008,
    gpForcePrinterSelect = 0x0010,
    gpPdfWait = 0x0020,
    gpShowDialog = 0x0040,
    gpKeepLayout = 0x0080,
    gpNeverWaitPdf = 0x0100,
    gpNoSecondLine = 0x0200,
    gpCsv = 0x0400,
    gpCsvOpen = 0x0800,
    gpHidePrint = 0x1000,
    gpHidePdf = 0x2000,
    gpHideCsv = 0x4000,
    gpHideText = 0x8000,
};

// What the caller gets back: the code, its flags (0 after a cancelled dialog) and the PDF
// job's file name.
struct TReportGridResult
{
    std::int32_t Code = GridPrinterNothingPrinted;
    std::uint16_t Flags = 0;
    std::string FileName;
};

// The file of the saved output layouts in the program folder, and the user-mode keys.
inline constexpr const char *GridOutLayoutFile = "USERGRIDOUT.TXT";
inline constexpr const char *GridPrinterFontKey = "TFGridPrinterClass.Text.Default.Font";
inline constexpr const char *GridPrinterFontDefault = "TAHOMA,10,clblack,bold";
inline constexpr const char *GridPrinterAutoSizeKey = "TFGridPrinterClass.AutoSizeGridOff";

// What the list print/export is asked to output and how.
struct TGridPrinterRequest
{
    // The PDF sub-folder of the PDF job.
    std::string caption;
    std::string headerText;
    std::string footerText;
    std::string printName;
    platform::DataSet *dataSet = nullptr;
    widgets::TI_DBGrid *grid = nullptr;
    TGridTextLayoutMethode *textLayout = nullptr;
    std::vector<TGridExtraCallback> extraCallbacks;
    TSpoolRowCallback rowCallback;
    std::uint16_t flags = 0; // TGridPrinterFlag
    std::uint8_t currentRowOnly = 0;
    std::string csvFileName;
};

// Prints, spools as PDF and exports as CSV the rows and visible columns of a grid: with
// gpShowDialog the list dialog lets the user choose, else the jobs of the flags run at once.
void ShowGridPrinter(const TGridPrinterRequest &request, TReportGridResult &result);

// The columns whose Visible is set, at least 3.
int VisibleColumnCount(widgets::TI_CustomDBGrid &grid);
// The font of header and footer texts from the user-mode key (written back): "name,size,
// colour,bold"; a part that cannot be read keeps the font as far as it got.
platform::Font GridPrinterTextFont();
// The text (plain or RTF) as RTF in the text font; with a stream the RTF is also written into
// it, which is left at position 0. RTF passes through as it is.
void TextToRTF(const std::string &text, platform::Stream *stream, std::string &rtf);
// The full path (without extension) of this process's temporary column layout in the plug-in
// temporary folder of the shared program folder; its name carries the host and the process.
std::string TempLayoutPath();

// The list print/export dialog "Liste drucken/exportieren": output choices kept per user,
// named column layouts per grid kept in "USERGRIDOUT.TXT", the jobs run in order with a
// progress bar that "&Abbrechen" stops. The grid gets its own layout back on closing unless
// the caller keeps the chosen one.
class TFGridPrinterClass final : public QDialog
{
    Q_OBJECT

public:
    explicit TFGridPrinterClass(QWidget *parent = nullptr);
    ~TFGridPrinterClass() override;

    // Takes the request of ShowGridPrinter and applies the flags' visibility.
    void Setup(const TGridPrinterRequest &request, const TReportGridResult &result);

    // The flags word of the jobs (composed from the check boxes by "&Weiter (F3)").
    std::uint16_t Flags() const { return m_flags; }
    const TReportGridResult &Result() const { return m_result; }
    const std::string &HeaderText() const { return m_headerText; }
    const std::string &LayoutGridKey() const { return m_layoutGridKey; }
    bool InProgress() const { return m_inProgress; }
    bool CancelMark() const { return m_cancelMark; }
    // A job of the run could not be written: the run ended as cancelled.
    bool RunFailed() const { return m_runFailed; }
    platform::MemTable &Layouts() { return KM; }

    // The jobs of the flags word, in order: print, PDF, CSV.
    void RunJobs(TReportGridResult &result, const TOutputProgress &progress);
    // The flags word from the caller's flags and the visible, checked boxes.
    std::uint16_t ComposeFlags() const;

    // Components, named as on the form.
    QWidget *P1 = nullptr;
    QWidget *P2 = nullptr;
    widgets::TsCheckBox *checkprint = nullptr;
    widgets::TsCheckBox *checkPDF = nullptr;
    widgets::TsCheckBox *checkPDFOpen = nullptr;
    widgets::TsCheckBox *checkCSV = nullptr;
    widgets::TsCheckBox *checkCSVOpen = nullptr;
    widgets::TI_DBGrid *IG = nullptr;
    QWidget *PX = nullptr;
    widgets::TFlatButton *fdel = nullptr;
    widgets::TFlatButton *fnew = nullptr;
    widgets::TFlatButton *fedit = nullptr;
    widgets::TFlatButton *fup = nullptr;
    widgets::TFlatButton *fdown = nullptr;
    widgets::TFlatButton *ftext = nullptr;
    widgets::TFlatButton *FlatButton_cancel = nullptr;
    widgets::TFlatButton *Fgo = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *PG = nullptr;
    widgets::TFlatButton *FlatButton2 = nullptr;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class LayoutObserver;

    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    bool FormKeyDown(int key);
    void FgoClick();
    void checkPDFClick();
    void FlatButton_cancelClick();
    void FlatButton2Click();
    void ftextClick();
    void fnewClick() { EditLayout(true); }
    void feditClick() { EditLayout(false); }
    void fdelClick();
    void fupClick(widgets::TFlatButton *sender);
    void IGDblClick() { EditLayout(false); }
    void KMAfterScroll();
    bool KMFilterRecord(platform::DataSet &dataSet) const;

    void WriteHeaderFooter(TExtSpooler &spooler);
    void StepProgress(bool &cancel);
    void ShowProgressPanel(bool inProgress);
    void ApplyLayoutRow();
    // Saves the change into "USERGRIDOUT.TXT" as the file is now and shows the file's list.
    void SaveLayouts(const GridLayoutChange &change);
    void EditLayout(bool isNew);

    bool m_autoSizeSwitchedOff = false;
    std::string m_layoutGridKey;
    std::string m_savedLayoutName;
    std::string m_headerText;
    std::string m_footerText;
    std::string m_caption;
    std::string m_printName;
    platform::DataSet *m_dataSet = nullptr;
    widgets::TI_DBGrid *m_grid = nullptr;
    TGridTextLayoutMethode *m_textLayout = nullptr;
    std::vector<TGridExtraCallback> m_extraCallbacks;
    TSpoolRowCallback m_rowCallback;
    std::string m_csvFileName;
    std::uint8_t m_currentRowOnly = 0;
    bool m_restoreLayoutOnClose = false;
    bool m_inProgress = false;
    TReportGridResult m_result;
    std::uint16_t m_flags = 0;

    bool m_cancelMark = false; // the tag of "&Abbrechen"
    bool m_runFailed = false;
    bool m_layoutsLoadFailed = false; // "USERGRIDOUT.TXT" could not be read at all
    bool m_layoutsReady = false;      // the tag of KM
    bool m_shown = false;
    bool m_closed = false;
    platform::MemTable KM;
    widgets::TDataSource DS;
    std::unique_ptr<LayoutObserver> m_layoutObserver;
};

} // namespace shipping
