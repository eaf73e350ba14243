#pragma once

#include "controls/spell/ConfigurationDialogCtrl.h"

#include <QDialog>

#include <string>
#include <vector>

class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::spell {
class SpellChecker;
}

namespace widgets {

class TFlatButton;

// One entry of the custom dictionaries list.
struct TListEntry
{
    bool Checked = false;
    bool Internal = false; // the internal custom dictionary
    bool External = false; // an external word list
    std::string Name;      // the full file name
    bool Editable = false; // may be given a new name in place
    std::string Caption;
};

// The list of custom dictionaries and external word lists (the suite's German word list among
// them): each checked one is active; new, renamed, deleted and edited here.
class TFCustomDictionariesDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TFCustomDictionariesDialog(QWidget *owner = nullptr);
    ~TFCustomDictionariesDialog() override;

    const std::vector<TListEntry> &Entries() const { return m_entries; }
    // The entry of a list row, nullptr for none.
    const TListEntry *EntryOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *ItemByCaption(const std::string &caption) const;

    TConfigurationDialogCtrl DialogControl;
    QGroupBox *CustomGroup = nullptr;
    QTreeWidget *CustomDictionaries = nullptr;
    TFlatButton *EditButton = nullptr;
    TFlatButton *DeleteButton = nullptr;
    TFlatButton *NewButton = nullptr;
    TFlatButton *OK_ = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    platform::spell::SpellChecker *spell() const { return DialogControl.checker(); }
    void DialogControlConfigurationAvailable();
    void FillList();
    void SelectEntryNamed(const std::string &name);
    void CustomDictionariesSelectionChanged();
    void CustomDictionariesItemChanged(QTreeWidgetItem *item);
    void DeleteButtonClick();
    void NewButtonClick();
    void EditButtonClick();
    void StoreConfig();

    std::vector<TListEntry> m_entries;
    bool m_filling = false;
};

} // namespace widgets
