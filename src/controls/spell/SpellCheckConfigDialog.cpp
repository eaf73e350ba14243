/*
 * Shows the spell checker's settings in two groups, option boxes and dictionaries, and writes each
 * change to the configuration as it is made. The constructor builds empty controls;
 * DialogControlConfigurationAvailable fills them from the checker once a configuration exists.
 * User actions run the other way: a handler alters the checker or its config and then calls
 * StoreConfig. The flag m_filling separates the two directions, so that filling a control is not
 * taken for a user's change. Since changes are stored at once, closing the dialog has nothing left
 * to save or to undo.
 */
#include "controls/spell/SpellCheckConfigDialog.h"

#include "controls/spell/SpellDialogs.h"
#include "core/FormPlacement.h"
#include "platform/files/PathNames.h"
#include "platform/paint/CanvasColors.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <algorithm>

namespace widgets {

namespace {

using platform::Cp1252;
using platform::spell::SpellChecker;
using platform::spell::SpellCommand;
using platform::spell::SpellOption;

// Each dictionary row keeps its full path under this role in column 0; the folder row has none,
// and RowFile tells the two apart by that.
constexpr int FileRole = Qt::UserRole;
constexpr int FirstColumnWidth = 150;
// The box, the gap before the caption and the focus frame beside the caption's width.
constexpr int CheckBoxExtra = 30;
constexpr int MinimumListRows = 5;
// With more rows than this, FitColumns reserves room for the vertical scroll bar.
constexpr int VisibleRows = 4;
constexpr const char *OptionTag = "Tag";
// The options' tick, $FF8080.
constexpr platform::TColor OptionCheckColor = 0xFF8080;

} // namespace

TFSpellCheckConfigDialog::TFSpellCheckConfigDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FSpellCheckConfigDialog"));
    setWindowTitle(QStringLiteral("Einstellungen / Rechtschreibung"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    OptionsGroup = new QGroupBox(this);
    OptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
    auto *options = new QVBoxLayout(OptionsGroup);
    options->setSpacing(1);
    // The number of boxes is fixed, but which option each one stands for is decided only in
    // FillOptions.
    for (int i = 0; i < OptionBoxes; ++i) {
        auto *box = new TsCheckBox(OptionsGroup);
        box->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        box->setCheckColor(platform::toQColor(OptionCheckColor));
        // The group's face shows through, in a light or a dark scheme alike.
        box->setTransparentMode(TsBWCCControl::tmTransparent);
        // -1 means that no option is assigned; OptionClick ignores such a box.
        box->setProperty(OptionTag, -1);
        // The height follows the font but never drops below 17: a font height of 15 gives 19, one
        // of 12 gives 17.
        box->setMinimumHeight(std::max(17, box->fontMetrics().height() + 4));
        box->OnClick = [this, box](TsBWCCControl *) { OptionClick(box); };
        options->addWidget(box);
        Options[static_cast<std::size_t>(i)] = box;
    }
    layout->addWidget(OptionsGroup);

    DictionariesGroup = new QGroupBox(this);
    DictionariesGroup->setObjectName(QStringLiteral("DictionariesGroup"));
    auto *dictionaries = new QVBoxLayout(DictionariesGroup);
    MainDictionaries = new QTreeWidget(DictionariesGroup);
    MainDictionaries->setObjectName(QStringLiteral("MainDictionaries"));
    MainDictionaries->setColumnCount(2);
    MainDictionaries->setRootIsDecorated(false);
    MainDictionaries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainDictionaries->setSelectionMode(QAbstractItemView::NoSelection);
    MainDictionaries->header()->setStretchLastSection(false);
    // Without a horizontal scroll bar, anything wider than the list would be out of reach, so
    // FitColumns shares out the width between the two columns.
    MainDictionaries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Five rows plus two more line heights and 12 pixels: a font height of 16 gives 16 * 7 + 12 =
    // 124.
    MainDictionaries->setMinimumHeight(
        MainDictionaries->fontMetrics().height() * (MinimumListRows + 2) + 12);
    dictionaries->addWidget(MainDictionaries, 1);
    auto *customRow = new QHBoxLayout;
    CustomLabel = new QLabel(DictionariesGroup);
    CustomLabel->setObjectName(QStringLiteral("CustomLabel"));
    customRow->addWidget(CustomLabel);
    CustomCombo = new QComboBox(DictionariesGroup);
    CustomCombo->setObjectName(QStringLiteral("CustomCombo"));
    CustomLabel->setBuddy(CustomCombo);
    customRow->addWidget(CustomCombo, 1);
    dictionaries->addLayout(customRow);
    auto *buttonRow = new QHBoxLayout;
    DictionariesButton = MakeSpellButton(DictionariesGroup, "DictionariesButton", "xx", 150);
    buttonRow->addStretch(1);
    buttonRow->addWidget(DictionariesButton);
    dictionaries->addLayout(buttonRow);
    layout->addWidget(DictionariesGroup, 1);

    auto *bottom = new QHBoxLayout;
    // The literal is split because a \x escape takes in every hex digit that follows; joined up,
    // the "c" would become part of the character code.
    ResetButton_ = MakeSpellButton(this,
                                   "ResetButton_",
                                   "Zur\xFC"
                                   "cksetzen",
                                   90);
    OK_ = MakeSpellButton(this, "OK_", "Schliessen", 90);
    OK_->setModalResult(mrOk);
    bottom->addWidget(ResetButton_);
    bottom->addStretch(1);
    bottom->addWidget(OK_);
    layout->addLayout(bottom);

    connect(MainDictionaries, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        MainDictionariesItemChanged(item);
    });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // refilling the combo does not look like a new choice.
    connect(
        CustomCombo, &QComboBox::activated, this, [this](int index) { CustomComboChange(index); });
    ResetButton_->OnClick = [this](TFlatButton *) { ResetButtonClick(); };
    DictionariesButton->OnClick = [this](TFlatButton *) { DictionariesButtonClick(); };

    InstallKeyPreview(this);
    DialogControl.OnConfigurationAvailableEvent = [this] { DialogControlConfigurationAvailable(); };
    FinishSpellForm(this, 380, 405, true);
}

TFSpellCheckConfigDialog::~TFSpellCheckConfigDialog() = default;

void TFSpellCheckConfigDialog::reject()
{
    done(mrCancel);
}

void TFSpellCheckConfigDialog::showEvent(QShowEvent *e)
{
    FitSpellFormOnShow(this);
    QDialog::showEvent(e);
    // The column widths depend on the list's current width, so they are worked out again when the
    // dialog is shown.
    FitColumns();
    core::ForceForegroundWindow(this);
}

// Gives an empty string for a null item as well as for the folder row, so callers need only one
// test.
std::string TFSpellCheckConfigDialog::RowFile(const QTreeWidgetItem *item) const
{
    return item ? Cp1252::fromQString(item->data(0, FileRole).toString()) : std::string();
}

void TFSpellCheckConfigDialog::DialogControlConfigurationAvailable()
{
    setWindowTitle(SpellUiText(15));
    OptionsGroup->setTitle(SpellUiText(34));
    DictionariesGroup->setTitle(SpellUiText(35));
    MainDictionaries->setHeaderLabels({SpellUiText(36), SpellUiText(37)});
    MainDictionaries->setAccessibleName(SpellUiText(35));
    CustomLabel->setText(SpellUiText(38));
    CustomCombo->setAccessibleName(SpellUiText(38));
    SetSpellButtonCaption(DictionariesButton, platform::spell::spellUiString(39));

    DictionariesButton->setVisible(DialogControl.isVisible(SpellCommand::CustomDictionaries));
    CustomCombo->setVisible(DialogControl.isVisible(SpellCommand::CustomDictionary));
    // isVisible() would be false for as long as the dialog itself is hidden; isVisibleTo tells
    // whether the combo will show along with the dialog, and the label follows it.
    CustomLabel->setVisible(CustomCombo->isVisibleTo(this));
    ResetButton_->setVisible(DialogControl.isVisible(SpellCommand::ResetDefaults));
    OK_->setVisible(DialogControl.isVisible(SpellCommand::ConfigOK));
    DictionariesButton->setEnabled(DialogControl.isEnabled(SpellCommand::CustomDictionaries));
    CustomCombo->setEnabled(DialogControl.isEnabled(SpellCommand::CustomDictionary));
    CustomLabel->setEnabled(CustomCombo->isEnabled());
    ResetButton_->setEnabled(DialogControl.isEnabled(SpellCommand::ResetDefaults));
    OK_->setEnabled(DialogControl.isEnabled(SpellCommand::ConfigOK));

    FillMainDictionaries();
    FillCustomCombo();
    FillOptions();
}

// Rebuilds the list from the checker: one checkable row for each available main dictionary, then
// the folder row if the configuration shows that command. Clearing deletes the old items, so no
// item pointer may be kept across a call. Without a checker the list stays empty.
void TFSpellCheckConfigDialog::FillMainDictionaries()
{
    SpellChecker *checker = spell();
    // Setting texts and check states raises itemChanged, and without the flag each new row would
    // run through the handler for user changes.
    m_filling = true;
    MainDictionaries->clear();
    if (checker) {
        for (const auto &file : checker->availableMainDictionaries()) {
            auto *item = new QTreeWidgetItem(MainDictionaries);
            item->setText(0, Cp1252::toQString(file.language));
            item->setText(1, Cp1252::toQString(platform::ExtractFileName(file.dicPath)));
            item->setToolTip(1, Cp1252::toQString(file.dicPath));
            item->setData(0, FileRole, Cp1252::toQString(file.dicPath));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(
                0, checker->isMainDictionaryActive(file.dicPath) ? Qt::Checked : Qt::Unchecked);
        }
        if (DialogControl.isVisible(SpellCommand::MainDictFolderBrowse)) {
            auto *item = new QTreeWidgetItem(MainDictionaries);
            item->setText(0, SpellUiText(40));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            // Spanning takes effect only for an item that is already in a tree, which the
            // constructor call above has seen to.
            item->setFirstColumnSpanned(true);
        }
    }
    m_filling = false;
    FitColumns();
}

void TFSpellCheckConfigDialog::FitColumns()
{
    // The language names are longer than the designed column in German ("Deutsch (Schweiz)").
    int first = FirstColumnWidth;
    for (int i = 0; i < MainDictionaries->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = MainDictionaries->topLevelItem(i);
        // The folder row spans both columns, so its long text must not widen the first one.
        if (!RowFile(item).empty())
            first = std::max(first,
                             MainDictionaries->fontMetrics().horizontalAdvance(item->text(0))
                                 + CheckBoxExtra);
    }
    MainDictionaries->setColumnWidth(0, first);
    // What the first column leaves goes to the second: a list 340 wide with a first column of 190
    // gives 340 - 190 - 4 = 146, less the scroll bar when there are more than four rows. The floor
    // of 20 keeps the column visible when little or nothing is left.
    int second = MainDictionaries->width() - first - 4;
    if (MainDictionaries->topLevelItemCount() > VisibleRows)
        second -= MainDictionaries->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    MainDictionaries->setColumnWidth(1, std::max(20, second));
}

void TFSpellCheckConfigDialog::FillCustomCombo()
{
    SpellChecker *checker = spell();
    m_filling = true;
    CustomCombo->clear();
    if (checker) {
        // The configured name is resolved to a path first, because the available dictionaries are
        // compared by path. The combo shows just the file name and carries the path as item data.
        const std::string &target = checker->config().activeCustomDictionary;
        const std::string targetPath
            = target.empty() ? std::string() : checker->customDictionaryPath(target);
        for (const std::string &path : checker->availableCustomDictionaries()) {
            CustomCombo->addItem(Cp1252::toQString(platform::ExtractFileName(path)),
                                 Cp1252::toQString(path));
            if (path == targetPath)
                CustomCombo->setCurrentIndex(CustomCombo->count() - 1);
        }
        // A combo box selects its first entry by itself when it is filled. With no active
        // dictionary, or one that is not in the list, the selection must be cleared, or the combo
        // would show a dictionary that is not in use.
        if (targetPath.empty() || CustomCombo->findData(Cp1252::toQString(targetPath)) < 0)
            CustomCombo->setCurrentIndex(-1);
    }
    m_filling = false;
}

void TFSpellCheckConfigDialog::FillOptions()
{
    SpellChecker *checker = spell();
    if (!checker)
        return;
    // The boxes' click handling is off while they are filled.
    m_filling = true;
    // The available options are packed into the boxes without gaps. If options 0 and 2 are
    // available but 1 is not, the first box gets tag 0 and the second tag 2, so a box's position
    // says nothing about its option; only the tag does. The loop ends when either the options or
    // the boxes run out.
    const platform::spell::SpellOptions available = checker->availableOptions();
    std::size_t next = 0;
    for (int o = 0; o < platform::spell::SpellOptionCount && next < Options.size(); ++o) {
        const auto option = static_cast<SpellOption>(o);
        if (!available.has(option))
            continue;
        TsCheckBox *box = Options[next++];
        box->setProperty(OptionTag, o);
        box->setCaption(platform::spell::optionName(option));
        // The whole name shows: the box, its gap and the caption.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(
                                 Cp1252::toQString(platform::spell::optionName(option)))
                             + CheckBoxExtra);
        box->setChecked(checker->config().options.has(option));
        box->setVisible(true);
    }
    // Boxes without an option would only switch nothing.
    for (; next < Options.size(); ++next) {
        Options[next]->setProperty(OptionTag, -1);
        Options[next]->setVisible(false);
    }
    m_filling = false;
}

// The tag set in FillOptions leads from the box back to its option. Clicks are ignored while the
// boxes are being filled, without a checker, and for a box with no option.
void TFSpellCheckConfigDialog::OptionClick(TsCheckBox *box)
{
    SpellChecker *checker = spell();
    const int tag = box->property(OptionTag).toInt();
    if (m_filling || !checker || tag < 0)
        return;
    checker->config().options.set(static_cast<SpellOption>(tag), box->Checked());
    StoreConfig();
}

void TFSpellCheckConfigDialog::MainDictionariesClicked(QTreeWidgetItem *item, QPoint at)
{
    // A click on the text toggles like a click on the box, which toggles on its own.
    if (!item)
        return;
    // The style decides where the check box is drawn, so it is asked for the rectangle; the point
    // and the row's rectangle are both in viewport coordinates.
    QStyleOptionViewItem option;
    option.initFrom(MainDictionaries);
    option.rect = MainDictionaries->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = MainDictionaries->style()->subElementRect(
        QStyle::SE_ItemViewItemCheckIndicator, &option, MainDictionaries);
    if (box.contains(at))
        return;
    // This raises itemChanged, so the actual work is done in MainDictionariesItemChanged, just as
    // for a click on the box.
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Handles both kinds of row. A dictionary row is switched on or off in the checker; the folder row
// has no state of its own and its tick serves as a button that asks for a folder.
void TFSpellCheckConfigDialog::MainDictionariesItemChanged(QTreeWidgetItem *item)
{
    SpellChecker *checker = spell();
    if (m_filling || !checker || !item)
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    const std::string file = RowFile(item);
    if (file.empty()) {
        if (!checked)
            return;
        m_filling = true;
        // The tick is taken back before the folder is asked for, so the row is ready for another
        // use whatever the answer.
        item->setCheckState(0, Qt::Unchecked);
        m_filling = false;
        const std::string folder = BrowseDictionaryFolder(this);
        // An empty answer leaves the configuration as it is, though the list is still refilled
        // below.
        if (!folder.empty()) {
            const std::string withSlash = platform::AddTrailingBackslash(folder);
            auto &folders = checker->config().folders;
            // Both sides are compared with a trailing backslash and the stored one expanded, so
            // that a stored "C:\Dicts" and a chosen "C:\Dicts\" count as the same folder and it is
            // not added twice.
            if (std::none_of(folders.begin(), folders.end(), [&](const std::string &f) {
                    return platform::AddTrailingBackslash(checker->expand(f)) == withSlash;
                }))
                folders.push_back(withSlash);
            StoreConfig();
        }
        // Refilled later: the list view is still inside its own change notification.
        QMetaObject::invokeMethod(
            this, [this] { FillMainDictionaries(); }, Qt::QueuedConnection);
        return;
    }
    // The signal reports any change to an item; when the checker already agrees with the tick
    // there is nothing to switch or to write.
    if (checker->isMainDictionaryActive(file) == checked)
        return;
    checker->setMainDictionaryActive(file, checked);
    StoreConfig();
}

void TFSpellCheckConfigDialog::CustomComboChange(int index)
{
    SpellChecker *checker = spell();
    if (m_filling || !checker || index < 0)
        return;
    // The path from the item data is stored, not the bare file name that the combo shows.
    checker->config().activeCustomDictionary
        = Cp1252::fromQString(CustomCombo->itemData(index).toString());
    StoreConfig();
}

void TFSpellCheckConfigDialog::ResetButtonClick()
{
    SpellChecker *checker = spell();
    if (!checker
        || !ShowQuestionBox("<B>Alle Einstellungen zur\xFC"
                            "cksetzen?"))
        return;
    // Reset first, then store, then refill: the three fill methods read the checker, so they must
    // run after it has its defaults, or the controls would go on showing the old settings.
    checker->resetDefaults();
    StoreConfig();
    FillMainDictionaries();
    FillCustomCombo();
    FillOptions();
}

void TFSpellCheckConfigDialog::DictionariesButtonClick()
{
    SpellChecker *checker = spell();
    if (!checker)
        return;
    ShowCustomDictionariesDialog(*checker, this);
    // The set of dictionaries may have changed in that dialog, so the combo is built anew from the
    // checker.
    FillCustomCombo();
}

// The shared last step of each change. When writing fails the user is told why, but the change
// stays in effect in memory; nothing is rolled back here.
void TFSpellCheckConfigDialog::StoreConfig()
{
    SpellChecker *checker = spell();
    if (checker && !checker->writeConfig())
        ShowSpellSaveFailure(checker->saveFailure());
}

bool TFSpellCheckConfigDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == MainDictionaries->viewport() && e->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint at = mouse->position().toPoint();
            // itemAt gives null below the last row, which MainDictionariesClicked accepts. The
            // event is then passed on, so the list still handles its own click on the box.
            MainDictionariesClicked(MainDictionaries->itemAt(at), at);
        }
        return QDialog::eventFilter(watched, e);
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        // Esc goes through the close button, so it ends the dialog in the same way as a click
        // there.
        OK_->Click();
        if (isVisible())
            done(mrCancel); // "Schliessen" hidden or disabled: Esc still closes
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace widgets
