/*
 * Prompts for the name of a new dictionary and hands the answer back through the dialog's result
 * code and Name(). The constructor builds the controls, while the window title and the label text
 * arrive later, once DialogControl reports a configuration. Enter and Esc are taken in eventFilter
 * and end the dialog through done(). No dictionary is created here; that is left to the caller.
 */
#include "controls/spell/NewCustomDictionary.h"

#include "controls/spell/SpellDialogs.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace widgets {

TFNewCustomDictionary::TFNewCustomDictionary(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FNewCustomDictionary"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    EditLabel = new QLabel(this);
    EditLabel->setObjectName(QStringLiteral("EditLabel"));
    layout->addWidget(EditLabel);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setPlaceholderText(
        QStringLiteral("Geben Sie einen Namen f\u00FCr das W\u00F6rterbuch ein."));
    NameEdit->setAccessibleName(QStringLiteral("Name des W\u00F6rterbuchs"));
    // The grey cue shows whole, frame and margins beside it.
    NameEdit->setMinimumWidth(NameEdit->fontMetrics().horizontalAdvance(NameEdit->placeholderText())
                              + 16);
    EditLabel->setBuddy(NameEdit);
    layout->addWidget(NameEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = MakeSpellButton(this, "OKButton", "&Schliessen", 80);
    OKButton->setModalResult(mrOk);
    CancelButton = MakeSpellButton(this, "CancelButton", "Abbrechen", 80);
    CancelButton->setModalResult(mrCancel);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    InstallKeyPreview(this);
    DialogControl.OnConfigurationAvailableEvent = [this] { DialogControlConfigurationAvailable(); };
    FinishSpellForm(this, 264, 85, true);
}

TFNewCustomDictionary::~TFNewCustomDictionary() = default;

// Blanks at both ends are dropped before the conversion, so an entry of spaces alone counts as no
// name at all.
std::string TFNewCustomDictionary::Name() const
{
    return platform::Cp1252::fromQString(NameEdit->text().trimmed());
}

void TFNewCustomDictionary::DialogControlConfigurationAvailable()
{
    setWindowTitle(SpellUiText(18));
    EditLabel->setText(SpellUiText(47));
}

void TFNewCustomDictionary::reject()
{
    // Closing by way of reject() gives the same mrCancel as the button and Esc, instead of Qt's
    // own rejected code.
    done(mrCancel);
}

void TFNewCustomDictionary::showEvent(QShowEvent *e)
{
    FitSpellFormOnShow(this);
    QDialog::showEvent(e);
    // The cursor waits in the name field, so the user can type at once.
    NameEdit->setFocus();
}

bool TFNewCustomDictionary::eventFilter(QObject *watched, QEvent *e)
{
    // The form sees the keys before its controls do.
    if (e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // Enter on the numeric pad carries KeypadModifier, so that one is let through;
        // combinations with Shift, Ctrl or Alt go on to the controls.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // "  Foo " trims to "Foo" and gives mrOk; "   " trims to nothing and gives
                // mrCancel.
                done(Name().empty() ? mrCancel : mrOk);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                done(mrCancel);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace widgets
