/*
 * Shows a list of titles of which one can be picked, each row carrying its caller-defined code in
 * the item's data, so that ChosenCode can hand back the code rather than a row number.
 */
#include "platform/editorpack/TfrmRVPasteFormats.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

TfrmRVPasteSpecial::TfrmRVPasteSpecial(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRVPasteSpecial"));
    setWindowTitle(RvaQText(rvam::PasteSpecialTitle));
    lstFormats = new QListWidget(this);
    lstFormats->setObjectName(QStringLiteral("lstFormats"));
    auto *label = new QLabel(RvaQText(rvam::PasteSpecialLabel), this);
    label->setBuddy(lstFormats);
    lstFormats->setAccessibleName(
        RvaQText(rvam::PasteSpecialLabel).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    auto *buttons = okCancel(this);
    // A double click on an entry selects it and closes the dialog like OK.
    connect(lstFormats, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstFormats);
    layout->addWidget(buttons);
}

void TfrmRVPasteSpecial::AddFormat(int code, const std::string &title)
{
    auto *item = new QListWidgetItem(Cp1252::toQString(title), lstFormats);
    item->setData(Qt::UserRole, code);
    // The item's constructor has already put it into the list, so a count of 1 means the first
    // entry. Later entries leave the current choice alone.
    if (lstFormats->count() == 1)
        lstFormats->setCurrentRow(0);
}

int TfrmRVPasteSpecial::Count() const
{
    return lstFormats->count();
}

// Reads the current row, whether or not the dialog was accepted; the caller has to check its
// result.
int TfrmRVPasteSpecial::ChosenCode() const
{
    const QListWidgetItem *item = lstFormats->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

} // namespace platform
