/*
 * Builds two dialogs, one that edits four padding sides and one that picks a target entry, a fill
 * colour and, for the paragraph entry, its padding. The caller fills the target list first and
 * then selects an entry by tag, since the selection searches the entries already there. The
 * padding lives in two members of the fill dialog; a padding dialog is made for each edit, loaded
 * from them and copied back after OK. "Not set" travels beside the values, as a flag per side or
 * as an indeterminate colour box, so a number alone does not tell whether it was chosen.
 */
#include "platform/editorpack/TfrmRVFillColor.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TRvSpinEdit.h"
#include "platform/text/Cp1252.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// The tag that AddTarget must be given for the entry whose selection enables the padding button.
constexpr int ParagraphTag = 3;

} // namespace

TfrmRVPadding::TfrmRVPadding(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRVPadding"));
    setWindowTitle(RvaQText(rvam::PaddingTitle));
    const auto side = [this](const char *name) {
        auto *edit = new TRvSpinEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setRange(0, 1000);
        return edit;
    };
    seLeft = side("seLeft");
    seTop = side("seTop");
    seRight = side("seRight");
    seBottom = side("seBottom");
    auto *grid = new QGridLayout(this);
    grid->addWidget(buddyLabel(rvam::PaddingTop, seTop, this), 0, 1);
    grid->addWidget(seTop, 0, 2);
    grid->addWidget(buddyLabel(rvam::PaddingLeft, seLeft, this), 1, 0);
    grid->addWidget(seLeft, 1, 1);
    grid->addWidget(buddyLabel(rvam::PaddingRight, seRight, this), 1, 2);
    grid->addWidget(seRight, 1, 3);
    grid->addWidget(buddyLabel(rvam::PaddingBottom, seBottom, this), 2, 1);
    grid->addWidget(seBottom, 2, 2);
    grid->addWidget(okCancel(this), 3, 0, 1, 4);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// A side whose flag is clear is made indeterminate and its number is ignored: with Left 5 flagged
// and Top 7 not flagged, the left box shows 5 and the top box shows empty.
void TfrmRVPadding::SetPadding(const TRVRect &padding, const TRVBooleanRect &sides)
{
    const auto fill = [](TRvSpinEdit *edit, bool uniform, int value) {
        if (uniform)
            edit->SetValue(value);
        else
            edit->setIndeterminate(true);
    };
    fill(seLeft, sides.Left, padding.Left);
    fill(seTop, sides.Top, padding.Top);
    fill(seRight, sides.Right, padding.Right);
    fill(seBottom, sides.Bottom, padding.Bottom);
}

// An indeterminate side comes back as 0, the same as a real padding of 0, so read the result
// together with Sides().
TRVRect TfrmRVPadding::Padding() const
{
    const auto value
        = [](const TRvSpinEdit *edit) { return edit->isIndeterminate() ? 0 : edit->intValue(); };
    return {value(seLeft), value(seTop), value(seRight), value(seBottom)};
}

TRVBooleanRect TfrmRVPadding::Sides() const
{
    // The braces fill the struct in its declaration order: Left, Top, Right, Bottom.
    return {!seLeft->isIndeterminate(),
            !seTop->isIndeterminate(),
            !seRight->isIndeterminate(),
            !seBottom->isIndeterminate()};
}

TfrmRVFillColor::TfrmRVFillColor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRVFillColor"));
    setWindowTitle(RvaQText(rvam::FillTitle));

    lstApplyTo = new QListWidget(this);
    lstApplyTo->setObjectName(QStringLiteral("lstApplyTo"));
    lstApplyTo->setMaximumHeight(fontMetrics().height() * 6);
    cmbColor = new TColorCombo(clNone, this, 241);
    cmbColor->setObjectName(QStringLiteral("cmbColor"));
    // Starts without a colour, so ColorChosen() stays false until SetColor or the user supplies
    // one.
    cmbColor->setIndeterminate();
    btnPadding = new QPushButton(RvaQText(rvam::Padding), this);
    btnPadding->setObjectName(QStringLiteral("btnPadding"));
    // No entry is selected yet; the row change handler below turns the button on.
    btnPadding->setEnabled(false);

    auto *main = new QVBoxLayout(this);
    main->addWidget(buddyLabel(rvam::FillApplyTo, lstApplyTo, this));
    main->addWidget(lstApplyTo);
    main->addWidget(buddyLabel(rvam::FillColor, cmbColor, this));
    main->addWidget(cmbColor);
    main->addWidget(btnPadding, 0, Qt::AlignLeft);
    main->addWidget(okCancel(this));
    main->setSizeConstraint(QLayout::SetFixedSize);

    // the padding belongs to a paragraph's background only
    connect(lstApplyTo, &QListWidget::currentRowChanged, this, [this] {
        // With no current entry ChosenTag() gives -1, which differs from ParagraphTag, so the
        // button goes off.
        btnPadding->setEnabled(ChosenTag() == ParagraphTag);
    });
    connect(btnPadding, &QPushButton::clicked, this, &TfrmRVFillColor::EditPadding);
}

void TfrmRVFillColor::SetColorDialog(TColorDialog *dialog)
{
    cmbColor->SetColorDialog(dialog);
}

void TfrmRVFillColor::AddTarget(int tag, const std::string &caption)
{
    // Constructing the item with the list as parent appends it and hands its ownership to the
    // list.
    auto *item = new QListWidgetItem(Cp1252::toQString(caption), lstApplyTo);
    item->setData(Qt::UserRole, tag);
}

int TfrmRVFillColor::TargetCount() const
{
    return lstApplyTo->count();
}

// Stops at the first entry with the tag, so a duplicate further down is not reached; an unknown
// tag leaves the selection as it was. A change of row also runs the handler that sets the padding
// button.
void TfrmRVFillColor::SelectTarget(int tag)
{
    for (int row = 0; row < lstApplyTo->count(); ++row) {
        if (lstApplyTo->item(row)->data(Qt::UserRole).toInt() == tag) {
            lstApplyTo->setCurrentRow(row);
            return;
        }
    }
}

int TfrmRVFillColor::ChosenTag() const
{
    const QListWidgetItem *item = lstApplyTo->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TfrmRVFillColor::SetColor(TColor color)
{
    cmbColor->SetColor(color);
}

bool TfrmRVFillColor::ColorChosen() const
{
    return !cmbColor->isIndeterminate();
}

// Meaningful when ColorChosen() is true; ask that first.
TColor TfrmRVFillColor::ChosenColor() const
{
    return cmbColor->Color();
}

void TfrmRVFillColor::SetPadding(const TRVRect &padding, const TRVBooleanRect &sides)
{
    m_padding = padding;
    m_sides = sides;
}

// Cancelling leaves both members untouched. After OK they are replaced as a pair, so a side left
// empty is stored as 0 with its flag clear.
void TfrmRVFillColor::EditPadding()
{
    TfrmRVPadding dialog(this);
    dialog.SetPadding(m_padding, m_sides);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_padding = dialog.Padding();
    m_sides = dialog.Sides();
}

} // namespace platform
