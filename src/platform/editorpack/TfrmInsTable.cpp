/*
 * Asks for the size and width of a table and translates between the controls and one signed width
 * number. Init splits that number into a radio button and two edits, and BestWidth joins them
 * again. updateWidthEdits keeps only the edit of the checked kind enabled. The constructor ends
 * with an Init of its own, so the dialog is usable without further setup.
 */
#include "platform/editorpack/TfrmInsTable.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

QSpinBox *spinEdit(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(minimum, maximum);
    return edit;
}

// Turns a label text into an accessible name: a text such as "&Rows:" becomes "Rows", so screen
// readers do not get the key marker or the colon.
QString withoutAccelerator(int text)
{
    return RvaQText(text).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

} // namespace

TfrmInsTable::TfrmInsTable(QWidget *parent)
    : QDialog(parent)
    , m_columns(spinEdit(this, "seColumns", 1, 100))
    , m_rows(spinEdit(this, "seRows", 1, 1000))
    , m_auto(new QRadioButton(RvaQText(rvam::WidthAuto), this))
    , m_percent(new QRadioButton(RvaQText(rvam::WidthPercent), this))
    , m_pixels(new QRadioButton(RvaQText(rvam::WidthPixels), this))
    , m_percentValue(spinEdit(this, "sePercent", 1, 100))
    , m_pixelValue(spinEdit(this, "sePixels", 1, 10000))
    , m_remember(new QCheckBox(RvaQText(rvam::RememberTable), this))
{
    setObjectName(QStringLiteral("frmInsTable"));
    setWindowTitle(RvaQText(rvam::InsTableTitle));
    m_auto->setObjectName(QStringLiteral("rbAuto"));
    m_percent->setObjectName(QStringLiteral("rbPercent"));
    m_pixels->setObjectName(QStringLiteral("rbPixels"));
    m_remember->setObjectName(QStringLiteral("cbRemember"));
    m_percentValue->setSuffix(QStringLiteral(" %"));
    m_columns->setAccessibleName(withoutAccelerator(rvam::Columns));
    m_rows->setAccessibleName(withoutAccelerator(rvam::Rows));
    m_percentValue->setAccessibleName(withoutAccelerator(rvam::WidthPercent));
    m_pixelValue->setAccessibleName(withoutAccelerator(rvam::WidthPixels));

    auto *size = new QGroupBox(RvaQText(rvam::TableSize), this);
    auto *sizeForm = new QFormLayout(size);
    sizeForm->addRow(RvaQText(rvam::Columns), m_columns);
    sizeForm->addRow(RvaQText(rvam::Rows), m_rows);

    auto *width = new QGroupBox(RvaQText(rvam::TableWidth), this);
    auto *widthGrid = new QGridLayout(width);
    // The grid makes the group box the parent of all three radio buttons; Qt keeps buttons with
    // the same parent mutually exclusive.
    widthGrid->addWidget(m_auto, 0, 0, 1, 2);
    widthGrid->addWidget(m_percent, 1, 0);
    widthGrid->addWidget(m_percentValue, 1, 1);
    widthGrid->addWidget(m_pixels, 2, 0);
    widthGrid->addWidget(m_pixelValue, 2, 1);

    auto *buttons = okCancel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(size);
    layout->addWidget(width);
    layout->addWidget(m_remember);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One switch fires this twice, for the button going off and the one going on. That does no
    // harm, as the slot only reads the current state.
    for (QRadioButton *choice : {m_auto, m_percent, m_pixels})
        connect(choice, &QRadioButton::toggled, this, &TfrmInsTable::updateWidthEdits);
    // Starts with two rows and two columns at 100 percent width. It stands last because Init uses
    // the controls and connections made above.
    Init(2, 2, -100);
}

void TfrmInsTable::Init(int rowCount, int colCount, int bestWidth)
{
    m_rows->setValue(rowCount);
    m_columns->setValue(colCount);
    // both edits keep a sensible value, so switching the kind of width offers a usable one
    m_percentValue->setValue(bestWidth < 0 ? std::min(-bestWidth, 100) : 100);
    // 300 shows 300 and 12000 is cut to the maximum of 10000; an automatic or percentage width
    // leaves 500 here.
    m_pixelValue->setValue(bestWidth > 0 ? std::min(bestWidth, m_pixelValue->maximum()) : 500);
    if (bestWidth < 0)
        m_percent->setChecked(true);
    else if (bestWidth > 0)
        m_pixels->setChecked(true);
    else
        m_auto->setChecked(true);
    m_remember->setChecked(false);
    // Called directly because a radio button that was already checked sends no toggled signal.
    updateWidthEdits();
    m_columns->selectAll();
    m_columns->setFocus();
}

int TfrmInsTable::RowCount() const
{
    return m_rows->value();
}

int TfrmInsTable::ColCount() const
{
    return m_columns->value();
}

int TfrmInsTable::BestWidth() const
{
    // Reverses Init: 50 percent returns -50 and 300 pixels return 300. With neither button checked
    // the width is automatic, which is 0.
    if (m_percent->isChecked())
        return -m_percentValue->value();
    if (m_pixels->isChecked())
        return m_pixelValue->value();
    return 0;
}

bool TfrmInsTable::Remember() const
{
    return m_remember->isChecked();
}

void TfrmInsTable::updateWidthEdits()
{
    m_percentValue->setEnabled(m_percent->isChecked());
    m_pixelValue->setEnabled(m_pixels->isChecked());
}

} // namespace platform
