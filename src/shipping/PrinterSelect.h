#pragma once

#include "platform/desktop/PostedMessage.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace settings {
class TUserPrinterDef;
}

namespace widgets {
class TFlatButton;
class TsCheckBox;
} // namespace widgets

namespace shipping {

class TXPrinters;

// Modal result of "Weiter" with "Nur PDF" checked.
inline constexpr int PrinterSelectPdfOnly = 6;

// The printer selection before a print job: printer, paper tray, copies and duplex mode, and
// optionally an additional or only a PDF file. Waits, when created, for the printer list's
// enumeration to be complete. Results: 1 "Weiter", 6 "Nur PDF", 2 cancelled.
class TFPrinterselect final : public QDialog
{
    Q_OBJECT

public:
    // `printers` nullptr: the process-wide list.
    explicit TFPrinterselect(QWidget *parent = nullptr, TXPrinters *printers = nullptr);
    ~TFPrinterselect() override;

    // Selected when shown, when the printer (or its tray) is there; else the first.
    void SetPresetPrinterName(const std::string &name) { m_presetPrinterName = name; }
    void SetPresetBinName(const std::string &name) { m_presetBinName = name; }

    std::string PrinterName() const;
    // The selected tray, empty when none is selected.
    std::string BinName() const;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *cbxPrinterNames = nullptr;
    QListWidget *lbxBinNames = nullptr;
    QSpinBox *edtCopies = nullptr;
    QComboBox *dcduplex = nullptr;
    widgets::TsCheckBox *scaddpdffile = nullptr;
    widgets::TsCheckBox *scaddpdffileonly = nullptr;
    widgets::TFlatButton *FlatButtonbreak = nullptr;
    widgets::TFlatButton *FlatButton_change_faxnumber = nullptr;

public slots:
    // The window's close button and Esc give 2, as every suite dialog.
    void reject() override;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormCreate();
    void FormShow();
    bool FormKeyDown(int key);
    bool FormMouseWheel(const QPoint &globalPos, int delta);
    void cbxPrinterNamesChange();
    void FlatButton_change_faxnumberClick();
    void scaddpdffileonlyClick();
    void WMSelectPreset(platform::Message &message);
    void WMBringToFront(platform::Message &message);
    void FillTrays();

    TXPrinters &m_printers;
    std::string m_presetPrinterName;
    std::string m_presetBinName;
    bool m_fillingPrinters = false;
    platform::MessageMap m_messages;
};

// What the spooler hands to the printer selection and reads back from it.
struct TPrinterChoice
{
    std::string PrinterName;
    std::string BinName;
    int Copies = 1;
    int Duplex = 0;            // 0 "Kein", 1 "Horizontal", 2 "Vertikal"
    bool ShowPdfBoxes = false; // "Zusätzlich PDF-Datei" and "Nur PDF" offered
    bool AddPdf = false;       // "Zusätzlich PDF-Datei" checked (read back only)
};

// The workstation's presets: its default printer, its tray "DBIN" and its duplex mode ("Kein"
// when the stored value is none of the three).
TPrinterChoice PrinterChoiceFromWorkstation(const settings::TUserPrinterDef &workstation);

// Creates the dialog, presets printer, tray, copies and duplex mode, shows the PDF boxes as
// asked, runs it modally and, after "Weiter", reads the choice back (copies at least 1).
// Returns the modal result.
int ShowPrinterSelect(TPrinterChoice &choice,
                      QWidget *parent = nullptr,
                      TXPrinters *printers = nullptr);

} // namespace shipping
