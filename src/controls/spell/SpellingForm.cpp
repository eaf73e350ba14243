/*
 * Asks the user about one word at a time and blocks the checker until an answer is there. The
 * controller's prompt event fills the form and runs a local event loop; a button hands its command
 * to the controller and then ends that loop, which lets the prompt return. The loop pointer
 * doubles as the mark that a question is waiting. Two flags, for a doubled word and for real
 * suggestions, decide what the buttons do and which controls are enabled.
 */
#include "controls/spell/SpellingForm.h"

#include "controls/spell/SpellDialogs.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Monitors.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace widgets {

namespace {

using platform::Cp1252;

// The least width of the buttons; MakeSpellButton goes beyond it for a caption that needs more
// room.
constexpr int ButtonWidth = 160;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds the controls, ties the buttons to the controller and sizes the form last, when all
// captions are known. The window flags leave a title bar without a close button.
TSpellingForm::TSpellingForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SpellingForm"));
    setWindowTitle(QStringLiteral("Rechtschreibung"));
    // The document must not change under the check while a question waits.
    setWindowModality(Qt::ApplicationModal);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    NotFoundText = makeLabel(this, "NotFoundText", QStringLiteral("Nicht im W\u00F6rterbuch:"));
    left->addWidget(NotFoundText);
    NotFoundEdit = new QLineEdit(this);
    NotFoundEdit->setObjectName(QStringLiteral("NotFoundEdit"));
    NotFoundEdit->setReadOnly(true);
    NotFoundEdit->setAccessibleName(QStringLiteral("Nicht im W\u00F6rterbuch"));
    NotFoundText->setBuddy(NotFoundEdit);
    left->addWidget(NotFoundEdit);
    ReplaceWithText = makeLabel(this, "ReplaceWithText", QStringLiteral("Ersetzen durch:"));
    left->addWidget(ReplaceWithText);
    ReplaceWithEdit = new QLineEdit(this);
    ReplaceWithEdit->setObjectName(QStringLiteral("ReplaceWithEdit"));
    ReplaceWithEdit->setPlaceholderText(QStringLiteral("Tragen Sie Ihren Vorschlag ein"));
    ReplaceWithEdit->setAccessibleName(QStringLiteral("Ersetzen durch"));
    ReplaceWithText->setBuddy(ReplaceWithEdit);
    left->addWidget(ReplaceWithEdit);
    SuggestionsText = makeLabel(this, "SuggestionsText", QStringLiteral("Vorsch\u00E4ge:"));
    left->addWidget(SuggestionsText);
    SuggestionsListbox = new QListWidget(this);
    SuggestionsListbox->setObjectName(QStringLiteral("SuggestionsListbox"));
    SuggestionsListbox->setAccessibleName(QStringLiteral("Vorschl\u00E4ge"));
    SuggestionsText->setBuddy(SuggestionsListbox);
    left->addWidget(SuggestionsListbox, 1);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(3);
    IgnoreButton = MakeSpellButton(this, "IgnoreButton", "&Einmal ignorieren", ButtonWidth);
    IgnoreAllButton = MakeSpellButton(this, "IgnoreAllButton", "Alle &ignorieren", ButtonWidth);
    AddButton = MakeSpellButton(this, "AddButton", "&zum W\xF6rterbuch hinzuf\xFCgen", ButtonWidth);
    ChangeButton = MakeSpellButton(this, "ChangeButton", "\xC4&ndern", ButtonWidth);
    ChangeAllButton = MakeSpellButton(this, "ChangeAllButton", "A&lle \xE4ndern", ButtonWidth);
    AutoCorrectButton = MakeSpellButton(this, "AutoCorrectButton", "&Autokorrektur", ButtonWidth);
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "c" of "ckg" would become part of \xFC.
    UndoButton = MakeSpellButton(this,
                                 "UndoButton",
                                 "&R\xFC"
                                 "ckg\xE4ngig",
                                 ButtonWidth);
    OptionsButton = MakeSpellButton(this, "OptionsButton", "Einstellungen", ButtonWidth);
    OptionsButton->hide();
    CancelButton_ = MakeSpellButton(this, "CancelButton_", "Abbrechen", ButtonWidth);
    for (TFlatButton *b : {IgnoreButton, IgnoreAllButton, AddButton})
        right->addWidget(b);
    right->addSpacing(6);
    for (TFlatButton *b : {ChangeButton, ChangeAllButton, AutoCorrectButton})
        right->addWidget(b);
    right->addSpacing(6);
    for (TFlatButton *b : {UndoButton, OptionsButton})
        right->addWidget(b);
    right->addStretch(1);
    right->addWidget(CancelButton_);
    layout->addLayout(right);

    // Makes a click handler for the commands without an argument. The command runs before
    // Answered, so the controller holds the answer when the waiting prompt returns to the checker.
    auto control = [this](void (TConfigurationDialogCtrl::*command)()) {
        return [this, command](TFlatButton *) {
            (DialogControl.*command)();
            Answered();
        };
    };
    // The same button serves both kinds of question: for a doubled word it accepts the repetition,
    // otherwise it skips this one occurrence.
    IgnoreButton->OnClick = [this](TFlatButton *) {
        if (m_repeated)
            DialogControl.ignoreRepetition();
        else
            DialogControl.ignoreOnce();
        Answered();
    };
    IgnoreAllButton->OnClick = control(&TConfigurationDialogCtrl::ignoreAll);
    // For a doubled word the change is to delete the repetition, and the replacement text is not
    // used.
    ChangeButton->OnClick = [this](TFlatButton *) {
        if (m_repeated)
            DialogControl.deleteRepetition();
        else
            DialogControl.change(ReplaceText());
        Answered();
    };
    ChangeAllButton->OnClick = [this](TFlatButton *) {
        DialogControl.changeAll(ReplaceText());
        Answered();
    };
    AddButton->OnClick = control(&TConfigurationDialogCtrl::add);
    AutoCorrectButton->OnClick = [this](TFlatButton *) {
        DialogControl.autoCorrect(ReplaceText());
        Answered();
    };
    UndoButton->OnClick = control(&TConfigurationDialogCtrl::undo);
    OptionsButton->OnClick = control(&TConfigurationDialogCtrl::showSettings);
    CancelButton_->OnClick = control(&TConfigurationDialogCtrl::stop);

    // The signal also comes when the code sets the text, so taking over a suggestion updates the
    // buttons just as typing does.
    connect(ReplaceWithEdit, &QLineEdit::textChanged, this, [this] { ReplaceWithEditChange(); });
    // Without suggestions the list holds a placeholder row, which must not end up in the edit
    // field as a replacement.
    connect(SuggestionsListbox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_hasSuggestions)
            ReplaceWithEdit->setText(item->text());
    });
    connect(
        SuggestionsListbox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
            // A double click is an answer in itself, so it counts only while a question waits and
            // the row is a real suggestion. It sends the row's own text, whatever the edit field
            // holds.
            if (!m_hasSuggestions || !Prompting())
                return;
            DialogControl.change(Cp1252::fromQString(item->text()));
            Answered();
        });

    DialogControl.OnPromptWordEvent = [this](const std::string &word, bool repeated) {
        DialogControlPromptWord(word, repeated);
    };
    DialogControl.OnShowSettingsEvent = [this] {
        if (DialogControl.checker())
            ShowSpellCheckConfigDialog(*DialogControl.checker(), this);
    };
    InstallKeyPreview(this);
    resize(414, 244);
    // The local variable named layout hides the member function, hence the call through this.
    if (QLayout *l = this->layout()) {
        l->activate();
        resize(size().expandedTo(l->minimumSize()));
    }
    // Placed where the user looks: the middle of the screen rather than a corner.
    SetFormPosition(this, FormPosition::ScreenCenter);
    ApplyLookAndFeel(this, true);
}

TSpellingForm::~TSpellingForm()
{
    // A form freed during a question stops the check rather than leaving it without answer.
    if (m_loop)
        m_loop->quit();
}

std::string TSpellingForm::ReplaceText() const
{
    return Cp1252::fromQString(ReplaceWithEdit->text());
}

// Only asks the loop to end; m_loop is cleared in DialogControlPromptWord once exec has returned.
// Without a waiting question nothing happens.
void TSpellingForm::Answered()
{
    if (m_loop)
        m_loop->quit();
}

// Puts one question and returns when it is answered, the form is closed or the form is destroyed.
// The answer does not come back from here: the button handlers have passed it to DialogControl by
// then.
void TSpellingForm::DialogControlPromptWord(const std::string &word, bool repeated)
{
    if (!isVisible()) {
        show();
        activateWindow();
    }
    NotFoundEdit->setText(Cp1252::toQString(word));
    SuggestionsListbox->clear();
    m_hasSuggestions = false;
    // The flag has to be set before the edit field gets its text, because the textChanged handler
    // reads it.
    if (repeated != m_repeated) {
        m_repeated = repeated;
        NotFoundText->setText(repeated ? QStringLiteral("Wortwiederholung:")
                                       : QStringLiteral("Nicht gefunden:"));
    }
    if (repeated) {
        // The doubled text holds the word twice: its first half is the word once.
        const QString shown = Cp1252::toQString(word.substr(0, word.size() / 2));
        ReplaceWithEdit->setText(shown);
    } else {
        for (const std::string &s : DialogControl.suggestions(word))
            SuggestionsListbox->addItem(Cp1252::toQString(s));
        // Counted before the placeholder row is added, so the flag stays false when that row is
        // the only one.
        m_hasSuggestions = SuggestionsListbox->count() > 0;
        if (m_hasSuggestions) {
            ReplaceWithEdit->setText(SuggestionsListbox->item(0)->text());
            SuggestionsListbox->setCurrentRow(0);
            // With the proposal selected, the first key typed replaces it.
            ReplaceWithEdit->selectAll();
        } else {
            ReplaceWithEdit->clear();
            SuggestionsListbox->addItem(QStringLiteral("(keine Vorschl\u00E4ge)"));
        }
    }
    // Comes after the texts and flags it reads, and before the focus is set, since a disabled
    // control cannot take the focus.
    ApplyQuestionRules();
    (m_repeated ? static_cast<QWidget *>(ChangeButton) : ReplaceWithEdit)->setFocus();

    QEventLoop loop;
    m_loop = &loop;
    // The form may be destroyed while the loop runs. The guarded pointer is then null, and m_loop
    // must not be written, as it would lie in freed memory.
    const QPointer<TSpellingForm> alive(this);
    loop.exec();
    if (alive)
        m_loop = nullptr;
}

// Derives the enabled controls from the kind of question, the replacement text and the active
// custom dictionary. A doubled word leaves ignoring and changing open, and changing then needs no
// text. An unknown word needs text for the change buttons, a custom dictionary for adding, and
// both for the automatic correction.
void TSpellingForm::ApplyQuestionRules()
{
    const bool normal = !m_repeated;
    const bool text = !ReplaceWithEdit->text().isEmpty();
    const bool custom = DialogControl.hasActiveCustomDictionary();
    UndoButton->setEnabled(DialogControl.canUndo());
    OptionsButton->setEnabled(true);
    IgnoreButton->setEnabled(true);
    ChangeButton->setEnabled(m_repeated || text);
    ReplaceWithEdit->setEnabled(normal);
    SuggestionsListbox->setEnabled(normal && m_hasSuggestions);
    IgnoreAllButton->setEnabled(normal);
    ChangeAllButton->setEnabled(normal && text);
    AddButton->setEnabled(normal && custom);
    AutoCorrectButton->setEnabled(normal && custom && text);
}

// Switching on recomputes the rules instead of enabling everything, so a button that does not fit
// the question stays off. Switching off leaves out the cancel button, so the check can still be
// stopped.
void TSpellingForm::EnableControls(bool active)
{
    if (active) {
        ApplyQuestionRules();
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{UndoButton,
                                                       OptionsButton,
                                                       ReplaceWithEdit,
                                                       SuggestionsListbox,
                                                       IgnoreAllButton,
                                                       IgnoreButton,
                                                       ChangeAllButton,
                                                       ChangeButton,
                                                       AddButton,
                                                       AutoCorrectButton})
        w->setEnabled(false);
}

void TSpellingForm::ReplaceWithEditChange()
{
    // For a doubled word the states set by ApplyQuestionRules stand; an empty field must not
    // disable the change button there.
    if (m_repeated)
        return;
    const bool text = !ReplaceWithEdit->text().isEmpty();
    ChangeButton->setEnabled(text);
    ChangeAllButton->setEnabled(text);
    AutoCorrectButton->setEnabled(text && DialogControl.hasActiveCustomDictionary());
}

// Takes the way of the cancel button instead of QDialog::reject, so the check is stopped and the
// waiting question ends. The form is not hidden here.
void TSpellingForm::reject()
{
    CancelButton_->Click();
}

void TSpellingForm::closeEvent(QCloseEvent *e)
{
    // Closing during a question counts as stopping the check; otherwise the loop would go on
    // waiting behind a closed form.
    if (m_loop) {
        DialogControl.stop();
        Answered();
    }
    QDialog::closeEvent(e);
}

void TSpellingForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
}

// Follows the window's activation: the controls are usable while the form is active and are worked
// out anew when it becomes active again.
bool TSpellingForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        EnableControls(true);
    else if (e->type() == QEvent::WindowDeactivate)
        EnableControls(false);
    return QDialog::event(e);
}

bool TSpellingForm::eventFilter(QObject *watched, QEvent *e)
{
    // Escape is consumed here, so the dialog's own handling does not act on the same key press a
    // second time.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        CancelButton_->Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace widgets
