/*
 * Shows a modal dialog for choosing printer, tray, copies and duplex mode, and writes the choice
 * back to the caller. ShowPrinterSelect builds the form, hands over the presets and runs it; the
 * constructor fills the printer box, and showing the form posts a message whose handler selects
 * the preset printer and loads its trays. Presets must therefore be set before the form is shown.
 * A printer's place in the box is also its index in m_printers, which FillTrays relies on. While
 * m_fillingPrinters is set, changes of the box do not reload the trays.
 */
#include "shipping/PrinterSelect.h"

#include "core/UiServices.h"
#include "platform/FlagScope.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "settings/WorkstationSettings.h"
#include "shipping/PrinterList.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace shipping {

namespace {

constexpr int WM_SELECTPRESET = platform::WM_USER + 24;
constexpr int WM_BRINGTOFRONT = platform::WM_USER + 25;
constexpr int MaxDropDownRows = 15;
const QColor DisabledTextColor(0x80, 0x80, 0x80); // 8421504

QLabel *makeLabel(QWidget *parent, const char *name, const std::string &text, QRect geometry)
{
    auto *label = new QLabel(platform::Cp1252::toQString(text), parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// Sets the colour for every colour group, the disabled one included, so a disabled control shows
// it too. Three roles are set because controls do not all draw their text with the same one.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// Keeps a reference to the printer list, so a list passed in must outlive the form. The controls
// are children of the dialog and are deleted with it.
TFPrinterselect::TFPrinterselect(QWidget *parent, TXPrinters *printers)
    : QDialog(parent)
    , m_printers(printers != nullptr ? *printers : XPrinters())
{
    setObjectName("FPrinterselect");
    setWindowTitle(platform::Cp1252::toQString("Druckerauswahl:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(437, 210);
    // Opens in the middle of the monitor, not over the corner of the list behind it.
    widgets::SetFormPosition(this, widgets::FormPosition::ScreenCenter);
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPointSize(9);
    setFont(formFont);

    Label1 = makeLabel(this, "Label1", "Verf\xFCgbare Drucker:", QRect(8, 8, 200, 16));
    Label2 = makeLabel(this, "Label2", "Papierschacht:", QRect(8, 56, 200, 16));
    Label3 = makeLabel(this, "Label3", "Anzahl der Ausdrucke:", QRect(300, 56, 130, 16));
    Label4 = makeLabel(this, "Label4", "Duplex:", QRect(300, 104, 130, 16));

    cbxPrinterNames = new QComboBox(this);
    cbxPrinterNames->setObjectName("cbxPrinterNames");
    cbxPrinterNames->setGeometry(8, 26, 421, 22);
    // Filling the box in FormCreate also fires this signal; m_fillingPrinters holds the reaction
    // back there.
    connect(cbxPrinterNames, &QComboBox::currentIndexChanged, this, [this](int) {
        cbxPrinterNamesChange();
    });

    lbxBinNames = new QListWidget(this);
    lbxBinNames->setObjectName("lbxBinNames");
    lbxBinNames->setGeometry(8, 74, 284, 96);

    edtCopies = new QSpinBox(this);
    edtCopies->setObjectName("edtCopies");
    // The spin box clamps to this range: a preset of 0 becomes 1 and one of 250 becomes 100.
    edtCopies->setRange(1, 100);
    edtCopies->setValue(1);
    edtCopies->setGeometry(300, 74, 129, 22);
    edtCopies->installEventFilter(this);

    dcduplex = new QComboBox(this);
    dcduplex->setObjectName("dcduplex");
    dcduplex->addItems(
        {QStringLiteral("Kein"), QStringLiteral("Horizontal"), QStringLiteral("Vertikal")});
    dcduplex->setGeometry(300, 122, 129, 22);

    scaddpdffile = new widgets::TsCheckBox(this);
    scaddpdffile->setObjectName("scaddpdffile");
    scaddpdffile->setCaption("Zus\xE4tzlich PDF-Datei");
    scaddpdffile->setGeometry(8, 178, 140, 20);
    scaddpdffile->hide();

    scaddpdffileonly = new widgets::TsCheckBox(this);
    scaddpdffileonly->setObjectName("scaddpdffileonly");
    scaddpdffileonly->setCaption("Nur PDF");
    scaddpdffileonly->setGeometry(152, 178, 80, 20);
    scaddpdffileonly->hide();
    scaddpdffileonly->OnClick = [this](widgets::TsBWCCControl *) { scaddpdffileonlyClick(); };

    FlatButtonbreak = new widgets::TFlatButton(this);
    FlatButtonbreak->setObjectName("FlatButtonbreak");
    FlatButtonbreak->setCaption("Abbrechen");
    FlatButtonbreak->setModalResult(widgets::mrCancel);
    FlatButtonbreak->setGeometry(240, 176, 92, 26);

    FlatButton_change_faxnumber = new widgets::TFlatButton(this);
    FlatButton_change_faxnumber->setObjectName("FlatButton_change_faxnumber");
    FlatButton_change_faxnumber->setCaption("Weiter");
    FlatButton_change_faxnumber->setGeometry(337, 176, 92, 26);
    FlatButton_change_faxnumber->OnClick
        = [this](widgets::TFlatButton *) { FlatButton_change_faxnumberClick(); };

    // Key preview: the form sees Enter and Esc before its controls.
    installEventFilter(this);
    // Runs after all controls exist, since a control added later would not have the filter.
    // edtCopies has it already; Qt then moves the filter instead of calling it twice.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    m_messages.on(WM_SELECTPRESET, [this](platform::Message &m) { WMSelectPreset(m); });
    m_messages.on(WM_BRINGTOFRONT, [this](platform::Message &m) { WMBringToFront(m); });

    FormCreate();
}

TFPrinterselect::~TFPrinterselect() = default;

// Lists the printers but leaves none selected. An empty list gets its enumeration started here; in
// either case the call blocks until the list is complete, which the busy cursor covers.
void TFPrinterselect::FormCreate()
{
    widgets::SetupForm(this);
    dcduplex->setCurrentIndex(0);
    platform::FlagScope filling(m_fillingPrinters);
    if (m_printers.Count() == 0)
        m_printers.StartEnumeration();
    core::ui().SetCursorAjax04();
    m_printers.WaitUntilComplete();
    core::BusyCursorOff();
    cbxPrinterNames->clear();
    TXPrinter printer;
    for (int i = 0; i < m_printers.Count(); ++i) {
        m_printers.Get(i, printer);
        cbxPrinterNames->addItem(platform::Cp1252::toQString(printer.PrinterName));
    }
    // Adding the first item to an empty combo box makes it current, so the selection is taken back
    // until WMSelectPreset makes it.
    cbxPrinterNames->setCurrentIndex(-1);
    // 3 printers give 3 rows, 40 give 15, and none still gives 1.
    cbxPrinterNames->setMaxVisibleItems(std::max(1, std::min(MaxDropDownRows, m_printers.Count())));
    cbxPrinterNames->view()->setMinimumWidth(
        static_cast<int>(std::lround(1.5 * cbxPrinterNames->width())));
}

void TFPrinterselect::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring after
    // minimising, and must not select the preset again over the user's choice.
    if (!e->spontaneous())
        FormShow();
}

void TFPrinterselect::FormShow()
{
    platform::postMessage(this, WM_SELECTPRESET);
    QPalette palette = edtCopies->palette();
    palette.setColor(QPalette::Base, dcduplex->palette().color(QPalette::Base));
    edtCopies->setPalette(palette);
    platform::postMessage(this, WM_BRINGTOFRONT);
}

bool TFPrinterselect::event(QEvent *e)
{
    if (m_messages.dispatch(e))
        return true;
    return QDialog::event(e);
}

// Selects the preset printer by its full name, else the first; with no printers the box stays at
// -1. The flag's scope ends before FillTrays, which is called directly because selecting an entry
// that is already current sends no signal. The trays are thus loaded once in each case.
void TFPrinterselect::WMSelectPreset(platform::Message &)
{
    {
        platform::FlagScope filling(m_fillingPrinters);
        const int preset = cbxPrinterNames->findText(
            platform::Cp1252::toQString(m_presetPrinterName), Qt::MatchExactly);
        if (preset >= 0)
            cbxPrinterNames->setCurrentIndex(preset);
        else if (cbxPrinterNames->count() > 0)
            cbxPrinterNames->setCurrentIndex(0);
    }
    FillTrays();
    platform::postMessage(this, WM_BRINGTOFRONT);
}

void TFPrinterselect::WMBringToFront(platform::Message &)
{
    raise();
    activateWindow();
}

void TFPrinterselect::cbxPrinterNamesChange()
{
    if (!m_fillingPrinters)
        FillTrays();
}

// Empties the list first, so that no trays of the previous printer stay behind when nothing is
// selected. Trays are added in BinNames order, so the index from FindBin serves as the row; a
// negative one falls back to the first row.
void TFPrinterselect::FillTrays()
{
    lbxBinNames->clear();
    const int index = cbxPrinterNames->currentIndex();
    if (index < 0 || index >= m_printers.Count())
        return;
    TXPrinter printer;
    m_printers.Get(index, printer);
    for (const std::string &bin : printer.BinNames)
        lbxBinNames->addItem(platform::Cp1252::toQString(bin));
    const int preset = FindBin(printer, m_presetBinName);
    if (preset >= 0)
        lbxBinNames->setCurrentRow(preset);
    else if (lbxBinNames->count() > 0)
        lbxBinNames->setCurrentRow(0);
}

std::string TFPrinterselect::PrinterName() const
{
    return platform::Cp1252::fromQString(cbxPrinterNames->currentText());
}

std::string TFPrinterselect::BinName() const
{
    const QListWidgetItem *item = lbxBinNames->currentItem();
    return item != nullptr ? platform::Cp1252::fromQString(item->text()) : std::string();
}

bool TFPrinterselect::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        if (FormKeyDown(static_cast<QKeyEvent *>(e)->key()))
            return true;
    }
    if (e->type() == QEvent::Wheel && watched == edtCopies) {
        const auto *wheel = static_cast<QWheelEvent *>(e);
        // FormMouseWheel returns true in each case, so the spin box never applies its own wheel
        // step.
        return FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y());
    }
    return QDialog::eventFilter(watched, e);
}

bool TFPrinterselect::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        FlatButton_change_faxnumber->Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        done(widgets::mrCancel);
        return true;
    }
    return false;
}

bool TFPrinterselect::FormMouseWheel(const QPoint &globalPos, int delta)
{
    // The copies follow the wheel only while the edit has the focus and the pointer is over it:
    // down adds one, up takes one away.
    const QRect screenRect(edtCopies->mapToGlobal(QPoint(0, 0)), edtCopies->size());
    // One step per event whatever the size of delta: from 5, a delta of -120 gives 6 and 120 gives
    // 4. The range stops it at 1 and 100.
    if (edtCopies->hasFocus() && screenRect.contains(globalPos) && delta != 0)
        edtCopies->setValue(edtCopies->value() + (delta < 0 ? 1 : -1));
    return true;
}

void TFPrinterselect::reject()
{
    done(widgets::mrCancel);
}

void TFPrinterselect::FlatButton_change_faxnumberClick()
{
    done(scaddpdffile->Checked() && scaddpdffileonly->Checked() ? PrinterSelectPdfOnly
                                                                : widgets::mrOk);
}

// With "Nur PDF" on, the other PDF box is checked and locked, which
// FlatButton_change_faxnumberClick needs, as it asks for both. Turning it off unlocks that box but
// leaves it checked.
void TFPrinterselect::scaddpdffileonlyClick()
{
    const bool only = scaddpdffileonly->Checked();
    for (QWidget *control : {static_cast<QWidget *>(cbxPrinterNames),
                             static_cast<QWidget *>(edtCopies),
                             static_cast<QWidget *>(dcduplex),
                             static_cast<QWidget *>(lbxBinNames)})
        control->setEnabled(!only);
    if (only)
        scaddpdffile->setChecked(true);
    scaddpdffile->setEnabled(!only);
    const QColor text = only ? DisabledTextColor : QColor(Qt::black);
    setTextColor(cbxPrinterNames, text);
    setTextColor(dcduplex, text);
}

// Copies and the PDF flags keep their defaults. A stored duplex type of 2 is kept, while 7 or -1
// becomes 0, the index of "Kein".
TPrinterChoice PrinterChoiceFromWorkstation(const settings::TUserPrinterDef &workstation)
{
    TPrinterChoice choice;
    choice.PrinterName = workstation.DefaultPrinter;
    choice.BinName = workstation.DBIN;
    choice.Duplex
        = workstation.DuplexType >= 0 && workstation.DuplexType <= 2 ? workstation.DuplexType : 0;
    return choice;
}

// The choice changes only on mrOk; after a cancel or PrinterSelectPdfOnly the caller has just the
// result to go by.
int ShowPrinterSelect(TPrinterChoice &choice, QWidget *parent, TXPrinters *printers)
{
    TFPrinterselect form(parent, printers);
    form.SetPresetPrinterName(choice.PrinterName);
    form.SetPresetBinName(choice.BinName);
    form.edtCopies->setValue(choice.Copies);
    form.dcduplex->setCurrentIndex(
        choice.Duplex >= 0 && choice.Duplex < form.dcduplex->count() ? choice.Duplex : 0);
    form.scaddpdffile->setVisible(choice.ShowPdfBoxes);
    form.scaddpdffileonly->setVisible(choice.ShowPdfBoxes);
    const int result = form.exec();
    if (result == widgets::mrOk) {
        choice.PrinterName = form.PrinterName();
        // A printer without trays keeps the tray name passed in.
        if (form.lbxBinNames->currentItem() != nullptr)
            choice.BinName = form.BinName();
        choice.Copies = std::max(1, form.edtCopies->value());
        choice.Duplex = std::max(0, form.dcduplex->currentIndex());
        // The form is hidden once exec returns, so isVisible would be false; isVisibleTo tells
        // whether the box was offered.
        choice.AddPdf = form.scaddpdffile->isVisibleTo(&form) && form.scaddpdffile->Checked();
    }
    return result;
}

} // namespace shipping
