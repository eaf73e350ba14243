/*
 * Builds the find and replace dialogs from one shared constructor and reports button clicks
 * through callbacks. A click first stores its action bit in m_action and then calls OnFind or
 * OnReplace with the dialog itself, so the handler can read the texts and learn from Options which
 * button was pressed. The dialog stays open meanwhile; CloseDialog only queues the closing. Texts
 * cross the interface as Windows-1252 and are held as QString in the edits.
 */
#include "platform/editorpack/TFindDialog.h"

#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

TFindDialog::TFindDialog(QWidget *parent)
    : TFindDialog(parent, false)
{}

TFindDialog::TFindDialog(QWidget *parent, bool replace)
    : QDialog(parent)
{
    setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(RvaQText(replace ? rvam::ReplaceTitle : rvam::FindTitle));
    setModal(false);

    // The buddy link lets the label's mnemonic focus the edit. The accessible name is the same
    // text without the mnemonic mark and colon, which would only disturb a screen reader.
    const auto labelled = [this](int message, const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(
            RvaQText(message).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        auto *label = new QLabel(RvaQText(message), this);
        label->setBuddy(edit);
        return std::pair{label, edit};
    };
    auto *fields = new QGridLayout;
    const auto [findLabel, findEdit] = labelled(rvam::FindWhat, "edtFind");
    edtFind = findEdit;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(edtFind, 0, 1);
    // In the plain find dialog edtReplace and both replace buttons stay null, so shared code must
    // test them before use.
    if (replace) {
        const auto [replaceLabel, replaceEdit] = labelled(rvam::ReplaceWith, "edtReplace");
        edtReplace = replaceEdit;
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(edtReplace, 1, 1);
    }
    cbMatchCase = new QCheckBox(RvaQText(rvam::MatchCase), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    cbWholeWord = new QCheckBox(RvaQText(rvam::WholeWord), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    auto *direction = new QGroupBox(RvaQText(rvam::Direction), this);
    rbUp = new QRadioButton(RvaQText(rvam::DirectionUp), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown = new QRadioButton(RvaQText(rvam::DirectionDown), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    // Both radio buttons have the group box as parent, which makes them exclusive: checking one
    // clears the other.
    rbDown->setChecked(true);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(rbUp);
    directionLayout->addWidget(rbDown);
    auto *options = new QGridLayout;
    options->addWidget(cbWholeWord, 0, 0);
    options->addWidget(cbMatchCase, 1, 0);
    options->addWidget(direction, 0, 1, 2, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();

    btnFindNext = new QPushButton(RvaQText(rvam::FindNext), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setDefault(true);
    btnCancel = new QPushButton(RvaQText(rvam::Close), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnFindNext);
    if (replace) {
        btnReplace = new QPushButton(RvaQText(rvam::Replace), this);
        btnReplace->setObjectName(QStringLiteral("btnReplace"));
        btnReplaceAll = new QPushButton(RvaQText(rvam::ReplaceAll), this);
        btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
    }
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    const auto updateButtons = [this] {
        const bool hasText = !edtFind->text().isEmpty();
        btnFindNext->setEnabled(hasText);
        if (btnReplace) {
            btnReplace->setEnabled(hasText);
            btnReplaceAll->setEnabled(hasText);
        }
    };
    // Setting the text from code emits textChanged too, so SetFindText also updates the buttons.
    // The direct call below covers the start, when the edit is empty and no signal has come.
    connect(edtFind, &QLineEdit::textChanged, this, updateButtons);
    updateButtons();
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        // The action must be stored before the callback, which reads it through Options. Calling
        // an empty std::function would throw, hence the test.
        setAction(frFindNext);
        if (OnFind)
            OnFind(*this);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

std::string TFindDialog::FindText() const
{
    return Cp1252::fromQString(edtFind->text());
}

void TFindDialog::SetFindText(const std::string &text)
{
    edtFind->setText(Cp1252::toQString(text));
}

unsigned TFindDialog::Options() const
{
    // The last action stays set after its callback. Find next, searching down with matching case,
    // gives 0x08 | 0x01 | 0x04 = 0x0D.
    unsigned options = m_action;
    options |= rbDown->isChecked() ? frDown : 0u;
    options |= cbMatchCase->isChecked() ? frMatchCase : 0u;
    options |= cbWholeWord->isChecked() ? frWholeWord : 0u;
    return options;
}

// A missing frDown means up, so 0 selects up and clears both check boxes. The action bits are
// replaced as well, and bits outside the enum are dropped.
void TFindDialog::SetOptions(unsigned options)
{
    (options & frDown ? rbDown : rbUp)->setChecked(true);
    cbMatchCase->setChecked(options & frMatchCase);
    cbWholeWord->setChecked(options & frWholeWord);
    m_action = options & (frFindNext | frReplace | frReplaceAll);
}

void TFindDialog::setAction(unsigned action)
{
    m_action = action;
}

void TFindDialog::Execute()
{
    // On a dialog that is already open, show alone would not bring it to the front. Selecting the
    // old text lets typing replace it.
    show();
    raise();
    activateWindow();
    edtFind->setFocus();
    edtFind->selectAll();
}

void TFindDialog::CloseDialog()
{
    // Queued, so a callback may ask for the closing while its button click is still being handled;
    // the dialog closes once the event loop gets to it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

TReplaceDialog::TReplaceDialog(QWidget *parent)
    : TFindDialog(parent, true)
{
    // The base constructor, called with true, has already created both buttons.
    connect(btnReplace, &QPushButton::clicked, this, [this] {
        setAction(frReplace);
        if (OnReplace)
            OnReplace(*this);
    });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
        setAction(frReplaceAll);
        if (OnReplace)
            OnReplace(*this);
    });
}

std::string TReplaceDialog::ReplaceText() const
{
    return Cp1252::fromQString(edtReplace->text());
}

void TReplaceDialog::SetReplaceText(const std::string &text)
{
    edtReplace->setText(Cp1252::toQString(text));
}

} // namespace platform
