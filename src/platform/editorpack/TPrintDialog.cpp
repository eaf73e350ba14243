/*
 * Lets the user choose printer, page range, copies and collation. TfrmPrint builds the widgets and
 * the rules between them; TPrintDialog holds the settings, and its Execute creates a fresh form,
 * loads the settings into it, runs it modally and stores the result on OK. The loading order
 * matters, because changing a page number can itself select the page range.
 */
#include "platform/editorpack/TPrintDialog.h"

#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform {

TfrmPrint::TfrmPrint(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(RvaQText(rvam::PrintTitle));
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setMinimumContentsLength(24);

    auto *range = new QGroupBox(RvaQText(rvam::PrintRange), this);
    rbAll = new QRadioButton(RvaQText(rvam::PrintAll), range);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbPages = new QRadioButton(RvaQText(rvam::PrintPages), range);
    rbPages->setObjectName(QStringLiteral("rbPages"));
    rbSelection = new QRadioButton(RvaQText(rvam::PrintSelection), range);
    rbSelection->setObjectName(QStringLiteral("rbSelection"));
    seFrom = new QSpinBox(range);
    seFrom->setObjectName(QStringLiteral("seFrom"));
    seTo = new QSpinBox(range);
    seTo->setObjectName(QStringLiteral("seTo"));
    // Five columns hold the page row: radio button, label, from, label, to. The other two choices
    // span all five.
    auto *rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(rbAll, 0, 0, 1, 5);
    rangeGrid->addWidget(rbPages, 1, 0);
    rangeGrid->addWidget(buddyLabel(rvam::PrintFrom, seFrom, range), 1, 1);
    rangeGrid->addWidget(seFrom, 1, 2);
    rangeGrid->addWidget(buddyLabel(rvam::PrintTo, seTo, range), 1, 3);
    rangeGrid->addWidget(seTo, 1, 4);
    rangeGrid->addWidget(rbSelection, 2, 0, 1, 5);

    seCopies = new QSpinBox(this);
    seCopies->setObjectName(QStringLiteral("seCopies"));
    seCopies->setRange(1, 999);
    cbCollate = new QCheckBox(RvaQText(rvam::PrintCollate), this);
    cbCollate->setObjectName(QStringLiteral("cbCollate"));

    auto *buttons = okCancel(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(buddyLabel(rvam::Printer, cmbPrinter, this), 0, 0);
    grid->addWidget(cmbPrinter, 0, 1, 1, 2);
    grid->addWidget(range, 1, 0, 1, 3);
    grid->addWidget(buddyLabel(rvam::PrintCopies, seCopies, this), 2, 0);
    grid->addWidget(seCopies, 2, 1);
    grid->addWidget(cbCollate, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // typing a page number means printing that range
    for (QSpinBox *edit : {seFrom, seTo})
        connect(edit, &QSpinBox::valueChanged, this, [this] {
            // The page boxes also signal when code changes their value or range, so a choice that
            // is disabled must not get selected here.
            if (rbPages->isEnabled())
                rbPages->setChecked(true);
        });
    const auto collateState = [this] { cbCollate->setEnabled(seCopies->value() > 1); };
    connect(seCopies, &QSpinBox::valueChanged, this, collateState);
    // The copies box reached 1 before the connection was made, so the initial state has to be set
    // by hand.
    collateState();
}

TPrintDialog::TPrintDialog(TPrinterSource &printers)
    : m_printers(printers)
{}

bool TPrintDialog::Execute(QWidget *parent)
{
    const std::vector<std::string> names = m_printers.PrinterNames();
    // With no printers the form is not shown, and the caller gets the same false as for a cancel.
    if (names.empty())
        return false;
    TfrmPrint form(parent);
    for (const std::string &name : names)
        form.cmbPrinter->addItem(Cp1252::toQString(name));
    // findText gives -1 for a printer that is not in the list; the first one is then preselected.
    const int current = form.cmbPrinter->findText(Cp1252::toQString(PrinterName));
    form.cmbPrinter->setCurrentIndex(std::max(0, current));

    // Pages start at 1 and the range is never inverted: limits 0 and 0 give 1 to 1, limits 5 and 3
    // give 5 to 5.
    const int low = std::max(1, MinPage);
    const int high = std::max(low, MaxPage);
    for (QSpinBox *edit : {form.seFrom, form.seTo})
        edit->setRange(low, high);
    {
        const QSignalBlocker blockFrom(form.seFrom);
        const QSignalBlocker blockTo(form.seTo);
        form.seFrom->setValue(FromPage);
        form.seTo->setValue(ToPage);
    }
    form.rbPages->setEnabled(AllowPageNums);
    form.seFrom->setEnabled(AllowPageNums);
    form.seTo->setEnabled(AllowPageNums);
    form.rbSelection->setEnabled(AllowSelection);
    // A stored range that is not allowed this time falls back to all pages.
    QRadioButton *range = form.rbAll;
    if (PrintRange == TPrintRange::PageNums && AllowPageNums)
        range = form.rbPages;
    else if (PrintRange == TPrintRange::Selection && AllowSelection)
        range = form.rbSelection;
    // This must follow the page box setup: setRange above runs unblocked and lifts the boxes from
    // their initial 0, which checks rbPages.
    range->setChecked(true);
    // The spin box also caps the number at 999, so 0 is shown as 1 and 1500 as 999.
    form.seCopies->setValue(std::max(1, Copies));
    form.cbCollate->setChecked(Collate);

    if (form.exec() != QDialog::Accepted)
        return false;
    PrinterName = Cp1252::fromQString(form.cmbPrinter->currentText());
    PrintRange = form.rbPages->isChecked()       ? TPrintRange::PageNums
                 : form.rbSelection->isChecked() ? TPrintRange::Selection
                                                 : TPrintRange::AllPages;
    // Pages entered backwards are swapped, so 7 to 3 is stored as 3 to 7. Both are stored even
    // when another range was chosen.
    FromPage = std::min(form.seFrom->value(), form.seTo->value());
    ToPage = std::max(form.seFrom->value(), form.seTo->value());
    Copies = form.seCopies->value();
    // With a single copy the box is disabled but keeps its check mark, so the earlier setting
    // survives.
    Collate = form.cbCollate->isChecked();
    return true;
}

} // namespace platform
