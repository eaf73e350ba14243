#pragma once

#include <QDialog>
#include <QFont>

#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace platform {

class TPrinterSource;
class TRVPrint;

// A page header or footer: the text with its codes (Windows-1252), the font, the alignment
// (0 left, 1 right, 2 centred) and whether the first page carries it.
struct TRvHeaderFooter
{
    std::string Text;
    QFont Font;
    int Alignment = 2;
    bool PrintOnFirstPage = true;
};

// The page setup: paper size and tray of a printer, orientation, the four margins in
// millimetres or inches, the header and footer and the first page number. Init reads the
// values; Apply writes them back after OK. The caller's values stay untouched until Apply.
class TfrmRVPageSetup final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVPageSetup(QWidget *parent = nullptr);

    // Shows the margins in inches instead of millimetres; Apply still writes millimetres.
    void SetInches(bool inches);
    bool Inches() const { return m_inches; }

    // Reads the paper sizes and trays of the printer (the source's first one when the name is
    // empty or unknown) and the settings of the print component. False, with the form
    // unusable, when the source has no printer.
    bool Init(TPrinterSource &printers,
              const std::string &printerName,
              const TRVPrint &print,
              const std::string &paperSource,
              const TRvHeaderFooter &header,
              const TRvHeaderFooter &footer,
              int firstPageNumber);
    // Writes the form's values back.
    void Apply(TRVPrint &print,
               std::string &paperSource,
               TRvHeaderFooter &header,
               TRvHeaderFooter &footer,
               int &firstPageNumber) const;

    const std::string &PrinterName() const { return m_printerName; }

private:
    struct HeaderFooterEdits
    {
        QGroupBox *box;
        QLineEdit *text;
        QFontComboBox *font;
        QSpinBox *size;
        QComboBox *alignment;
        QCheckBox *firstPage;
    };
    HeaderFooterEdits headerFooterEdits(int title, const QString &prefix);
    static void load(const HeaderFooterEdits &edits, const TRvHeaderFooter &record);
    static void store(const HeaderFooterEdits &edits, TRvHeaderFooter &record);
    void showMarginUnit();

    std::string m_printerName;
    bool m_inches = false;
    bool m_initialised = false;
    QComboBox *m_paperSize;
    QComboBox *m_paperSource;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QGroupBox *m_marginsBox;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_bottom;
    HeaderFooterEdits m_header;
    HeaderFooterEdits m_footer;
    QSpinBox *m_firstPageNumber;
    // the margins as the component holds them; the edits show them in the chosen unit, so a
    // margin the user leaves alone comes back exactly
    double m_marginsMM[4] = {20, 20, 20, 20};
};

} // namespace platform
