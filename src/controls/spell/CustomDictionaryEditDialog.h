#pragma once

#include "controls/spell/ConfigurationDialogCtrl.h"

#include <QDialog>
#include <QTimer>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace widgets {

class TFlatButton;

// The editor of one custom dictionary: its accepted words, its excluded words and its
// auto-correct pairs, each on its own tab. Every change goes to the dictionary (and its file)
// at once; a word never sits in two roles that contradict each other.
class TFCustomDictionaryEditDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TFCustomDictionaryEditDialog(QWidget *owner = nullptr);
    ~TFCustomDictionaryEditDialog() override;

    TConfigurationDialogCtrl DialogControl;
    QTabWidget *PageControl = nullptr;
    QWidget *AddedWordsSheet = nullptr;
    QLabel *AddedWordsLabel = nullptr;
    QLabel *IgnoreEditLabel = nullptr;
    QLineEdit *IgnoreEdit = nullptr;
    QListWidget *IgnoreList = nullptr;
    TFlatButton *AddIgnoreButton = nullptr;
    TFlatButton *DeleteIgnoreButton = nullptr;
    QWidget *AutoCorrectWordsSheet = nullptr;
    QLabel *AutoCorrectLabel = nullptr;
    QLabel *ReplaceEditLabel = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QLabel *WithEditLabel = nullptr;
    QLineEdit *WithEdit = nullptr;
    QTreeWidget *AutoCorrectList = nullptr;
    TFlatButton *AddAutoCorrectButton = nullptr;
    TFlatButton *DeleteAutoCorrectButton = nullptr;
    QWidget *ExcludedWordsSheet = nullptr;
    QLabel *ExcludedWordsLabel = nullptr;
    QLabel *ExcludeEditLabel = nullptr;
    QLineEdit *ExcludeEdit = nullptr;
    QListWidget *ExcludeList = nullptr;
    TFlatButton *AddExcludeButton = nullptr;
    TFlatButton *DeleteExcludeButton = nullptr;
    TFlatButton *OK_ = nullptr;
    QTimer Timer;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // The two word tabs share their rules with the roles exchanged.
    struct WordPage
    {
        QLineEdit *edit;
        QListWidget *list;
        TFlatButton *add;
        TFlatButton *remove;
        bool excluded;
        bool filled = false;
    };

    platform::spell::CustomDictionary *dictionary() const
    {
        return DialogControl.customDictionary();
    }
    void DialogControlConfigurationAvailable();
    void DialogControlCustomDictionaryAvailable();
    void PageShown(int index);
    void FillWords(WordPage &page);
    void FillAutoCorrect();
    void WordEditChange(WordPage &page);
    void AddWord(WordPage &page);
    void DeleteWord(WordPage &page);
    void ReplaceEditChange();
    void WithEditChange();
    void AutoCorrectSelectionChanged();
    void AddAutoCorrect();
    void DeleteAutoCorrect();
    void FitAutoCorrectColumns();
    QTreeWidgetItem *AutoCorrectRow(const std::string &source) const;

    WordPage m_added;
    WordPage m_excludedPage;
    bool m_autoCorrectFilled = false;
    bool m_copying = false;
};

} // namespace widgets
