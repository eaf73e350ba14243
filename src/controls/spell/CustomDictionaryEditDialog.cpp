/*
 * Edits one custom dictionary on three tabs: accepted words, auto-correct pairs and excluded
 * words. Each tab is filled from the dictionary when first shown; after that, every addition or
 * removal goes to the dictionary and, if it succeeds, to the list widget. The text in the edits
 * drives the rest: WordEditChange and ReplaceEditChange look it up, select its row and set the Add
 * and Delete buttons. The two word tabs share their code through WordPage, while m_copying keeps
 * edits and pair list from answering each other's changes. The checker must be connected before
 * the dictionary is set.
 */
#include "controls/spell/CustomDictionaryEditDialog.h"

#include "controls/spell/SpellDialogs.h"
#include "platform/files/PathNames.h"
#include "platform/spell/CustomDictionary.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/BusyCursor.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace widgets {

namespace {

using platform::Cp1252;
using platform::spell::SpellCommand;

QLabel *makeLabel(QWidget *parent, const char *name, bool wrap = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    return label;
}

// The cue becomes the placeholder, shown while the edit is empty; it is not part of the text that
// text1252 returns.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &cue)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(cue);
    return edit;
}

// The dictionary works with Windows-1252 strings and the widgets with QString, so the text of an
// edit passes through here before each lookup or change.
std::string text1252(const QLineEdit *edit)
{
    return Cp1252::fromQString(edit->text());
}

// Hourglass for the length of a scope.
class BusyScope final
{
public:
    BusyScope() { BusyCursorOn(); }
    ~BusyScope() { BusyCursorOff(); }
    // A copy would switch the cursor off a second time for a single switching on, so copying is
    // ruled out.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

} // namespace

TFCustomDictionaryEditDialog::TFCustomDictionaryEditDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FCustomDictionaryEditDialog"));
    setWindowTitle(QStringLiteral("Custom Dictionary"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    // Every tab caption shows whole; the form grows for them rather than scrolling them.
    PageControl->setUsesScrollButtons(false);
    PageControl->setAccessibleName(QStringLiteral("Wortlisten"));
    layout->addWidget(PageControl, 1);

    // A word tab: explanation, the edit with its label and Add, the list with Delete.
    auto wordSheet = [this](const char *sheet,
                            const char *explanation,
                            const char *label,
                            const char *edit,
                            const QString &cue,
                            const char *list,
                            const char *add,
                            const char *remove,
                            QLabel *&explanationOut,
                            QLabel *&labelOut,
                            QLineEdit *&editOut,
                            QListWidget *&listOut,
                            TFlatButton *&addOut,
                            TFlatButton *&removeOut) {
        // The widgets are handed back through references to the dialog's member pointers, so these
        // are set once the lambda returns. The WordPage records further down copy them and must
        // therefore be filled later.
        auto *page = new QWidget(PageControl);
        page->setObjectName(QString::fromLatin1(sheet));
        auto *grid = new QGridLayout(page);
        explanationOut = makeLabel(page, explanation, true);
        grid->addWidget(explanationOut, 0, 0, 1, 2);
        labelOut = makeLabel(page, label);
        grid->addWidget(labelOut, 1, 0, 1, 2);
        editOut = makeEdit(page, edit, cue);
        labelOut->setBuddy(editOut);
        grid->addWidget(editOut, 2, 0);
        addOut = MakeSpellButton(page, add, "xxAdd", 80);
        grid->addWidget(addOut, 2, 1);
        listOut = new QListWidget(page);
        listOut->setObjectName(QString::fromLatin1(list));
        // The list sorts itself, so a row number can change with each insertion; DeleteWord asks
        // for it just before use.
        listOut->setSortingEnabled(true);
        grid->addWidget(listOut, 3, 0);
        removeOut = MakeSpellButton(page, remove, "xxDelete", 80);
        grid->addWidget(removeOut, 3, 1, Qt::AlignTop);
        grid->setRowStretch(3, 1);
        return page;
    };
    AddedWordsSheet = wordSheet("AddedWordsSheet",
                                "AddedWordsLabel",
                                "IgnoreEditLabel",
                                "IgnoreEdit",
                                QStringLiteral("Dieses Wort ignorieren"),
                                "IgnoreList",
                                "AddIgnoreButton",
                                "DeleteIgnoreButton",
                                AddedWordsLabel,
                                IgnoreEditLabel,
                                IgnoreEdit,
                                IgnoreList,
                                AddIgnoreButton,
                                DeleteIgnoreButton);
    PageControl->addTab(AddedWordsSheet, QString());

    // This tab is built by hand because a pair needs two edits side by side, which the word tab's
    // layout does not offer.
    AutoCorrectWordsSheet = new QWidget(PageControl);
    AutoCorrectWordsSheet->setObjectName(QStringLiteral("AutoCorrectWordsSheet"));
    {
        auto *grid = new QGridLayout(AutoCorrectWordsSheet);
        AutoCorrectLabel = makeLabel(AutoCorrectWordsSheet, "AutoCorrectLabel", true);
        grid->addWidget(AutoCorrectLabel, 0, 0, 1, 3);
        ReplaceEditLabel = makeLabel(AutoCorrectWordsSheet, "ReplaceEditLabel");
        grid->addWidget(ReplaceEditLabel, 1, 0);
        WithEditLabel = makeLabel(AutoCorrectWordsSheet, "WithEditLabel");
        grid->addWidget(WithEditLabel, 1, 1);
        ReplaceEdit = makeEdit(AutoCorrectWordsSheet, "ReplaceEdit", QString());
        ReplaceEditLabel->setBuddy(ReplaceEdit);
        grid->addWidget(ReplaceEdit, 2, 0);
        WithEdit = makeEdit(AutoCorrectWordsSheet, "WithEdit", QString());
        WithEditLabel->setBuddy(WithEdit);
        grid->addWidget(WithEdit, 2, 1);
        AddAutoCorrectButton
            = MakeSpellButton(AutoCorrectWordsSheet, "AddAutoCorrectButton", "xxAdd", 80);
        grid->addWidget(AddAutoCorrectButton, 2, 2);
        AutoCorrectList = new QTreeWidget(AutoCorrectWordsSheet);
        AutoCorrectList->setObjectName(QStringLiteral("AutoCorrectList"));
        AutoCorrectList->setColumnCount(2);
        AutoCorrectList->setHeaderHidden(true);
        AutoCorrectList->setRootIsDecorated(false);
        AutoCorrectList->setSelectionBehavior(QAbstractItemView::SelectRows);
        // With sorting on, a row moves to its place as soon as its source text is set. The code
        // therefore holds on to row pointers and looks up an index only when it needs one.
        AutoCorrectList->setSortingEnabled(true);
        AutoCorrectList->sortByColumn(0, Qt::AscendingOrder);
        grid->addWidget(AutoCorrectList, 3, 0, 1, 2);
        DeleteAutoCorrectButton
            = MakeSpellButton(AutoCorrectWordsSheet, "DeleteAutoCorrectButton", "xxDelete", 80);
        grid->addWidget(DeleteAutoCorrectButton, 3, 2, Qt::AlignTop);
        grid->setRowStretch(3, 1);
    }
    PageControl->addTab(AutoCorrectWordsSheet, QString());

    ExcludedWordsSheet = wordSheet("ExcludedWordsSheet",
                                   "ExcludedWordsLabel",
                                   "ExcludeEditLabel",
                                   "ExcludeEdit",
                                   QString(),
                                   "ExcludeList",
                                   "AddExcludeButton",
                                   "DeleteExcludeButton",
                                   ExcludedWordsLabel,
                                   ExcludeEditLabel,
                                   ExcludeEdit,
                                   ExcludeList,
                                   AddExcludeButton,
                                   DeleteExcludeButton);
    PageControl->addTab(ExcludedWordsSheet, QString());

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    OK_ = MakeSpellButton(this, "OK_", "Schliessen", 75);
    OK_->setModalResult(mrOk);
    bottom->addWidget(OK_);
    layout->addLayout(bottom);

    // Puts off ReplaceEditChange by 5 ms after the pair list has lost its selection. Being
    // single-shot, it runs once, and a further start() while it is pending begins the wait anew.
    Timer.setInterval(5);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, [this] { ReplaceEditChange(); });

    // The last value is WordPage's excluded flag: it decides whether the shared methods use the
    // dictionary's accepted or excluded words.
    m_added = {IgnoreEdit, IgnoreList, AddIgnoreButton, DeleteIgnoreButton, false};
    m_excludedPage = {ExcludeEdit, ExcludeList, AddExcludeButton, DeleteExcludeButton, true};
    // The lambdas keep the address of the page, which is valid as long as the dialog because both
    // pages are its members.
    for (WordPage *page : {&m_added, &m_excludedPage}) {
        page->add->setEnabled(false);
        page->remove->setEnabled(false);
        connect(page->edit, &QLineEdit::textChanged, this, [this, page] { WordEditChange(*page); });
        // A click just fills the edit; the textChanged that follows runs WordEditChange, which
        // marks the row and enables Delete.
        connect(page->list, &QListWidget::itemClicked, this, [page](QListWidgetItem *item) {
            page->edit->setText(item->text());
        });
        page->add->OnClick = [this, page](TFlatButton *) { AddWord(*page); };
        page->remove->OnClick = [this, page](TFlatButton *) { DeleteWord(*page); };
    }
    AddAutoCorrectButton->setEnabled(false);
    DeleteAutoCorrectButton->setEnabled(false);
    connect(ReplaceEdit, &QLineEdit::textChanged, this, [this] { ReplaceEditChange(); });
    connect(WithEdit, &QLineEdit::textChanged, this, [this] { WithEditChange(); });
    connect(AutoCorrectList, &QTreeWidget::itemSelectionChanged, this, [this] {
        AutoCorrectSelectionChanged();
    });
    AddAutoCorrectButton->OnClick = [this](TFlatButton *) { AddAutoCorrect(); };
    DeleteAutoCorrectButton->OnClick = [this](TFlatButton *) { DeleteAutoCorrect(); };
    // Hiding tabs before the dialog is shown can change the current tab. Such changes are skipped
    // here, as showEvent calls PageShown for whichever tab is current by then.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (isVisible())
            PageShown(index);
    });

    InstallKeyPreview(this);
    DialogControl.OnConfigurationAvailableEvent = [this] { DialogControlConfigurationAvailable(); };
    DialogControl.OnCustomDictionaryAvailableEvent
        = [this] { DialogControlCustomDictionaryAvailable(); };
    FinishSpellForm(this, 414, 339, true);
}

TFCustomDictionaryEditDialog::~TFCustomDictionaryEditDialog() = default;

void TFCustomDictionaryEditDialog::reject()
{
    // The same result as Escape gives in eventFilter, so both ways of cancelling look alike to the
    // caller.
    done(mrCancel);
}

void TFCustomDictionaryEditDialog::showEvent(QShowEvent *e)
{
    FitSpellFormOnShow(this);
    QDialog::showEvent(e);
    // The first tab is shown once the dialog is up, so a dialog without a dictionary can close.
    QMetaObject::invokeMethod(
        this, [this] { PageShown(PageControl->currentIndex()); }, Qt::QueuedConnection);
}

// Sets the wording for an ordinary custom dictionary. It has to run before the dictionary is set,
// because the internal dictionary then replaces two of these tab captions, and running this later
// would bring the general ones back.
void TFCustomDictionaryEditDialog::DialogControlConfigurationAvailable()
{
    PageControl->setTabText(PageControl->indexOf(AddedWordsSheet), SpellUiText(48));
    AddedWordsLabel->setText(SpellUiText(49));
    IgnoreEditLabel->setText(SpellUiText(50));
    PageControl->setTabText(PageControl->indexOf(ExcludedWordsSheet), SpellUiText(55));
    ExcludedWordsLabel->setText(SpellUiText(56));
    ExcludeEditLabel->setText(SpellUiText(57));
    PageControl->setTabText(PageControl->indexOf(AutoCorrectWordsSheet), SpellUiText(51));
    AutoCorrectLabel->setText(SpellUiText(52));
    ReplaceEditLabel->setText(SpellUiText(53));
    WithEditLabel->setText(SpellUiText(54));
    for (TFlatButton *add : {AddIgnoreButton, AddAutoCorrectButton, AddExcludeButton})
        SetSpellButtonCaption(add, platform::spell::spellUiString(29));
    for (TFlatButton *remove : {DeleteIgnoreButton, DeleteAutoCorrectButton, DeleteExcludeButton})
        SetSpellButtonCaption(remove, platform::spell::spellUiString(44));
    IgnoreEdit->setAccessibleName(SpellUiText(50));
    IgnoreList->setAccessibleName(SpellUiText(48));
    ExcludeEdit->setAccessibleName(SpellUiText(57));
    ExcludeList->setAccessibleName(SpellUiText(55));
    ReplaceEdit->setAccessibleName(SpellUiText(53));
    WithEdit->setAccessibleName(SpellUiText(54));
    AutoCorrectList->setAccessibleName(SpellUiText(51));
}

// Fits the tabs and the title to the dictionary just set. Nothing happens without one; PageShown
// then closes the dialog.
void TFCustomDictionaryEditDialog::DialogControlCustomDictionaryAvailable()
{
    platform::spell::CustomDictionary *dict = dictionary();
    platform::spell::SpellChecker *spell = DialogControl.checker();
    if (!dict)
        return;
    // The internal dictionary is recognised by its address, so a different object for the same
    // file would count as an ordinary one. Without a checker the answer is false.
    const bool internal = spell && dict == &spell->internalDictionary();
    PageControl->setTabVisible(PageControl->indexOf(AddedWordsSheet),
                               DialogControl.isVisible(SpellCommand::AddedEdit));
    PageControl->setTabVisible(PageControl->indexOf(AutoCorrectWordsSheet),
                               DialogControl.isVisible(SpellCommand::AutoCorrectEdit));
    // This engine always honours excluded words, so only the command decides.
    PageControl->setTabVisible(PageControl->indexOf(ExcludedWordsSheet),
                               !internal && DialogControl.isVisible(SpellCommand::ExcludedEdit));
    if (internal) {
        setWindowTitle(SpellUiText(17));
        PageControl->setTabText(PageControl->indexOf(AddedWordsSheet), SpellUiText(25));
        PageControl->setTabText(PageControl->indexOf(AutoCorrectWordsSheet), SpellUiText(27));
    } else {
        // An ordinary dictionary gives the dialog its file name as title: "D:/Dict/Fach.adu" shows
        // as "Fach.adu".
        setWindowTitle(Cp1252::toQString(platform::ExtractFileName(dict->path())));
    }
}

// Runs for the first tab after the dialog is shown and for each later change of tab. An index of
// -1 yields no page and matches none of the branches.
void TFCustomDictionaryEditDialog::PageShown(int index)
{
    QWidget *page = PageControl->widget(index);
    if (page == AddedWordsSheet) {
        if (!dictionary()) {
            // Ends the dialog if it was opened without a dictionary, which is why showEvent queues
            // this call until the dialog is up.
            done(mrCancel);
            return;
        }
        FillWords(m_added);
        IgnoreEdit->setFocus();
    } else if (page == ExcludedWordsSheet) {
        FillWords(m_excludedPage);
        ExcludeEdit->setFocus();
    } else if (page == AutoCorrectWordsSheet) {
        FillAutoCorrect();
        ReplaceEdit->setFocus();
    }
}

void TFCustomDictionaryEditDialog::FillWords(WordPage &page)
{
    platform::spell::CustomDictionary *dict = dictionary();
    // A page is filled once; afterwards AddWord and DeleteWord keep its list up to date. The flag
    // is set after this test, so a page shown too early can still be filled later.
    if (page.filled || !dict)
        return;
    page.filled = true;
    BusyScope busy;
    const int count = page.excluded ? dict->excludedCount() : dict->acceptedCount();
    for (int i = 0; i < count; ++i)
        page.list->addItem(
            Cp1252::toQString(page.excluded ? dict->excludedItem(i) : dict->acceptedItem(i)));
    // The edit may already hold text, so the buttons and the selected row are worked out anew for
    // the filled list.
    WordEditChange(page);
}

// The pair list's counterpart to FillWords, with its own flag: filled once, then kept up to date
// by the add, change and delete methods.
void TFCustomDictionaryEditDialog::FillAutoCorrect()
{
    platform::spell::CustomDictionary *dict = dictionary();
    if (m_autoCorrectFilled || !dict)
        return;
    m_autoCorrectFilled = true;
    BusyScope busy;
    for (int i = 0; i < dict->autoCorrectCount(); ++i) {
        const auto [source, replacement] = dict->autoCorrectItem(i);
        auto *row = new QTreeWidgetItem(AutoCorrectList);
        row->setText(0, Cp1252::toQString(source));
        row->setText(1, Cp1252::toQString(replacement));
    }
    // Follows the filling because the second column takes what the viewport leaves, and a scroll
    // bar can make that narrower.
    FitAutoCorrectColumns();
    ReplaceEditChange();
}

void TFCustomDictionaryEditDialog::FitAutoCorrectColumns()
{
    // The first column reaches from the source edit to the replacement edit.
    const int first = WithEdit->x() - ReplaceEdit->x();
    // With the edits at x 9 and 160 the first column is 151 wide, and a viewport of 300 leaves 149
    // for the second. Edits not yet laid out may give a difference of 0, in which case half the
    // list's width is used. The second column never gets less than 20.
    AutoCorrectList->setColumnWidth(0, first > 0 ? first : AutoCorrectList->width() / 2);
    AutoCorrectList->setColumnWidth(
        1, std::max(20, AutoCorrectList->viewport()->width() - AutoCorrectList->columnWidth(0)));
}

// Looks the typed word up and brings list and buttons into line with it. It runs on each change of
// the edit, and is called directly after filling and adding, when the dictionary's content matters
// though the text has stayed the same.
void TFCustomDictionaryEditDialog::WordEditChange(WordPage &page)
{
    platform::spell::CustomDictionary *dict = dictionary();
    if (!dict)
        return;
    const std::string word = text1252(page.edit);
    const bool present = page.excluded ? dict->isExcluded(word) : dict->isAccepted(word);
    // The word is on this page already: it cannot be added again, its row becomes the current one
    // and Delete applies to it.
    if (present) {
        page.add->setEnabled(false);
        const auto found = page.list->findItems(page.edit->text(), Qt::MatchExactly);
        if (!found.isEmpty()) {
            page.list->setCurrentItem(found.front());
            page.list->scrollToItem(found.front());
        }
        page.remove->setEnabled(true);
        return;
    }
    page.list->clearSelection();
    // clearSelection() leaves the current item in place, and DeleteWord goes by the current item,
    // so that has to be reset as well.
    page.list->setCurrentItem(nullptr);
    page.remove->setEnabled(false);
    // A word may have one role at a time: accepted, excluded or source of an auto-correct pair. If
    // "Haus" is excluded, typing it on the accepted page leaves both Add and Delete disabled.
    const bool otherRole = page.excluded ? dict->isAccepted(word) : dict->isExcluded(word);
    page.add->setEnabled(!word.empty() && !dict->isAutoCorrectSource(word) && !otherRole);
}

// Reached from the Add button and from Enter in the edit.
void TFCustomDictionaryEditDialog::AddWord(WordPage &page)
{
    platform::spell::CustomDictionary *dict = dictionary();
    // Enter does not pass through the button, so testing its state here applies the rules of
    // WordEditChange to the keyboard too.
    if (!dict || !page.add->isEnabled())
        return;
    const std::string word = text1252(page.edit);
    const bool added = page.excluded ? dict->addExcluded(word) : dict->addAccepted(word);
    if (added) {
        page.list->addItem(page.edit->text());
        // The verdict on this word has changed, so the live check is told to look at it again.
        if (auto *spell = DialogControl.checker())
            spell->live().revalidate(word);
    }
    ShowSpellSaveFailure(dict->failure());
    // The edit's text has not changed, so no signal does this: the word now counts as present,
    // which disables Add, selects the new row and enables Delete.
    WordEditChange(page);
}

// Removes the current row's word from the dictionary first and from the list only if that worked,
// so the two stay the same after a failure.
void TFCustomDictionaryEditDialog::DeleteWord(WordPage &page)
{
    platform::spell::CustomDictionary *dict = dictionary();
    QListWidgetItem *current = page.list->currentItem();
    if (!dict || !current)
        return;
    // Taken from the row rather than the edit, and copied because the row is deleted below while
    // the word is still in use.
    const std::string word = Cp1252::fromQString(current->text());
    const bool removed = page.excluded ? dict->removeExcluded(word) : dict->removeAccepted(word);
    ShowSpellSaveFailure(dict->failure());
    if (!removed)
        return;
    if (auto *spell = DialogControl.checker())
        spell->live().revalidate(word);
    const int row = page.list->row(current);
    // takeItem() hands ownership of the item to the caller, so it has to be deleted here.
    delete page.list->takeItem(row);
    if (page.list->count() == 0) {
        // Clearing the edit runs WordEditChange, which disables both buttons for the empty word.
        page.edit->clear();
        return;
    }
    // Moves on to the word that took the deleted one's place, or to the new last one. Deleting row
    // 4 of five leaves four rows, and min(4, 3) gives row 3; deleting row 1 stays at row 1.
    // Setting the edit then selects that row through WordEditChange.
    QListWidgetItem *next = page.list->item(std::min(row, page.list->count() - 1));
    page.edit->setText(next->text());
}

// Finds the row of a source word by exact comparison with the first column; nullptr if there is
// none.
QTreeWidgetItem *TFCustomDictionaryEditDialog::AutoCorrectRow(const std::string &source) const
{
    const QString text = Cp1252::toQString(source);
    for (int i = 0; i < AutoCorrectList->topLevelItemCount(); ++i)
        if (AutoCorrectList->topLevelItem(i)->text(0) == text)
            return AutoCorrectList->topLevelItem(i);
    return nullptr;
}

// Decides whether the source edit names an existing pair or a possible new one. Besides the edit's
// own changes, the timer, WithEditChange and the methods that add and delete pairs bring control
// here.
void TFCustomDictionaryEditDialog::ReplaceEditChange()
{
    platform::spell::CustomDictionary *dict = dictionary();
    // While m_copying is set the edits are being filled by code and may hold halves of two
    // different pairs, so nothing is decided from them.
    if (!dict || m_copying)
        return;
    const std::string source = text1252(ReplaceEdit);
    if (dict->isAutoCorrectSource(source)) {
        AddAutoCorrectButton->setEnabled(false);
        if (QTreeWidgetItem *row = AutoCorrectRow(source)) {
            // Making the row current raises the selection change that copies the pair into the
            // edits, so typing a known source also brings up its replacement.
            AutoCorrectList->setCurrentItem(row);
            AutoCorrectList->scrollToItem(row);
        }
        DeleteAutoCorrectButton->setEnabled(true);
        return;
    }
    {
        // The selection goes without copying anything back into the edits.
        const bool copying = m_copying;
        m_copying = true;
        AutoCorrectList->clearSelection();
        // Without the flag, losing the selection would start the timer, which leads back to this
        // method. The edits keep their text, so a replacement typed before the source is not lost.
        AutoCorrectList->setCurrentItem(nullptr);
        m_copying = copying;
    }
    DeleteAutoCorrectButton->setEnabled(false);
    // A new pair needs both texts, and its source must not be an accepted or excluded word. This
    // is the rule of one role per word that WordEditChange applies from the other side.
    AddAutoCorrectButton->setEnabled(!source.empty() && !WithEdit->text().isEmpty()
                                     && !dict->isAccepted(source) && !dict->isExcluded(source));
}

// Has two meanings: with a row selected, typing changes that pair's replacement at once; without
// one, it only affects whether a new pair can be added.
void TFCustomDictionaryEditDialog::WithEditChange()
{
    platform::spell::CustomDictionary *dict = dictionary();
    if (!dict || m_copying)
        return;
    const auto selected = AutoCorrectList->selectedItems();
    if (selected.isEmpty()) {
        ReplaceEditChange();
        return;
    }
    QTreeWidgetItem *row = selected.front();
    // The pair is identified by the selected row, as the source is the key under which the
    // dictionary changes it.
    const std::string source = Cp1252::fromQString(row->text(0));
    const std::string with = text1252(WithEdit);
    // A pair that would replace a word by itself, or by nothing, is left as it is.
    if (with.empty() || with == source)
        return;
    // This runs for every change of the text: extending "die" to "diese" stores "dies" and then
    // "diese". The row follows only if the dictionary accepted the change.
    if (dict->changeAutoCorrect(source, with))
        row->setText(1, WithEdit->text());
    ShowSpellSaveFailure(dict->failure());
}

// Copies the selected pair into the two edits, the opposite direction to ReplaceEditChange;
// m_copying keeps the two from calling each other in turn.
void TFCustomDictionaryEditDialog::AutoCorrectSelectionChanged()
{
    if (m_copying)
        return;
    const auto selected = AutoCorrectList->selectedItems();
    if (selected.isEmpty()) {
        // If the source edit still names a pair when the timer fires, ReplaceEditChange selects
        // its row again; otherwise it sets the buttons for a new pair.
        Timer.start();
        return;
    }
    // Without the flag, setting the second edit would be taken for typing and pass the replacement
    // just read back to the dictionary as a change.
    m_copying = true;
    ReplaceEdit->setText(selected.front()->text(0));
    WithEdit->setText(selected.front()->text(1));
    m_copying = false;
    // The edits' handlers were held back during the copying, so the buttons are set here: a
    // selected pair exists already and can be deleted, not added.
    AddAutoCorrectButton->setEnabled(false);
    DeleteAutoCorrectButton->setEnabled(true);
}

void TFCustomDictionaryEditDialog::AddAutoCorrect()
{
    platform::spell::CustomDictionary *dict = dictionary();
    // As in AddWord, the button's state stands for the rules, because Enter in the replacement
    // edit calls this method directly.
    if (!dict || !AddAutoCorrectButton->isEnabled())
        return;
    const std::string source = text1252(ReplaceEdit);
    const std::string with = text1252(WithEdit);
    if (!dict->addAutoCorrect(source, with)) {
        ShowSpellSaveFailure(dict->failure());
        // A refused pair gets no row, and both edits keep their text for another try.
        return;
    }
    auto *row = new QTreeWidgetItem(AutoCorrectList);
    row->setText(0, ReplaceEdit->text());
    row->setText(1, WithEdit->text());
    // Selecting the new row copies its pair into the edits, so typing on in the replacement edit
    // changes this pair.
    AutoCorrectList->setCurrentItem(row);
    AutoCorrectList->setFocus();
    // One more row may bring up a scroll bar, which takes width from the second column.
    FitAutoCorrectColumns();
    ReplaceEditChange();
}

// Removes the selected pair from the dictionary and then from the list; if the dictionary refuses,
// the row stays.
void TFCustomDictionaryEditDialog::DeleteAutoCorrect()
{
    platform::spell::CustomDictionary *dict = dictionary();
    const auto selected = AutoCorrectList->selectedItems();
    if (!dict || selected.isEmpty())
        return;
    QTreeWidgetItem *row = selected.front();
    if (!dict->removeAutoCorrect(Cp1252::fromQString(row->text(0)))) {
        ShowSpellSaveFailure(dict->failure());
        return;
    }
    const int index = AutoCorrectList->indexOfTopLevelItem(row);
    // Taking the row out can move the selection by itself. The flag stops that from copying a
    // neighbouring pair into the edits before the next row is chosen below.
    m_copying = true;
    delete AutoCorrectList->takeTopLevelItem(index);
    m_copying = false;
    const int count = AutoCorrectList->topLevelItemCount();
    if (count == 0) {
        // Both edits are emptied with their handlers held back, then ReplaceEditChange runs once
        // for the final state, in which an empty source cannot be added.
        m_copying = true;
        ReplaceEdit->clear();
        WithEdit->clear();
        m_copying = false;
        ReplaceEditChange();
        return;
    }
    // Chooses the row that moved up, or the last one: with index 3 removed and three rows left,
    // min(3, 2) gives row 2.
    AutoCorrectList->setCurrentItem(AutoCorrectList->topLevelItem(std::min(index, count - 1)));
}

// Gives Enter and Escape their meaning in this dialog. Returning true consumes the key, so Enter
// in an edit does not go on to a default button and close the dialog.
bool TFCustomDictionaryEditDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    // The cast relies on the type test above, as other event types are not QKeyEvent objects.
    const auto *key = static_cast<QKeyEvent *>(e);
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter; both count.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_Escape) {
        done(mrCancel);
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(watched, e);
    if (watched == IgnoreEdit) {
        AddWord(m_added);
        return true;
    }
    if (watched == ExcludeEdit) {
        AddWord(m_excludedPage);
        return true;
    }
    if (watched == ReplaceEdit) {
        // Enter moves from the source to its replacement once a source is entered. With an empty
        // source the focus stays, and the key is consumed all the same.
        if (!ReplaceEdit->text().isEmpty())
            WithEdit->setFocus();
        return true;
    }
    if (watched == WithEdit) {
        // Enter in the second edit completes the pair; AddAutoCorrect does nothing if the Add
        // button is disabled.
        AddAutoCorrect();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace widgets
