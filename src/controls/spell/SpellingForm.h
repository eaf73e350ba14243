#pragma once

#include "controls/spell/ConfigurationDialogCtrl.h"

#include <QDialog>

#include <string>

class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace widgets {

class TFlatButton;

// The spelling form "Rechtschreibung": the checker asks it about each unknown or doubled word
// and waits, inside the question, until one of its buttons has answered.
class TSpellingForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TSpellingForm(QWidget *owner = nullptr);
    ~TSpellingForm() override;

    // Whether a question waits for its answer.
    bool Prompting() const { return m_loop != nullptr; }
    bool RepeatedMode() const { return m_repeated; }

    TConfigurationDialogCtrl DialogControl;
    QLabel *NotFoundText = nullptr;
    QLabel *ReplaceWithText = nullptr;
    QLabel *SuggestionsText = nullptr;
    QLineEdit *NotFoundEdit = nullptr;
    QLineEdit *ReplaceWithEdit = nullptr;
    QListWidget *SuggestionsListbox = nullptr;
    TFlatButton *IgnoreButton = nullptr;
    TFlatButton *IgnoreAllButton = nullptr;
    TFlatButton *AddButton = nullptr;
    TFlatButton *ChangeButton = nullptr;
    TFlatButton *ChangeAllButton = nullptr;
    TFlatButton *AutoCorrectButton = nullptr;
    TFlatButton *UndoButton = nullptr;
    TFlatButton *OptionsButton = nullptr;
    TFlatButton *CancelButton_ = nullptr;

public slots:
    void reject() override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void DialogControlPromptWord(const std::string &word, bool repeated);
    void EnableControls(bool active);
    void ApplyQuestionRules();
    void ReplaceWithEditChange();
    // Ends the question once the controller has its answer.
    void Answered();
    std::string ReplaceText() const;

    QEventLoop *m_loop = nullptr;
    bool m_repeated = false;
    bool m_hasSuggestions = false;
};

} // namespace widgets
