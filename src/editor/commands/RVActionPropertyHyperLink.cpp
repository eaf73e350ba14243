/*
 * Builds and runs the dialog for a link's text, target and four colours. The constructor creates
 * both pages and wires the handlers; the colours then travel from the inherited fields into the
 * combo boxes in showEvent and back in btnOkClick, so they must be set before the dialog is shown
 * and read after it was accepted. The two texts take another way: they live in the edits, which
 * the caller reaches through TextControl and TargetControl. ReadOnlyMode is tested by the handlers
 * that change the target, the OK state or the colour fields.
 */
#include "editor/commands/RVActionPropertyHyperLink.h"

#include "controls/edits/ChoiceEdit.h"
#include "core/FileLinks.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/text/Cp1252.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace office {

using platform::Cp1252;
using platform::TColorCombo;

namespace {

// The buddy receives the focus when the letter marked by & is pressed with Alt, so the control has
// to exist before its label is made.
QLabel *label(QWidget *parent, const char *name, const char *cp1252, QWidget *buddy)
{
    auto *l = new QLabel(Cp1252::toQString(cp1252), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

widgets::TI_ChoiceEdit *choiceEdit(QWidget *parent, const char *name, const char *cue)
{
    auto *edit = new widgets::TI_ChoiceEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(platform::Cp1252::toQString(cue));
    edit->setMinimumWidth(300);
    // A line edit cuts its text at 32,767 characters unless told otherwise; a link's target
    // and text come back from the dialog whole, however long.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

TColorCombo *colorButton(QWidget *parent, const char *name)
{
    // The default entry is "Transparent" (text 241), which stands for no colour.
    auto *combo = new TColorCombo(platform::clNone, parent, 241);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

// The target's check glyph: a crossed box, as clicking it empties the target. Drawn in the
// edit's own text colour, which its paper keeps readable under any palette.
QImage checkGlyph(const QColor &color)
{
    QImage image(11, 11, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(color);
    // With a pen one pixel wide the outline runs from 0 to 10 on both axes and so fills the 11 x
    // 11 image exactly; the strokes of the cross run from 3 to 7 and meet at the centre, 5.
    painter.drawRect(0, 0, 10, 10);
    painter.drawLine(3, 3, 7, 7);
    painter.drawLine(7, 3, 3, 7);
    return image;
}

} // namespace

TTRVActionPropertyHyperLink::TTRVActionPropertyHyperLink(QWidget *parent)
    : TTBaseRVActionProperty(parent)
{
    // Replaces the object name and title that the base constructor has just set.
    setObjectName(QStringLiteral("TRVActionPropertyHyperLink"));
    setWindowTitle(Cp1252::toQString("Link einf\xFCgen, \xE4ndern"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsLink = new QWidget;
    tsLink->setObjectName(QStringLiteral("tsLink"));
    tsAttributes = new QWidget;
    tsAttributes->setObjectName(QStringLiteral("tsAttributes"));
    PageControl1->addTab(tsLink, QStringLiteral("Link"));
    PageControl1->addTab(tsAttributes, QStringLiteral("Text Attribute"));

    txtText = choiceEdit(tsLink, "txtText", "          Beschriftung");
    // The text is typed only; browsing and clearing are offered by the target edit alone.
    txtText->SetButtonExist(false);
    txtTarget = choiceEdit(tsLink, "txtTarget", "        Datei-Link oder Web-Link");
    txtTarget->SetButtonChoiceStyle(widgets::btsEllipsis);
    txtTarget->SetCheckGlyph(checkGlyph(platform::toQColor(platform::clWindowText)));
    lblText = label(tsLink, "lblText", "T&ext:", txtText);
    lblTarget = label(tsLink, "lblTarget", "&Ziel:", txtTarget);
    auto *linkGrid = new QGridLayout(tsLink);
    linkGrid->addWidget(lblText, 0, 0);
    linkGrid->addWidget(txtText, 0, 1);
    linkGrid->addWidget(lblTarget, 1, 0);
    linkGrid->addWidget(txtTarget, 1, 1);
    // The empty row takes the spare height, which keeps the two edits together at the top of the
    // page.
    linkGrid->setRowStretch(2, 1);

    gbNormal = new QGroupBox(QStringLiteral("Normal:"), tsAttributes);
    gbNormal->setObjectName(QStringLiteral("gbNormal"));
    cmbText = colorButton(gbNormal, "cmbText");
    cmbTextBack = colorButton(gbNormal, "cmbTextBack");
    lblTextColor = label(gbNormal, "lblTextColor", "&Text:", cmbText);
    lblTextBack = label(gbNormal, "lblTextBack", "&Hintergrund:", cmbTextBack);
    gbHover = new QGroupBox(QStringLiteral("Aktiv"), tsAttributes);
    gbHover->setObjectName(QStringLiteral("gbHover"));
    cmbHoverText = colorButton(gbHover, "cmbHoverText");
    cmbHoverTextBack = colorButton(gbHover, "cmbHoverTextBack");
    lblHoverText = label(gbHover, "lblHoverText", "T&ext:", cmbHoverText);
    lblHoverTextBack = label(gbHover, "lblHoverTextBack", "H&intergrund:", cmbHoverTextBack);
    // Both groups get the same two-by-two grid. The two tuples must keep identical member types,
    // as the braced list has a single element type.
    for (auto [box, first, firstCombo, second, secondCombo] :
         {std::tuple{gbNormal, lblTextColor, cmbText, lblTextBack, cmbTextBack},
          std::tuple{gbHover, lblHoverText, cmbHoverText, lblHoverTextBack, cmbHoverTextBack}}) {
        auto *grid = new QGridLayout(box);
        grid->addWidget(first, 0, 0);
        grid->addWidget(firstCombo, 0, 1);
        grid->addWidget(second, 1, 0);
        grid->addWidget(secondCombo, 1, 1);
    }
    cbAsNormal = new widgets::TsCheckBox(tsAttributes);
    cbAsNormal->setObjectName(QStringLiteral("cbAsNormal"));
    cbAsNormal->setCaption("Standard");
    cbAsNormal->setMinimumSize(120, 20);
    // The page shows through, whatever colour the palette gives it.
    cbAsNormal->setTransparentMode(widgets::TsBWCCControl::tmTransparent);
    auto *attributes = new QGridLayout(tsAttributes);
    attributes->addWidget(gbNormal, 0, 0);
    attributes->addWidget(gbHover, 0, 1);
    // Placed under the hover group, whose two colours it ties to the normal ones.
    attributes->addWidget(cbAsNormal, 1, 1);
    attributes->setRowStretch(2, 1);

    btnOk = new widgets::TFlatButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the b and e of the next letters would be read as part of \xDC.
    btnOk->setCaption("\xDC"
                      "bernehmen");
    btnOk->setModalResult(widgets::mrOk);
    btnCancel = new widgets::TFlatButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setCaption("Abbrechen");
    btnCancel->setModalResult(widgets::mrCancel);
    for (widgets::TFlatButton *b : {btnOk, btnCancel})
        b->setMinimumSize(100, 26);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);
    // The dialog always has the size its layout asks for and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Set before the signals are connected, since EditChange reaches the button through this
    // pointer. TextControl and TargetControl let a command that knows only the base class find the
    // two edits.
    OkButton = btnOk;
    TextControl = txtText;
    TargetControl = txtTarget;

    // textChanged also fires when the text is set by code, so EditChange runs for texts the caller
    // fills in, even before the dialog is shown.
    connect(txtText, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(txtTarget, &QLineEdit::textChanged, this, [this] { EditChange(); });
    txtTarget->OnButtonClick = [this](widgets::TI_CustomChoiceEdit *) { TargetButtonClick(); };
    txtTarget->OnCheckClick = [this](widgets::TI_CustomChoiceEdit *) { TargetCheckClick(); };
    cbAsNormal->OnClick = [this](widgets::TsBWCCControl *) { AsNormalClick(); };
    btnOk->OnClick = [this](widgets::TFlatButton *) { btnOkClick(); };
    widgets::SetupForm(this);
}

void TTRVActionPropertyHyperLink::showEvent(QShowEvent *event)
{
    // Loaded on showing rather than in the constructor, because the caller can fill the colour
    // fields only once the object exists.
    cmbText->SetColor(TextColor);
    cmbTextBack->SetColor(BackColor);
    cmbHoverText->SetColor(HoverTextColor);
    cmbHoverTextBack->SetColor(HoverBackColor);
    if (ReadOnlyMode) {
        // The page is looked up by its widget, so the right one is hidden even if the order of the
        // tabs changes.
        PageControl1->setTabVisible(PageControl1->indexOf(tsAttributes), false);
        txtText->setEnabled(false);
        txtTarget->setEnabled(false);
        OkButton->setEnabled(false);
    }
    QDialog::showEvent(event);
    // Screen centre minus dialog centre gives the top left corner: on a 1920 x 1080 screen at the
    // origin, a 400 x 200 dialog goes to (959 - 199, 539 - 99) = (760, 440). The screen's own
    // offset is part of its geometry, so this also works on a second monitor.
    if (const QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void TTRVActionPropertyHyperLink::EditChange()
{
    // Any edit enables OK, and empty texts are accepted too. The read-only test is needed because
    // a text set by code would otherwise switch the button back on.
    OkButton->setEnabled(!ReadOnlyMode);
}

void TTRVActionPropertyHyperLink::TargetButtonClick()
{
    // Read-only is tested first, so the file dialog does not even open then; cancelling it leaves
    // the target as it was.
    if (ReadOnlyMode || !OpenDialog.Execute(this))
        return;
    std::string text;
    // The chosen file name is not entered as it is: it is first converted to link text with the
    // help of RootServer.
    core::ToAliasLinkText(OpenDialog.FileName, 0, core::RootServer, text);
    txtTarget->SetText(text);
}

void TTRVActionPropertyHyperLink::TargetCheckClick()
{
    if (!ReadOnlyMode)
        txtTarget->SetText({});
}

void TTRVActionPropertyHyperLink::AsNormalClick()
{
    const bool asNormal = cbAsNormal->Checked();
    // Ticking the box copies the normal colours over the hover colours and locks both combo boxes.
    // Clearing it only unlocks them: with red as normal and blue as hover text colour, hover turns
    // red and stays red until the user picks another.
    if (asNormal) {
        cmbHoverText->SetColor(cmbText->Color());
        cmbHoverTextBack->SetColor(cmbTextBack->Color());
    }
    cmbHoverText->setEnabled(!asNormal);
    cmbHoverTextBack->setEnabled(!asNormal);
}

// The only place here that writes the colour fields, so a dialog that is cancelled or closed
// leaves the caller's colours untouched.
void TTRVActionPropertyHyperLink::btnOkClick()
{
    if (ReadOnlyMode)
        return;
    TextColor = cmbText->Color();
    BackColor = cmbTextBack->Color();
    // Read from the hover boxes even while they are locked, which is how the colours copied by
    // AsNormalClick reach the caller.
    HoverTextColor = cmbHoverText->Color();
    HoverBackColor = cmbHoverTextBack->Color();
}

} // namespace office
