#pragma once

#include "controls/dbgrid/TDataSource.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "shipping/InvoiceSearch.h"
#include "shipping/ModuleFrame.h"
#include "shipping/ShippingRows.h"

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTabWidget;

namespace platform {
class Canvas;
}

namespace widgets {
class TColumn;
class TFlatButton;
class TFlatGroupBox;
class TPanel;
class TI_ChoiceEdit;
class TI_DBGrid;
class TsCheckBox;
} // namespace widgets

namespace shipping {

// The search message "Finden" posts to the main form.
inline constexpr int WM_FINDORDERS = platform::WM_USER + 2;

// The 20 source choices of the telephone and e-mail combos from the address extra-field
// captions: entries 0..9 from lines 20..29 ("Linkes Feld n" when empty), entries 10..19 from
// lines 10..19 ("Rechtes Feld n").
std::vector<std::string> SourceFieldChoices(const std::vector<std::string> &captions);

// The module's main window: the search bounds and "Finden", the grid of shipping rows, the
// settings page for the telephone and e-mail sources and the short country names, and the
// output button; it keeps its keys ("LPK.*") in the database folder's user-mode file.
class TFMain001 final : public TZModuleBaseFrm
{
    Q_OBJECT

public:
    explicit TFMain001(QWidget *parent = nullptr);
    ~TFMain001() override;

    // The first width on a screen with the room: the result list then shows its titles,
    // numbers, dates and amounts whole (the design's 921 pixels are too narrow for them).
    static constexpr int FirstWidthForColumns = 1280;

    void FormShow() override;
    void GetApplicationName(std::string &name) override;
    void InitModule() override;

    // The event handlers of the form's components.
    void fgoClick();
    void fprintClick();
    void fcancelClick();
    void dTelIndexChange(QComboBox *sender);
    void sCheckSmartCountrysClick();
    void UPSGRIDDrawColumn(platform::DataSet &dataSet,
                           platform::Canvas &canvas,
                           widgets::TColumn &column);
    // Fills the result table from the bounds in the edits; a request made while a search
    // runs is dropped. While it runs, "Finden" reads "Abbrechen": it and Esc end the search
    // with the rows found so far; other input is kept away.
    void FindOrders();

    // The header text and the print name that the output gets ("Paketlisten, erstellt ...").
    std::string OutputHeaderText() const;
    std::string OutputPrintName() const;

    // The form's state besides its components.
    int TelIndex() const { return m_telIndex; }
    int MailIndex() const { return m_mailIndex; }
    bool SmartCountrys() const { return m_smartCountrys; }
    const std::string &ParcelCount() const { return m_parcelCount; }
    const std::string &WeightDefault() const { return m_weightDefault; }
    const std::string &Description() const { return m_description; }
    bool Searching() const { return m_search.running(); }
    platform::MemTable &KM() { return m_km; }

    // The components, named as the form's resource names them.
    widgets::TPanel *FPbottom = nullptr;
    widgets::TFlatGroupBox *FlatGroupBox1 = nullptr;
    QProgressBar *PG = nullptr;
    widgets::TI_ChoiceEdit *dcfirstnum = nullptr;
    widgets::TI_ChoiceEdit *dclastnum = nullptr;
    widgets::TFlatButton *fgo = nullptr;
    widgets::TPanel *Panel1 = nullptr;
    QLabel *HTMLabel1 = nullptr;
    widgets::TFlatButton *fprint = nullptr;
    widgets::TFlatButton *fcancel = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    widgets::TI_DBGrid *UPSGRID = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *dTel = nullptr;
    QLabel *Label8 = nullptr;
    QComboBox *dMail = nullptr;
    widgets::TsCheckBox *sCheckSmartCountrys = nullptr;

    platform::DbTable AdsTableSettings;
    platform::DbTable Table_ORDERS;
    platform::DbTable Table_ORDERSLINK;
    platform::DbTable Table_ADR;

signals:
    // A search has ended (also after a failure); its rows are in KM().
    void searchDone();

protected:
    void FormCreate() override;
    void FormCloseQuery(bool &canClose) override;

private:
    void CreateComponents();
    void CreateBottomPanel();
    void CreatePages();
    void CreateGridColumns();
    void WMFindOrders(platform::Message &message);
    void ReadModuleKeys();
    void WriteModuleKeys();
    // The database folder's user-mode file holds the module keys.
    std::string KeyFolder();
    ShippingRowOptions RowOptions() const;
    // Between chunks of the search and while it waits for the database server: the bar
    // shows `position`, the window repaints, Esc and "Abbrechen" reach the search.
    void SearchPump(int position);

    platform::MemTable m_km;
    widgets::TDataSource m_dataSourceKM;
    InvoiceSearch m_search;
    int m_telIndex = 0;
    int m_mailIndex = 0;
    bool m_smartCountrys = false;
    std::string m_parcelCount;
    std::string m_weightDefault;
    std::string m_description;
    // A close asked for while a search runs waits for its end.
    bool m_closeAfterSearch = false;
    // The user asked to end the running search.
    bool m_cancelSearch = false;
    // The process's spooler reads the settings table through this form's connection.
    bool m_spoolerAttached = false;
};

} // namespace shipping
