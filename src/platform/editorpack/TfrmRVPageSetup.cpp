/*
 * Edits a print setup: paper, tray, orientation, margins, header, footer and first page number.
 * Init copies the caller's values into the widgets and Apply writes them back, changing nothing
 * unless the last Init succeeded. Margins take a detour: m_marginsMM holds them in millimetres, in
 * the order left, top, right, bottom, and the spin boxes show them in the unit set by SetInches.
 * Edits reach that array through handlers connected in the constructor, and showMarginUnit carries
 * the values the other way.
 */
#include "platform/editorpack/TfrmRVPageSetup.h"

#include "platform/Logging.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

constexpr double kMmPerInch = 25.4;

// Turns a caption into an accessible name by dropping the mnemonic mark and the colon: "&Left:"
// would become "Left".
QString withoutAccelerator(int text)
{
    return RvaQText(text).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

// Range, decimals and step are not set here because they depend on the unit; showMarginUnit sets
// them.
QDoubleSpinBox *marginEdit(QWidget *parent, const char *name, int caption)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(withoutAccelerator(caption));
    return edit;
}

// The sizes offered when the printing system names none for the printer (a file printer).
QList<QPageSize> standardSizes()
{
    QList<QPageSize> sizes;
    for (QPageSize::PageSizeId id : {QPageSize::A3,
                                     QPageSize::A4,
                                     QPageSize::A5,
                                     QPageSize::A6,
                                     QPageSize::B5,
                                     QPageSize::Letter,
                                     QPageSize::Legal,
                                     QPageSize::Executive,
                                     QPageSize::EnvelopeDL,
                                     QPageSize::EnvelopeC5})
        sizes.push_back(QPageSize(id));
    return sizes;
}

} // namespace

TfrmRVPageSetup::TfrmRVPageSetup(QWidget *parent)
    : QDialog(parent)
    , m_paperSize(new QComboBox(this))
    , m_paperSource(new QComboBox(this))
    , m_portrait(new QRadioButton(RvaQText(rvam::Portrait), this))
    , m_landscape(new QRadioButton(RvaQText(rvam::Landscape), this))
    , m_marginsBox(new QGroupBox(this))
    , m_left(marginEdit(this, "seLeft", rvam::MarginLeft))
    , m_right(marginEdit(this, "seRight", rvam::MarginRight))
    , m_top(marginEdit(this, "seTop", rvam::MarginTop))
    , m_bottom(marginEdit(this, "seBottom", rvam::MarginBottom))
    , m_header(headerFooterEdits(rvam::Header, QStringLiteral("Header")))
    , m_footer(headerFooterEdits(rvam::Footer, QStringLiteral("Footer")))
    , m_firstPageNumber(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmRVPageSetup"));
    setWindowTitle(RvaQText(rvam::PageSetupTitle));
    m_paperSize->setObjectName(QStringLiteral("cmbSize"));
    m_paperSize->setAccessibleName(withoutAccelerator(rvam::PaperSize));
    m_paperSource->setObjectName(QStringLiteral("cmbSource"));
    m_paperSource->setAccessibleName(withoutAccelerator(rvam::PaperSource));
    m_portrait->setObjectName(QStringLiteral("rbPortrait"));
    m_landscape->setObjectName(QStringLiteral("rbLandscape"));
    m_firstPageNumber->setObjectName(QStringLiteral("seFirstPageNumber"));
    m_firstPageNumber->setAccessibleName(withoutAccelerator(rvam::FirstPageNumber));
    m_firstPageNumber->setRange(1, 99999);

    auto *paperPage = new QWidget(this);
    auto *paper = new QGroupBox(RvaQText(rvam::Paper), paperPage);
    auto *paperForm = new QFormLayout(paper);
    paperForm->addRow(RvaQText(rvam::PaperSize), m_paperSize);
    paperForm->addRow(RvaQText(rvam::PaperSource), m_paperSource);

    auto *orientation = new QGroupBox(RvaQText(rvam::Orientation), paperPage);
    auto *orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);

    auto *marginGrid = new QGridLayout(m_marginsBox);
    // Each margin takes two grid columns, the label in col and its edit in col + 1, hence the
    // columns 0 and 2 in the calls below.
    const auto addMargin = [this, marginGrid](int caption, QDoubleSpinBox *edit, int row, int col) {
        auto *label = new QLabel(RvaQText(caption), m_marginsBox);
        label->setBuddy(edit);
        marginGrid->addWidget(label, row, col);
        marginGrid->addWidget(edit, row, col + 1);
    };
    addMargin(rvam::MarginLeft, m_left, 0, 0);
    addMargin(rvam::MarginRight, m_right, 0, 2);
    addMargin(rvam::MarginTop, m_top, 1, 0);
    addMargin(rvam::MarginBottom, m_bottom, 1, 2);

    auto *paperLayout = new QGridLayout(paperPage);
    paperLayout->addWidget(paper, 0, 0);
    paperLayout->addWidget(orientation, 0, 1);
    paperLayout->addWidget(m_marginsBox, 1, 0, 1, 2);
    // The empty row 2 takes up spare height, so the groups stay together at the top.
    paperLayout->setRowStretch(2, 1);

    auto *hfPage = new QWidget(this);
    auto *hfLayout = new QVBoxLayout(hfPage);
    // The boxes were created as children of the dialog in the initialiser list, before this page
    // existed.
    m_header.box->setParent(hfPage);
    m_footer.box->setParent(hfPage);
    hfLayout->addWidget(m_header.box);
    hfLayout->addWidget(m_footer.box);
    auto *codes = new QLabel(RvaQText(rvam::HFCodes), hfPage);
    // Plain text, so that characters in the list of codes that look like markup are shown as
    // written.
    codes->setTextFormat(Qt::PlainText);
    codes->setWordWrap(true);
    hfLayout->addWidget(codes);
    auto *numberRow = new QHBoxLayout;
    auto *numberLabel = new QLabel(RvaQText(rvam::FirstPageNumber), hfPage);
    numberLabel->setBuddy(m_firstPageNumber);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(m_firstPageNumber);
    numberRow->addStretch();
    hfLayout->addLayout(numberRow);
    hfLayout->addStretch();

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pcPageSetup"));
    tabs->addTab(paperPage, RvaQText(rvam::Paper));
    tabs->addTab(hfPage, RvaQText(rvam::HeaderFooterPage));

    auto *buttons = okCancel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The same order as in m_marginsMM, Init, Apply and showMarginUnit; a change in one place
    // would swap margins.
    QDoubleSpinBox *const edits[4] = {m_left, m_top, m_right, m_bottom};
    // The index is captured by value, but the unit is read when the signal arrives, so one
    // connection serves both units: 1.5 typed in inches is stored as 38.1 mm.
    for (int i = 0; i < 4; ++i)
        connect(edits[i], &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            m_marginsMM[i] = m_inches ? value * kMmPerInch : value;
        });
    // The margin group has no title and its boxes no unit-specific range until this call.
    showMarginUnit();
    m_portrait->setChecked(true);
}

// Runs from the constructor's initialiser list, so it uses the dialog only as a parent and reads
// none of its members. The prefix keeps the object names of the two groups apart, as in
// "txtHeader" and "txtFooter".
TfrmRVPageSetup::HeaderFooterEdits TfrmRVPageSetup::headerFooterEdits(int title,
                                                                      const QString &prefix)
{
    HeaderFooterEdits edits{};
    edits.box = new QGroupBox(RvaQText(title), this);
    edits.text = new QLineEdit(edits.box);
    edits.font = new QFontComboBox(edits.box);
    edits.size = new QSpinBox(edits.box);
    edits.alignment = new QComboBox(edits.box);
    edits.firstPage = new QCheckBox(RvaQText(rvam::HFFirstPage), edits.box);
    edits.box->setObjectName(QStringLiteral("gb") + prefix);
    edits.text->setObjectName(QStringLiteral("txt") + prefix);
    edits.font->setObjectName(QStringLiteral("cmbFont") + prefix);
    edits.size->setObjectName(QStringLiteral("seSize") + prefix);
    edits.alignment->setObjectName(QStringLiteral("cmbAlign") + prefix);
    edits.firstPage->setObjectName(QStringLiteral("cbFirstPage") + prefix);
    // Both groups use the same captions, so the group's title goes in front to tell their fields
    // apart in a screen reader.
    const QString owner = RvaQText(title) + QStringLiteral(": ");
    edits.text->setAccessibleName(owner + withoutAccelerator(rvam::HFText));
    edits.font->setAccessibleName(owner + withoutAccelerator(rvam::HFFont));
    edits.size->setAccessibleName(owner + withoutAccelerator(rvam::HFFontSize));
    edits.alignment->setAccessibleName(owner + withoutAccelerator(rvam::HFAlignment));
    edits.size->setRange(1, 400);
    // in the records' order: left, right, centred
    edits.alignment->addItems(
        {RvaQText(rvam::HFAlignLeft), RvaQText(rvam::HFAlignRight), RvaQText(rvam::HFAlignCenter)});

    auto *form = new QFormLayout(edits.box);
    form->addRow(RvaQText(rvam::HFText), edits.text);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(edits.font, 1);
    // QFormLayout sets a label's buddy only for a row with a single widget. This row is a layout,
    // so the size and font labels get theirs by hand.
    auto *sizeLabel = new QLabel(RvaQText(rvam::HFFontSize), edits.box);
    sizeLabel->setBuddy(edits.size);
    fontRow->addWidget(sizeLabel);
    fontRow->addWidget(edits.size);
    auto *fontLabel = new QLabel(RvaQText(rvam::HFFont), edits.box);
    fontLabel->setBuddy(edits.font);
    form->addRow(fontLabel, fontRow);
    form->addRow(RvaQText(rvam::HFAlignment), edits.alignment);
    form->addRow(edits.firstPage);
    return edits;
}

// The new unit is shown from the stored millimetres, not converted from the rounded figures on
// screen, so switching back and forth does not shift a margin.
void TfrmRVPageSetup::SetInches(bool inches)
{
    m_inches = inches;
    showMarginUnit();
}

bool TfrmRVPageSetup::Init(TPrinterSource &printers,
                           const std::string &printerName,
                           const TRVPrint &print,
                           const std::string &paperSource,
                           const TRvHeaderFooter &header,
                           const TRvHeaderFooter &footer,
                           int firstPageNumber)
{
    // Cleared first and set again only at the end, so that after a failed call Apply leaves the
    // caller's values alone.
    m_initialised = false;
    std::vector<std::string> names;
    try {
        names = printers.PrinterNames();
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "page setup: the printers could not be listed:" << e.what();
        return false;
    }
    if (names.empty())
        return false;
    // A printer that is not in the list is replaced by the first one, whose sizes and trays are
    // then offered.
    m_printerName = std::find(names.begin(), names.end(), printerName) != names.end()
                        ? printerName
                        : names.front();

    QList<QPageSize> sizes
        = QPrinterInfo::printerInfo(Cp1252::toQString(m_printerName)).supportedPageSizes();
    if (sizes.isEmpty())
        sizes = standardSizes();
    // The current page size is added if the printer does not list it, so there is an entry to
    // select and Apply does not change the paper unasked. Sizes are compared by their dimensions,
    // not by name.
    if (std::none_of(sizes.begin(), sizes.end(), [&print](const QPageSize &s) {
            return s.isEquivalentTo(print.PageSize);
        }))
        sizes.push_back(print.PageSize);
    m_paperSize->clear();
    for (const QPageSize &size : sizes) {
        m_paperSize->addItem(size.name(), QVariant::fromValue(size));
        if (size.isEquivalentTo(print.PageSize))
            m_paperSize->setCurrentIndex(m_paperSize->count() - 1);
    }

    // If no tray has the given name, the combo box stays on its first entry, and Apply returns
    // that one.
    m_paperSource->clear();
    for (const std::string &bin : printers.BinNames(m_printerName)) {
        m_paperSource->addItem(Cp1252::toQString(bin));
        if (bin == paperSource)
            m_paperSource->setCurrentIndex(m_paperSource->count() - 1);
    }
    m_paperSource->setEnabled(m_paperSource->count() > 0);

    (print.Orientation == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
    // The array is filled directly, not through the spin boxes, which would round the values to
    // the decimals they show.
    m_marginsMM[0] = print.LeftMarginMM;
    m_marginsMM[1] = print.TopMarginMM;
    m_marginsMM[2] = print.RightMarginMM;
    m_marginsMM[3] = print.BottomMarginMM;
    showMarginUnit();
    load(m_header, header);
    load(m_footer, footer);
    m_firstPageNumber->setValue(firstPageNumber);
    m_initialised = true;
    return true;
}

// Writes to the caller's objects only after a successful Init. The margins come from m_marginsMM,
// so one the user did not edit returns exactly as it was loaded.
void TfrmRVPageSetup::Apply(TRVPrint &print,
                            std::string &paperSource,
                            TRvHeaderFooter &header,
                            TRvHeaderFooter &footer,
                            int &firstPageNumber) const
{
    if (!m_initialised)
        return;
    // With no current entry the data is an invalid QVariant, and the page size stays as it was.
    if (const QVariant size = m_paperSize->currentData(); size.canConvert<QPageSize>())
        print.PageSize = size.value<QPageSize>();
    print.Orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    print.LeftMarginMM = m_marginsMM[0];
    print.TopMarginMM = m_marginsMM[1];
    print.RightMarginMM = m_marginsMM[2];
    print.BottomMarginMM = m_marginsMM[3];
    // a printer without trays leaves the stored tray as it was, for the printer it belongs to
    if (m_paperSource->count() > 0)
        paperSource = Cp1252::fromQString(m_paperSource->currentText());
    store(m_header, header);
    store(m_footer, footer);
    firstPageNumber = m_firstPageNumber->value();
}

void TfrmRVPageSetup::load(const HeaderFooterEdits &edits, const TRvHeaderFooter &record)
{
    edits.text->setText(Cp1252::toQString(record.Text));
    edits.font->setCurrentFont(record.Font);
    // pointSize() is -1 for a font sized in pixels; the box then shows 10, and store writes that
    // as the point size.
    edits.size->setValue(record.Font.pointSize() > 0 ? record.Font.pointSize() : 10);
    // A value outside the three choices is pulled to the nearest one, so 7 selects 2, centred.
    edits.alignment->setCurrentIndex(std::clamp(record.Alignment, 0, 2));
    edits.firstPage->setChecked(record.PrintOnFirstPage);
}

void TfrmRVPageSetup::store(const HeaderFooterEdits &edits, TRvHeaderFooter &record)
{
    record.Text = Cp1252::fromQString(edits.text->text());
    // the rest of the font (weight, slant) is kept; the form edits its face and size
    record.Font.setFamily(edits.font->currentFont().family());
    // Setting a point size also replaces a size given in pixels.
    record.Font.setPointSize(edits.size->value());
    // The index can be stored as it is because the items were added in the order of the record's
    // values.
    record.Alignment = edits.alignment->currentIndex();
    record.PrintOnFirstPage = edits.firstPage->isChecked();
}

// Changes only what the boxes show; m_marginsMM is read here and never written.
void TfrmRVPageSetup::showMarginUnit()
{
    m_marginsBox->setTitle(RvaQText(m_inches ? rvam::MarginsInches : rvam::MarginsMM));
    QDoubleSpinBox *const edits[4] = {m_left, m_top, m_right, m_bottom};
    for (int i = 0; i < 4; ++i) {
        // Changing decimals, range or value can emit valueChanged, whose handler would write the
        // rounded figure back: 20 mm shows as 0.79 inches and would come back as 20.066 mm.
        const QSignalBlocker quiet(edits[i]);
        // Decimals and range must be set before the value, which is rounded and clamped to them.
        // With the inch range still in place, 20 mm would be cut to 4.
        edits[i]->setDecimals(m_inches ? 2 : 1);
        // A margin beyond the range shows as the limit, while m_marginsMM keeps the real value
        // until the user edits the box.
        edits[i]->setRange(0, m_inches ? 4 : 100);
        edits[i]->setSingleStep(m_inches ? 0.1 : 1);
        edits[i]->setValue(m_inches ? m_marginsMM[i] / kMmPerInch : m_marginsMM[i]);
    }
}

} // namespace platform
