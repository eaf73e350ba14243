/*
 * Shows the custom dictionaries and external word lists as rows with check boxes and turns ticks,
 * renames and button presses into calls to the spell checker. FillList rebuilds m_entries from the
 * checker and gives each row the index of its entry, which is how the handlers get from a row back
 * to its data. Ticks, renames and deletions reach the checker first, then StoreConfig writes the
 * configuration. The controller must be connected to a checker beforehand, as FillList leaves the
 * list empty without one. m_filling keeps the dialog's own changes to rows from being handled as
 * the user's.
 */
#include "controls/spell/CustomDictionariesDialog.h"

#include "controls/spell/NewCustomDictionary.h"
#include "controls/spell/SpellDialogs.h"
#include "controls/spell/SpellSetup.h"
#include "core/ShellJobs.h"
#include "platform/files/PathNames.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/Logging.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeWidget>

#include <algorithm>

namespace widgets {

namespace {

using platform::Cp1252;
using platform::spell::SpellChecker;
using platform::spell::SpellCommand;

// Item data role under which a row keeps its index into m_entries; FillList writes it and EntryOf
// reads it.
constexpr int EntryRole = Qt::UserRole;

bool fileExists(const std::string &path)
{
    return QFileInfo::exists(Cp1252::toQString(path));
}

} // namespace

TFCustomDictionariesDialog::TFCustomDictionariesDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FCustomDictionariesDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    CustomGroup = new QGroupBox(this);
    CustomGroup->setObjectName(QStringLiteral("CustomGroup"));
    auto *groupLayout = new QHBoxLayout(CustomGroup);
    CustomDictionaries = new QTreeWidget(CustomGroup);
    CustomDictionaries->setObjectName(QStringLiteral("CustomDictionaries"));
    CustomDictionaries->setColumnCount(1);
    CustomDictionaries->setHeaderHidden(true);
    CustomDictionaries->setRootIsDecorated(false);
    // A name is edited with the platform's edit key or by clicking a row that is already selected,
    // so a first click just selects. Rows without Qt::ItemIsEditable ignore both triggers.
    CustomDictionaries->setEditTriggers(QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::SelectedClicked);
    groupLayout->addWidget(CustomDictionaries, 1);
    auto *side = new QVBoxLayout;
    EditButton = MakeSpellButton(CustomGroup, "EditButton", "xxEdit", 75);
    DeleteButton = MakeSpellButton(CustomGroup, "DeleteButton", "xxDelete", 75);
    NewButton = MakeSpellButton(CustomGroup, "NewButton", "xxNew", 75);
    side->addWidget(EditButton);
    side->addWidget(DeleteButton);
    side->addWidget(NewButton);
    side->addStretch(1);
    groupLayout->addLayout(side);
    layout->addWidget(CustomGroup, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    OK_ = MakeSpellButton(this, "OK_", "Schliessen", 75);
    OK_->setModalResult(mrOk);
    bottom->addWidget(OK_);
    layout->addLayout(bottom);

    CustomDictionaries->setAccessibleName(SpellUiText(42));
    connect(CustomDictionaries, &QTreeWidget::itemSelectionChanged, this, [this] {
        CustomDictionariesSelectionChanged();
    });
    // Qt raises this signal for a new text and a new check state alike, and also for changes made
    // by code, so the handler has to tell these apart.
    connect(CustomDictionaries, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        CustomDictionariesItemChanged(item);
    });
    EditButton->OnClick = [this](TFlatButton *) { EditButtonClick(); };
    DeleteButton->OnClick = [this](TFlatButton *) { DeleteButtonClick(); };
    NewButton->OnClick = [this](TFlatButton *) { NewButtonClick(); };
    // Captions and rows are set when the controller reports the configuration, because no checker
    // is connected yet while the constructor runs.
    DialogControl.OnConfigurationAvailableEvent = [this] { DialogControlConfigurationAvailable(); };
    FinishSpellForm(this, 296, 255, true);
}

TFCustomDictionariesDialog::~TFCustomDictionariesDialog() = default;

void TFCustomDictionariesDialog::reject()
{
    // Ends the dialog with mrCancel, so exec() returns a value of the same mr set as the buttons
    // use instead of QDialog's own Rejected.
    done(mrCancel);
}

void TFCustomDictionariesDialog::showEvent(QShowEvent *e)
{
    FitSpellFormOnShow(this);
    QDialog::showEvent(e);
    CustomDictionaries->setFocus();
}

// The pointer leads into m_entries and is valid until the next FillList. Callers that refill the
// list or show another dialog therefore copy what they still need.
const TListEntry *TFCustomDictionariesDialog::EntryOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    const int index = item->data(0, EntryRole).toInt();
    // The range check covers a row that outlives its entries: index 3 with three entries gives
    // nullptr instead of reading past the end.
    return index >= 0 && index < static_cast<int>(m_entries.size())
               ? &m_entries[static_cast<std::size_t>(index)]
               : nullptr;
}

// Finds a row by the caption in its entry, not by the text on screen, which may differ while a
// rename is being handled. The first match wins; nullptr means that no row has the caption.
QTreeWidgetItem *TFCustomDictionariesDialog::ItemByCaption(const std::string &caption) const
{
    for (int i = 0; i < CustomDictionaries->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = CustomDictionaries->topLevelItem(i);
        if (const TListEntry *entry = EntryOf(item);
            entry && Cp1252::sameText(entry->Caption, caption))
            return item;
    }
    return nullptr;
}

void TFCustomDictionariesDialog::DialogControlConfigurationAvailable()
{
    setWindowTitle(SpellUiText(16));
    CustomGroup->setTitle(SpellUiText(42));
    SetSpellButtonCaption(EditButton, platform::spell::spellUiString(43));
    SetSpellButtonCaption(DeleteButton, platform::spell::spellUiString(44));
    SetSpellButtonCaption(NewButton, platform::spell::spellUiString(45));
    FillList();
}

void TFCustomDictionariesDialog::FillList()
{
    // A refilled list has no selected row, so neither button has a target until a selection
    // enables it again.
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    // Every way out of this method has to reset the flag, the early return included; left set, it
    // would make CustomDictionariesItemChanged ignore the user's ticks and renames.
    m_filling = true;
    // The rows go before the entries, so a selection change raised by clear() still finds entries
    // that match the old indices.
    CustomDictionaries->clear();
    m_entries.clear();
    SpellChecker *checker = spell();
    if (!checker) {
        m_filling = false;
        return;
    }
    const auto &config = checker->config();
    platform::spell::CustomDictionary &internal = checker->internalDictionary();
    // The internal dictionary is listed when it has a file, its edit command is visible and it
    // holds at least one accepted or auto-correct word. With 0 accepted words and 1 auto-correct
    // pair the sum is 1 and the row appears; excluded words do not count.
    if (!internal.path().empty() && DialogControl.isVisible(SpellCommand::InternalEdit)
        && internal.acceptedCount() + internal.autoCorrectCount() > 0) {
        TListEntry e;
        e.Caption = platform::spell::spellUiString(13);
        e.Checked = true;
        e.Internal = true;
        e.Name = internal.path();
        m_entries.push_back(e);
    }
    for (const std::string &path : checker->availableCustomDictionaries()) {
        TListEntry e;
        e.Caption = platform::ExtractFileName(path);
        e.Name = path;
        // The configuration may name a dictionary without its folder, so each configured name is
        // resolved to a path before it is compared with this one.
        e.Checked = std::any_of(
            config.activeCustomDictionaries.begin(),
            config.activeCustomDictionaries.end(),
            [&](const std::string &n) { return checker->customDictionaryPath(n) == path; });
        // Our own folder's files are the ones the configuration names without a folder.
        e.Editable = platform::ExtractFilePath(path) == checker->dictionaryFolder();
        m_entries.push_back(e);
    }
    const std::string german = GermanWordListFile();
    // The counterpart for word lists: configured names pass through expand() before they are
    // compared with a full path.
    auto isActiveList = [&](const std::string &path) {
        return std::any_of(config.activeExternalLists.begin(),
                           config.activeExternalLists.end(),
                           [&](const std::string &n) { return checker->expand(n) == path; });
    };
    for (const std::string &path : checker->availableExternalLists()) {
        if (path == german)
            continue; // listed below under its own name
        TListEntry e;
        e.Caption = platform::ExtractFileName(path);
        e.Name = path;
        e.External = true;
        e.Checked = isActiveList(path);
        m_entries.push_back(e);
    }
    // The German list is added last, and on the strength of its file alone, so it is listed even
    // if availableExternalLists() did not return it. Skipping it in the loop above prevents a
    // second row.
    if (fileExists(german)) {
        TListEntry e;
        e.Caption = "German.txt";
        e.Name = german;
        e.External = true;
        e.Checked = isActiveList(german);
        m_entries.push_back(e);
    }
    // m_entries is complete before the first row is made, so row i and entry i belong together.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const TListEntry &e = m_entries[i];
        // The constructor puts the item into the tree at once, so the calls below raise
        // itemChanged; m_filling makes the handler ignore them.
        auto *item = new QTreeWidgetItem(CustomDictionaries);
        item->setText(0, Cp1252::toQString(e.Caption));
        item->setData(0, EntryRole, static_cast<int>(i));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (e.Editable)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        item->setCheckState(0, e.Checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Selects the row by full file name, which makes the selection handler enable the buttons for it.
// If no entry has the name, the selection stays as it is.
void TFCustomDictionariesDialog::SelectEntryNamed(const std::string &name)
{
    for (int i = 0; i < CustomDictionaries->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = CustomDictionaries->topLevelItem(i);
        if (const TListEntry *entry = EntryOf(item); entry && entry->Name == name) {
            CustomDictionaries->setCurrentItem(item);
            return;
        }
    }
}

void TFCustomDictionariesDialog::CustomDictionariesSelectionChanged()
{
    const auto selected = CustomDictionaries->selectedItems();
    const TListEntry *entry = selected.isEmpty() ? nullptr : EntryOf(selected.front());
    // Deleting is limited to custom dictionaries, and DeleteButtonClick tests the same conditions
    // again. Editing is open to every kind of entry.
    DeleteButton->setEnabled(entry && !entry->Internal && !entry->External);
    EditButton->setEnabled(entry != nullptr);
}

void TFCustomDictionariesDialog::CustomDictionariesItemChanged(QTreeWidgetItem *item)
{
    SpellChecker *checker = spell();
    const TListEntry *found = EntryOf(item);
    if (m_filling || !checker || !found)
        return;
    // EntryOf returns a const entry, so the index is read once more to get one that can be
    // changed; the test above has already shown it to be in range.
    TListEntry &entry = m_entries[static_cast<std::size_t>(item->data(0, EntryRole).toInt())];
    const std::string caption = Cp1252::fromQString(item->text(0));
    // A text that differs from the stored caption means a rename; otherwise the signal can only
    // concern the check state, handled further down.
    if (caption != entry.Caption) {
        const std::string oldName = entry.Name;
        const bool renamed = entry.Editable && !caption.empty()
                             && checker->renameCustomDictionary(entry.Name, caption);
        if (!renamed) {
            // A refused rename, an empty caption among them, puts the old text back. Without the
            // flag this setText would enter the handler again.
            m_filling = true;
            item->setText(0, Cp1252::toQString(entry.Caption));
            m_filling = false;
            return;
        }
        StoreConfig();
        // Builds the full name the refilled list is searched for: with the old file
        // "D:/Dict/alt.adu", both "neu" and "neu.txt" give "D:/Dict/neu.adu". The folder is taken
        // from the old name, so a folder typed into the caption is dropped.
        const std::string newName
            = platform::ExtractFilePath(oldName)
              + platform::ChangeFileExt(platform::ExtractFileName(platform::ToSlashes(caption)),
                                        ".adu");
        // Refilled later: the list view is still inside its editor's commit.
        QMetaObject::invokeMethod(
            this,
            [this, newName] {
                FillList();
                SelectEntryNamed(newName);
            },
            Qt::QueuedConnection);
        return;
    }
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked == entry.Checked)
        return;
    // The internal dictionary cannot be switched off: its tick is set again, under the flag so
    // that this does not count as another change.
    if (entry.Internal) {
        m_filling = true;
        item->setCheckState(0, Qt::Checked);
        m_filling = false;
        return;
    }
    entry.Checked = checked;
    // Ticking a box need not select its row, so the row is selected here and the buttons then
    // refer to the entry just changed.
    CustomDictionaries->setCurrentItem(item);
    if (entry.External)
        checker->setExternalListActive(entry.Name, checked);
    else
        checker->setCustomDictionaryActive(entry.Name, checked);
    StoreConfig();
}

void TFCustomDictionariesDialog::DeleteButtonClick()
{
    SpellChecker *checker = spell();
    const auto selected = CustomDictionaries->selectedItems();
    const TListEntry *entry = selected.isEmpty() ? nullptr : EntryOf(selected.front());
    if (!checker || !entry || entry->Internal || entry->External)
        return;
    // Copied because the message box runs its own event loop and FillList later clears the entry
    // this name belongs to.
    const std::string name = entry->Name;
    // No is the default button, so Enter pressed by habit deletes nothing.
    if (QMessageBox::warning(this,
                             SpellUiText(11),
                             SpellUiText(12),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
        != QMessageBox::Yes)
        return;
    checker->deleteCustomDictionary(name);
    StoreConfig();
    FillList();
}

void TFCustomDictionariesDialog::NewButtonClick()
{
    SpellChecker *checker = spell();
    if (!checker)
        return;
    std::string name;
    {
        TFNewCustomDictionary prompt(this);
        prompt.DialogControl.connect(*checker);
        if (prompt.exec() != mrOk || prompt.Name().empty())
            return;
        // Reduces the input to a bare file name with the dictionary extension: "D:\Temp\Fach.dic"
        // becomes "Fach.adu". The block ends the prompt's life before the list is touched.
        name = platform::ChangeFileExt(
            platform::ExtractFileName(platform::ToSlashes(prompt.Name())), ".adu");
    }
    // A name that is already listed is not created again; its row is selected instead.
    if (QTreeWidgetItem *existing = ItemByCaption(name)) {
        CustomDictionaries->setCurrentItem(existing);
        return;
    }
    const std::string path = checker->createCustomDictionary(name);
    // An empty path is the checker's sign of failure. The reason is added to the message only if
    // the checker recorded one.
    if (path.empty()) {
        qCWarning(lcWidgets) << "The custom dictionary" << Cp1252::toQString(name)
                             << "cannot be created in"
                             << Cp1252::toQString(checker->dictionaryFolder());
        const platform::FileFailure &failure = checker->saveFailure();
        ShowInfoBox("<B>Das W\xF6rterbuch \"" + name + "\" kann nicht angelegt werden.</B>"
                    + (failure.failed() ? "<BR>" + failure.saveMessage() : std::string()));
        return;
    }
    FillList();
    SelectEntryNamed(path);
    CustomDictionaries->setFocus();
}

void TFCustomDictionariesDialog::EditButtonClick()
{
    SpellChecker *checker = spell();
    const auto selected = CustomDictionaries->selectedItems();
    const TListEntry *entry = selected.isEmpty() ? nullptr : EntryOf(selected.front());
    if (!checker || !entry)
        return;
    // A copy, since FillList below clears m_entries while the name is still needed to select the
    // row again.
    const TListEntry e = *entry;
    if (e.Internal) {
        ShowCustomDictionaryEditor(*checker, checker->internalDictionary(), this);
    } else if (e.External) {
        core::ShellOpenFile("open", e.Name, false, platform::ExtractFilePath(e.Name));
        // The word list opens in another program, so there is nothing to refill at this point.
        return;
    } else if (platform::spell::CustomDictionary *dictionary
               = checker->openCustomDictionary(e.Name)) {
        ShowCustomDictionaryEditor(*checker, *dictionary, this);
    }
    // The editor may have changed what is listed: an internal dictionary emptied there loses its
    // row, and SelectEntryNamed then finds nothing to select.
    FillList();
    SelectEntryNamed(e.Name);
}

// Writes the configuration and reports a failed write to the user. The change already made in the
// checker is not taken back.
void TFCustomDictionariesDialog::StoreConfig()
{
    SpellChecker *checker = spell();
    if (checker && !checker->writeConfig())
        ShowSpellSaveFailure(checker->saveFailure());
}

} // namespace widgets
