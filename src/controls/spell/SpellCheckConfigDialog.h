#pragma once

#include "controls/spell/ConfigurationDialogCtrl.h"

#include <QDialog>
#include <QPoint>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::spell {
class SpellChecker;
}

namespace widgets {

class TFlatButton;
class TsCheckBox;

// The spelling settings "Einstellungen / Rechtschreibung": the options, the main dictionaries
// with their languages, the custom dictionary new words go to, and the reset to the defaults.
// Every change goes to the spell configuration at once.
class TFSpellCheckConfigDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TFSpellCheckConfigDialog(QWidget *owner = nullptr);
    ~TFSpellCheckConfigDialog() override;

    static constexpr int OptionBoxes = 10;

    TConfigurationDialogCtrl DialogControl;
    QGroupBox *OptionsGroup = nullptr;
    std::array<TsCheckBox *, OptionBoxes> Options{};
    QGroupBox *DictionariesGroup = nullptr;
    QTreeWidget *MainDictionaries = nullptr;
    TFlatButton *DictionariesButton = nullptr;
    QLabel *CustomLabel = nullptr;
    QComboBox *CustomCombo = nullptr;
    TFlatButton *ResetButton_ = nullptr;
    TFlatButton *OK_ = nullptr;

    // The file of a main dictionaries row; "" for the folder-browse row.
    std::string RowFile(const QTreeWidgetItem *item) const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    platform::spell::SpellChecker *spell() const { return DialogControl.checker(); }
    void DialogControlConfigurationAvailable();
    void FillMainDictionaries();
    void FillCustomCombo();
    void FillOptions();
    void FitColumns();
    void MainDictionariesItemChanged(QTreeWidgetItem *item);
    void MainDictionariesClicked(QTreeWidgetItem *item, QPoint at);
    void CustomComboChange(int index);
    void OptionClick(TsCheckBox *box);
    void ResetButtonClick();
    void DictionariesButtonClick();
    void StoreConfig();

    bool m_filling = false;
};

} // namespace widgets
