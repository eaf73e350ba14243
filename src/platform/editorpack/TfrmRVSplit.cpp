/*
 * Builds a fixed-size dialog offering two exclusive choices, split or unmerge, and keeps the
 * unmerge choice in step with its two check boxes. The constructor sets limits and defaults and
 * connects both boxes to one slot, which may move the selection back to splitting. Nothing is
 * computed on OK: the result is the state of the public controls.
 */
#include "platform/editorpack/TfrmRVSplit.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

TfrmRVSplit::TfrmRVSplit(QWidget *parent)
    : QDialog(parent)
    , rbUnmerge(new QRadioButton(RvaQText(rvam::Unmerge), this))
    , cbUnmergeRows(new QCheckBox(RvaQText(rvam::UnmergeRows), this))
    , cbUnmergeCols(new QCheckBox(RvaQText(rvam::UnmergeCols), this))
    , rbSplit(new QRadioButton(RvaQText(rvam::SplitInto), this))
    , seColumns(new QSpinBox(this))
    , seRows(new QSpinBox(this))
    , cbMerge(new QCheckBox(RvaQText(rvam::MergeFirst), this))
{
    setObjectName(QStringLiteral("frmRVSplit"));
    setWindowTitle(RvaQText(rvam::SplitTitle));
    rbUnmerge->setObjectName(QStringLiteral("rbUnmerge"));
    cbUnmergeRows->setObjectName(QStringLiteral("cbUnmergeRows"));
    cbUnmergeCols->setObjectName(QStringLiteral("cbUnmergeCols"));
    rbSplit->setObjectName(QStringLiteral("rbSplit"));
    seColumns->setObjectName(QStringLiteral("seColumns"));
    seRows->setObjectName(QStringLiteral("seRows"));
    cbMerge->setObjectName(QStringLiteral("cbMerge"));
    // The spin boxes clamp to these ranges, so a caller reads 1 to 100 columns and 1 to 1000 rows
    // even after setting a value outside them.
    seColumns->setRange(1, 100);
    seRows->setRange(1, 1000);
    seColumns->setValue(2);
    seRows->setValue(1);
    // The accessible name is the label text without its mnemonic mark and last character:
    // "&Columns:" would become "Columns".
    seColumns->setAccessibleName(RvaQText(rvam::SplitColumns).remove(QLatin1Char('&')).chopped(1));
    seRows->setAccessibleName(RvaQText(rvam::SplitRows).remove(QLatin1Char('&')).chopped(1));
    rbSplit->setChecked(true);

    const int indent = 2 * style()->pixelMetric(QStyle::PM_IndicatorWidth);
    auto *layout = new QGridLayout(this);
    layout->addWidget(rbUnmerge, 0, 0, 1, 3);
    layout->addWidget(cbUnmergeRows, 1, 1, 1, 2);
    layout->addWidget(cbUnmergeCols, 2, 1, 1, 2);
    layout->addWidget(rbSplit, 3, 0, 1, 3);
    auto *columnsLabel = new QLabel(RvaQText(rvam::SplitColumns), this);
    columnsLabel->setBuddy(seColumns);
    auto *rowsLabel = new QLabel(RvaQText(rvam::SplitRows), this);
    rowsLabel->setBuddy(seRows);
    layout->addWidget(columnsLabel, 4, 1);
    layout->addWidget(seColumns, 4, 2);
    layout->addWidget(rowsLabel, 5, 1);
    layout->addWidget(seRows, 5, 2);
    layout->addWidget(cbMerge, 6, 1, 1, 2);
    layout->setColumnMinimumWidth(0, indent);

    auto *buttons = okCancel(this);
    layout->addWidget(buttons, 7, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // setChecked does not emit clicked, so a caller presetting the boxes does not run the slot and
    // has to set the state of rbUnmerge itself.
    connect(cbUnmergeRows, &QCheckBox::clicked, this, &TfrmRVSplit::unmergeBoxClicked);
    connect(cbUnmergeCols, &QCheckBox::clicked, this, &TfrmRVSplit::unmergeBoxClicked);
}

void TfrmRVSplit::unmergeBoxClicked()
{
    // unmerging into neither rows nor columns would do nothing on OK
    const bool any = cbUnmergeRows->isChecked() || cbUnmergeCols->isChecked();
    // Clearing the last ticked box disables rbUnmerge; ticking one again enables it but does not
    // select it.
    rbUnmerge->setEnabled(any);
    if (!any && rbUnmerge->isChecked())
        rbSplit->setChecked(true);
}

} // namespace platform
