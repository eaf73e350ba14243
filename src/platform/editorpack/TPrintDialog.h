#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace platform {

class TPrinterSource;

enum class TPrintRange { AllPages, Selection, PageNums };

// The platform's print dialog on a printer source: the printer, all pages, a page range from
// and to, or the selection, the copies and collation. The range and selection choices are
// offered only when enabled.
class TPrintDialog
{
public:
    explicit TPrintDialog(TPrinterSource &printers);

    std::string PrinterName; // Windows-1252; empty: the first printer
    TPrintRange PrintRange = TPrintRange::AllPages;
    int FromPage = 1;
    int ToPage = 1;
    int MinPage = 1;
    int MaxPage = 9999;
    int Copies = 1;
    bool Collate = false;
    bool AllowPageNums = true;
    bool AllowSelection = false;

    // Modal; on OK the fields hold the user's choice. False also when there is no printer.
    bool Execute(QWidget *parent = nullptr);

private:
    TPrinterSource &m_printers;
};

// The form of the print dialog (the dialog object builds one per call).
class TfrmPrint final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget *parent = nullptr);

    QComboBox *cmbPrinter;
    QRadioButton *rbAll;
    QRadioButton *rbPages;
    QRadioButton *rbSelection;
    QSpinBox *seFrom;
    QSpinBox *seTo;
    QSpinBox *seCopies;
    QCheckBox *cbCollate;
};

} // namespace platform
