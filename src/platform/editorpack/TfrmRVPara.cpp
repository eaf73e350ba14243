/*
 * Builds a two-page paragraph dialog and carries a TRVParaDialogValues record into its controls
 * and back out. SetValues fills the controls and puts those whose bit is clear into a mixed state;
 * Values walks the same controls and sets a bit only where a value is present. Changes to the
 * indent, spacing and alignment controls run updateSample, which formats the middle paragraph of a
 * small sample text. Tab stops live in m_tabs, sorted by position, and the list widget is rebuilt
 * from there after each edit. The edits are also logged in m_deleted, m_deleteAll and
 * m_tabsEdited, which SetValues resets and Values reports.
 */
#include "platform/editorpack/TfrmRVPara.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TRvSpinEdit.h"
#include "platform/text/Cp1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// The percentages behind the first three entries of cmbLineSpacing, in the same order. Index 3 of
// the combo is "multiple" and has no number here, so a new entry also means changing the literal 3
// in the constructor, SetValues and Values.
constexpr int LineSpacingEntries[] = {100, 150, 200};

// The range of 0 to 1000 is only a start: seLineSpacingValue gets its own, and SetIndentLimits
// moves the minimum of the left and right indents.
TRvSpinEdit *spin(const char *name, QWidget *parent, int decimals = 0)
{
    auto *edit = new TRvSpinEdit(parent, decimals);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(0, 1000);
    return edit;
}

// The third state stands for a mixed selection. Since the box is tristate, the user can also click
// back to it and so leave the property out of the result.
QCheckBox *check(int message, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(RvaQText(message), parent);
    box->setObjectName(QLatin1String(name));
    box->setTristate(true);
    return box;
}

// An empty leader is shown as the word for "none", which is also the first item of cmbTabLeader.
QString leaderText(const std::string &leader)
{
    return leader.empty() ? RvaQText(rvam::TabLeaderNone) : Cp1252::toQString(leader);
}

} // namespace

// Each button's id in the group is its index in items, which is what ItemIndex and SetItemIndex
// rely on. The buttons fill two columns row by row, so item 3 lands in row 1, column 1.
TRvRadioGroup::TRvRadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_group->addButton(button, i);
        layout->addWidget(button, i / 2, i % 2);
    }
}

// QButtonGroup reports -1 when no button is checked, which serves here as the mixed state.
int TRvRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

// An index without a button, such as -1, clears the selection.
void TRvRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // no item: the group must let go of its checked button for a moment
    m_group->setExclusive(false);
    // In an exclusive group the checked button can't be unchecked by itself, so without the switch
    // around this loop the old choice would stay.
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

// Null for an index outside the items.
QRadioButton *TRvRadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

// The members have no initialisers, so each control must exist before anything reads it. For that
// reason the sample's signals are connected only near the end, and updateSample runs last.
TfrmRVPara::TfrmRVPara(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRVPara"));
    setWindowTitle(RvaQText(rvam::ParaTitle));

    pcPara = new QTabWidget(this);
    pcPara->setObjectName(QStringLiteral("pcPara"));
    auto *tsIndents = new QWidget(pcPara);
    pcPara->addTab(tsIndents, RvaQText(rvam::ParaIndentsPage));

    gbAlignment = new TRvRadioGroup(RvaQText(rvam::ParaAlignment),
                                    {RvaQText(rvam::AlignLeft),
                                     RvaQText(rvam::AlignRight),
                                     RvaQText(rvam::AlignCenter),
                                     RvaQText(rvam::AlignJustify)},
                                    tsIndents);
    gbAlignment->setObjectName(QStringLiteral("gbAlignment"));

    auto *indents = new QGroupBox(RvaQText(rvam::ParaIndents), tsIndents);
    seLeftIndent = spin("seLeftIndent", indents);
    seRightIndent = spin("seRightIndent", indents);
    seFirstLineIndent = spin("seFirstLineIndent", indents);
    rbPositive = new QRadioButton(RvaQText(rvam::FirstIndent), indents);
    rbPositive->setObjectName(QStringLiteral("rbPositive"));
    rbNegative = new QRadioButton(RvaQText(rvam::Hanging), indents);
    rbNegative->setObjectName(QStringLiteral("rbNegative"));
    // The edit for the first line holds only the size of the indent; this pair holds its sign.
    // They share a parent and so exclude each other.
    rbPositive->setChecked(true);
    auto *indentGrid = new QGridLayout(indents);
    indentGrid->addWidget(buddyLabel(rvam::LeftIndent, seLeftIndent, indents), 0, 0);
    indentGrid->addWidget(seLeftIndent, 0, 1);
    indentGrid->addWidget(buddyLabel(rvam::RightIndent, seRightIndent, indents), 1, 0);
    indentGrid->addWidget(seRightIndent, 1, 1);
    indentGrid->addWidget(buddyLabel(rvam::FirstLine, seFirstLineIndent, indents), 0, 2);
    indentGrid->addWidget(seFirstLineIndent, 0, 3);
    indentGrid->addWidget(rbPositive, 1, 2);
    indentGrid->addWidget(rbNegative, 1, 3);

    auto *spacing = new QGroupBox(RvaQText(rvam::Spacing), tsIndents);
    seSpaceBefore = spin("seSpaceBefore", spacing);
    seSpaceAfter = spin("seSpaceAfter", spacing);
    cmbLineSpacing = new QComboBox(spacing);
    cmbLineSpacing->setObjectName(QStringLiteral("cmbLineSpacing"));
    cmbLineSpacing->addItems({RvaQText(rvam::LineSpacingSingle),
                              RvaQText(rvam::LineSpacingOneHalf),
                              RvaQText(rvam::LineSpacingDouble),
                              RvaQText(rvam::LineSpacingMultiple)});
    seLineSpacingValue = spin("seLineSpacingValue", spacing, 2);
    // A factor, not a percentage: 0.5 to 10 stands for 50 to 1000 percent in the LineSpacing
    // field.
    seLineSpacingValue->setRange(0.5, 10);
    seLineSpacingValue->setSingleStep(0.25);
    seLineSpacingValue->SetValue(1);
    auto *spacingGrid = new QGridLayout(spacing);
    spacingGrid->addWidget(buddyLabel(rvam::SpaceBefore, seSpaceBefore, spacing), 0, 0);
    spacingGrid->addWidget(seSpaceBefore, 0, 1);
    spacingGrid->addWidget(buddyLabel(rvam::SpaceAfter, seSpaceAfter, spacing), 1, 0);
    spacingGrid->addWidget(seSpaceAfter, 1, 1);
    spacingGrid->addWidget(buddyLabel(rvam::LineSpacing, cmbLineSpacing, spacing), 0, 2);
    spacingGrid->addWidget(cmbLineSpacing, 0, 3);
    spacingGrid->addWidget(buddyLabel(rvam::LineSpacingValue, seLineSpacingValue, spacing), 1, 2);
    spacingGrid->addWidget(seLineSpacingValue, 1, 3);

    cbKeepLinesTogether = check(rvam::KeepLinesTogether, "cbKeepLinesTogether", tsIndents);
    cbKeepWithNext = check(rvam::KeepWithNext, "cbKeepWithNext", tsIndents);

    rvSample = new QTextEdit(tsIndents);
    rvSample->setObjectName(QStringLiteral("rvSample"));
    rvSample->setReadOnly(true);
    // Keeps the read-only sample out of the tab order.
    rvSample->setFocusPolicy(Qt::NoFocus);
    rvSample->setAccessibleName(RvaQText(rvam::Sample));
    rvSample->setFixedHeight(fontMetrics().height() * 7);
    {
        QTextCursor cursor(rvSample->document());
        QTextCharFormat grey;
        // between text and background, so it reads as filler on light and dark schemes
        const QColor text = palette().color(QPalette::Text);
        // The average per channel: black text (0) on a white base (255) gives 127.
        const QColor base = palette().color(QPalette::Base);
        grey.setForeground(QColor((text.red() + base.red()) / 2,
                                  (text.green() + base.green()) / 2,
                                  (text.blue() + base.blue()) / 2));
        const QString filler = QStringLiteral("Vorheriger Absatz Vorheriger Absatz Vorheriger "
                                              "Absatz Vorheriger Absatz");
        cursor.insertText(filler, grey);
        // The two insertBlock calls leave three blocks, numbered 0 to 2. updateSample addresses
        // the middle one by its number, so text added before it would shift the target.
        cursor.insertBlock();
        // The plain format is passed explicitly so that this paragraph doesn't carry on the grey
        // of the filler.
        cursor.insertText(QStringLiteral("Beispieltext Beispieltext Beispieltext "
                                         "Beispieltext Beispieltext Beispieltext Beispieltext"),
                          QTextCharFormat());
        cursor.insertBlock();
        cursor.insertText(filler, grey);
    }

    auto *indentPage = new QGridLayout(tsIndents);
    indentPage->addWidget(gbAlignment, 0, 0);
    indentPage->addWidget(indents, 1, 0);
    indentPage->addWidget(spacing, 2, 0);
    indentPage->addWidget(cbKeepLinesTogether, 3, 0);
    indentPage->addWidget(cbKeepWithNext, 4, 0);
    indentPage->addWidget(rvSample, 5, 0);

    tsTabs = new QWidget(pcPara);
    tsTabs->setObjectName(QStringLiteral("tsTabs"));
    pcPara->addTab(tsTabs, RvaQText(rvam::TabsPage));
    lvTabs = new QTreeWidget(tsTabs);
    lvTabs->setObjectName(QStringLiteral("lvTabs"));
    lvTabs->setRootIsDecorated(false);
    // The column titles reuse the texts of the edit labels, so the accelerator mark and the colon
    // have to go: "&Name:" would become "Name".
    const auto header = [](int message) {
        return RvaQText(message).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
    };
    lvTabs->setHeaderLabels(
        {header(rvam::TabPosition), header(rvam::TabAlignment), header(rvam::TabLeader)});
    lvTabs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvTabs->setAccessibleName(RvaQText(rvam::TabsPage));
    seTabPos = spin("seTabPos", tsTabs);
    cmbTabAlign = new QComboBox(tsTabs);
    cmbTabAlign->setObjectName(QStringLiteral("cmbTabAlign"));
    cmbTabAlign->addItems({RvaQText(rvam::TabAlignLeft),
                           RvaQText(rvam::TabAlignRight),
                           RvaQText(rvam::TabAlignCenter)});
    cmbTabLeader = new QComboBox(tsTabs);
    cmbTabLeader->setObjectName(QStringLiteral("cmbTabLeader"));
    cmbTabLeader->setEditable(true);
    cmbTabLeader->addItems({RvaQText(rvam::TabLeaderNone),
                            QStringLiteral("."),
                            QStringLiteral("-"),
                            QStringLiteral("_")});
    btnTabSet = new QPushButton(RvaQText(rvam::TabSet), tsTabs);
    btnTabSet->setObjectName(QStringLiteral("btnTabSet"));
    btnTabDelete = new QPushButton(RvaQText(rvam::TabDelete), tsTabs);
    btnTabDelete->setObjectName(QStringLiteral("btnTabDelete"));
    btnTabDeleteAll = new QPushButton(RvaQText(rvam::TabDeleteAll), tsTabs);
    btnTabDeleteAll->setObjectName(QStringLiteral("btnTabDeleteAll"));
    auto *tabGrid = new QGridLayout(tsTabs);
    // The list spans rows 0 to 6, next to the edits and buttons that use rows 0 to 5.
    tabGrid->addWidget(lvTabs, 0, 0, 7, 1);
    tabGrid->addWidget(buddyLabel(rvam::TabPosition, seTabPos, tsTabs), 0, 1);
    tabGrid->addWidget(seTabPos, 0, 2);
    tabGrid->addWidget(buddyLabel(rvam::TabAlignment, cmbTabAlign, tsTabs), 1, 1);
    tabGrid->addWidget(cmbTabAlign, 1, 2);
    tabGrid->addWidget(buddyLabel(rvam::TabLeader, cmbTabLeader, tsTabs), 2, 1);
    tabGrid->addWidget(cmbTabLeader, 2, 2);
    tabGrid->addWidget(btnTabSet, 3, 1, 1, 2);
    tabGrid->addWidget(btnTabDelete, 4, 1, 1, 2);
    tabGrid->addWidget(btnTabDeleteAll, 5, 1, 1, 2);

    connect(btnTabSet, &QPushButton::clicked, this, [this] {
        const QString leader
            = cmbTabLeader->currentIndex() == 0 ? QString() : cmbTabLeader->currentText();
        SetTab({seTabPos->intValue(), cmbTabAlign->currentIndex(), Cp1252::fromQString(leader)});
    });
    // Without a current row the click does nothing. The position is read from the item before
    // DeleteTab runs, because rebuilding the list destroys the item.
    connect(btnTabDelete, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = lvTabs->currentItem())
            DeleteTab(item->data(0, Qt::UserRole).toInt());
    });
    connect(btnTabDeleteAll, &QPushButton::clicked, this, &TfrmRVPara::DeleteAllTabs);
    // Selecting a row copies its stop into the edits, where it can be changed and set again. The
    // item is null when the list loses its current row, as it can when showTabs clears it.
    connect(lvTabs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // The stop is looked up by the position stored in the item, so the displayed texts never
        // have to be parsed back.
        const auto at = std::find_if(m_tabs.begin(), m_tabs.end(), [item](const auto &tab) {
            return tab.Position == item->data(0, Qt::UserRole).toInt();
        });
        if (at == m_tabs.end())
            return;
        seTabPos->SetValue(at->Position);
        cmbTabAlign->setCurrentIndex(at->Align);
        cmbTabLeader->setCurrentText(leaderText(at->Leader));
    });

    auto *buttons = okCancel(this);

    auto *main = new QVBoxLayout(this);
    main->addWidget(pcPara);
    main->addWidget(buttons);
    // Ties the dialog to the size its layout asks for; the user can't resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    for (TRvSpinEdit *edit : {seFirstLineIndent,
                              seLeftIndent,
                              seRightIndent,
                              seSpaceBefore,
                              seSpaceAfter,
                              seLineSpacingValue})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &TfrmRVPara::updateSample);
    // One of the two buttons is enough, since a switch in either direction toggles rbNegative.
    connect(rbNegative, &QRadioButton::toggled, this, &TfrmRVPara::updateSample);
    connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, &TfrmRVPara::updateSample);
    // the value belongs to "multiple" only
    connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, [this](int entry) {
        seLineSpacingValue->setEnabled(entry == 3);
    });
    // The signal above comes only with a change, so the starting state is set by hand: the combo
    // begins at entry 0 and the value is disabled.
    seLineSpacingValue->setEnabled(cmbLineSpacing->currentIndex() == 3);
    // The count has to match the four items given to gbAlignment, as item returns null beyond
    // them.
    for (int i = 0; i < 4; ++i)
        connect(gbAlignment->item(i), &QRadioButton::toggled, this, &TfrmRVPara::updateSample);
    updateSample();
}

// Starts a new round of editing: the controls are overwritten and the record of tab changes is
// dropped. Setting the controls may already refresh the sample several times on the way; the call
// at the end makes sure it matches the final state.
void TfrmRVPara::SetValues(const TRVParaDialogValues &v)
{
    const unsigned valid = v.ValidProperties;
    gbAlignment->SetItemIndex((valid & rvppAlignment) ? v.Alignment : -1);
    // The signed indent is split into size and direction: -20 selects rbNegative and shows 20,
    // while 0 counts as positive. In the mixed case the direction keeps its previous choice, which
    // does no harm because Values skips the whole property.
    if (valid & rvppFirstIndent) {
        (v.FirstIndent < 0 ? rbNegative : rbPositive)->setChecked(true);
        seFirstLineIndent->SetValue(std::abs(v.FirstIndent));
    } else {
        seFirstLineIndent->setIndeterminate(true);
    }
    // Handles the edits that hold one plain number and need no sign or list lookup.
    const auto fill = [valid](TRvSpinEdit *edit, unsigned bit, int value) {
        if (valid & bit)
            edit->SetValue(value);
        else
            edit->setIndeterminate(true);
    };
    fill(seLeftIndent, rvppLeftIndent, v.LeftIndent);
    fill(seRightIndent, rvppRightIndent, v.RightIndent);
    fill(seSpaceBefore, rvppSpaceBefore, v.SpaceBefore);
    fill(seSpaceAfter, rvppSpaceAfter, v.SpaceAfter);
    if (valid & rvppLineSpacing) {
        // 150 is found at index 1 and selects that entry. 130 is not in the table, so it becomes
        // "multiple" with a value of 1.3.
        const auto *entry = std::find(
            std::begin(LineSpacingEntries), std::end(LineSpacingEntries), v.LineSpacing);
        if (entry != std::end(LineSpacingEntries)) {
            cmbLineSpacing->setCurrentIndex(
                static_cast<int>(entry - std::begin(LineSpacingEntries)));
        } else {
            cmbLineSpacing->setCurrentIndex(3);
            seLineSpacingValue->SetValue(v.LineSpacing / 100.0);
        }
    } else {
        // A mixed spacing has to use "multiple", because Values returns a number for each of the
        // first three entries. Only here can the empty edit say that nothing is set.
        cmbLineSpacing->setCurrentIndex(3);
        seLineSpacingValue->setIndeterminate(true);
    }
    const auto tick = [valid](QCheckBox *box, unsigned bit, bool value) {
        box->setCheckState(!(valid & bit) ? Qt::PartiallyChecked
                           : value        ? Qt::Checked
                                          : Qt::Unchecked);
    };
    tick(cbKeepLinesTogether, rvppKeepLinesTogether, v.KeepLinesTogether);
    tick(cbKeepWithNext, rvppKeepWithNext, v.KeepWithNext);

    // With mixed tabs the list starts empty. Sorting matters beyond the display: SetTab finds its
    // insertion point by binary search and needs m_tabs in order.
    m_tabs = (valid & rvppTabs) ? v.Tabs : std::vector<TRVTabStop>{};
    std::sort(m_tabs.begin(), m_tabs.end(), [](const auto &a, const auto &b) {
        return a.Position < b.Position;
    });
    // From here on only SetTab, DeleteTab and DeleteAllTabs mark the tabs as edited, so merely
    // opening the dialog reports no tab change.
    m_deleted.clear();
    m_tabsEdited = false;
    m_deleteAll = false;
    SetTabsEnabled((valid & rvppTabs) != 0);
    showTabs();
    updateSample();
}

// Starts from a record with no bits set and adds a bit for each control that holds a value. Fields
// without their bit keep their defaults and must not be applied. updateSample calls this too, so
// it has to stay free of side effects.
TRVParaDialogValues TfrmRVPara::Values() const
{
    TRVParaDialogValues v;
    if (gbAlignment->ItemIndex() >= 0) {
        v.ValidProperties |= rvppAlignment;
        v.Alignment = gbAlignment->ItemIndex();
    }
    if (!seFirstLineIndent->isIndeterminate()) {
        v.ValidProperties |= rvppFirstIndent;
        // The reverse of the split in SetValues: 20 with rbNegative checked comes back as -20.
        v.FirstIndent = rbNegative->isChecked() ? -seFirstLineIndent->intValue()
                                                : seFirstLineIndent->intValue();
    }
    const auto read = [&v](const TRvSpinEdit *edit, unsigned bit, int &value) {
        if (edit->isIndeterminate())
            return;
        v.ValidProperties |= bit;
        value = edit->intValue();
    };
    read(seLeftIndent, rvppLeftIndent, v.LeftIndent);
    read(seRightIndent, rvppRightIndent, v.RightIndent);
    read(seSpaceBefore, rvppSpaceBefore, v.SpaceBefore);
    read(seSpaceAfter, rvppSpaceAfter, v.SpaceAfter);
    // An entry from 0 to 2 gives its table value whatever the disabled edit holds; entry 3 counts
    // only if the edit has a value.
    const int entry = cmbLineSpacing->currentIndex();
    if (entry >= 0 && entry < 3) {
        v.ValidProperties |= rvppLineSpacing;
        v.LineSpacing = LineSpacingEntries[entry];
    } else if (entry == 3 && !seLineSpacingValue->isIndeterminate()) {
        v.ValidProperties |= rvppLineSpacing;
        // Rounding is needed because the product can fall just short: 1.15 * 100 is
        // 114.99999999999999 in a double, and a plain cast would give 114.
        v.LineSpacing = static_cast<int>(std::lround(seLineSpacingValue->value() * 100));
    }
    const auto readCheck = [&v](const QCheckBox *box, unsigned bit, bool &value) {
        if (box->checkState() == Qt::PartiallyChecked)
            return;
        v.ValidProperties |= bit;
        value = box->checkState() == Qt::Checked;
    };
    readCheck(cbKeepLinesTogether, rvppKeepLinesTogether, v.KeepLinesTogether);
    readCheck(cbKeepWithNext, rvppKeepWithNext, v.KeepWithNext);
    // Tabs differ from the other properties: the bit comes back only after an edit, even if
    // SetValues received it set. DeletedTabs stays empty when all old stops go, since
    // DeleteAllTabs already covers them, and Tabs then holds just the stops set afterwards.
    if (m_tabsEdited) {
        v.ValidProperties |= rvppTabs;
        v.TabsEdited = true;
        v.Tabs = m_tabs;
        v.DeleteAllTabs = m_deleteAll;
        if (!m_deleteAll)
            v.DeletedTabs = m_deleted;
    }
    return v;
}

// The edits start with a minimum of 0, and a spin box keeps its value inside its range. Negative
// indents therefore need this call before SetValues.
void TfrmRVPara::SetIndentLimits(int leftMinimum, int rightMinimum)
{
    seLeftIndent->setMinimum(leftMinimum);
    seRightIndent->setMinimum(rightMinimum);
}

// Changes a copy of the root frame's format, so its other properties survive. These margins are
// used at full size, unlike the halved ones in updateSample, and the paragraph's own margins add
// to them.
void TfrmRVPara::SetSampleMargins(int left, int right)
{
    QTextFrame *root = rvSample->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(left);
    format.setRightMargin(right);
    root->setFrameFormat(format);
}

// Disables both the page's contents and its tab in the tab bar, so the page can't be opened
// either.
void TfrmRVPara::SetTabsEnabled(bool enabled)
{
    tsTabs->setEnabled(enabled);
    pcPara->setTabEnabled(pcPara->indexOf(tsTabs), enabled);
}

// A position holds one stop. An existing one is replaced in place; a new one goes where the order
// is kept, so 20 is inserted between 10 and 30.
void TfrmRVPara::SetTab(const TRVTabStop &tab)
{
    const auto at = std::find_if(m_tabs.begin(), m_tabs.end(), [&tab](const auto &old) {
        return old.Position == tab.Position;
    });
    if (at != m_tabs.end())
        *at = tab;
    else
        m_tabs.insert(
            std::upper_bound(m_tabs.begin(),
                             m_tabs.end(),
                             tab,
                             [](const auto &a, const auto &b) { return a.Position < b.Position; }),
            tab);
    // a stop set again is no longer to be deleted
    std::erase(m_deleted, tab.Position);
    // Set even if the new stop equals the old one, so Values reports the tabs from now on.
    m_tabsEdited = true;
    showTabs();
}

// An unknown position changes nothing and doesn't count as an edit. Otherwise all stops at that
// position go, should SetValues have brought in more than one.
void TfrmRVPara::DeleteTab(int position)
{
    const auto removed
        = std::erase_if(m_tabs, [position](const auto &tab) { return tab.Position == position; });
    if (removed == 0)
        return;
    // Lists a position once at most. A stop that was added in this dialog and then deleted is
    // listed as well.
    if (std::find(m_deleted.begin(), m_deleted.end(), position) == m_deleted.end())
        m_deleted.push_back(position);
    m_tabsEdited = true;
    showTabs();
}

// Single deletions are forgotten because the flag includes them. The flag stays set until the next
// SetValues, also when new stops are added, so the caller clears the old stops and then applies
// Tabs.
void TfrmRVPara::DeleteAllTabs()
{
    m_tabs.clear();
    m_deleted.clear();
    m_deleteAll = true;
    m_tabsEdited = true;
    showTabs();
}

// Rebuilds the whole list from m_tabs, so the current row is lost while the edits beside it keep
// their contents.
void TfrmRVPara::showTabs()
{
    lvTabs->clear();
    for (const TRVTabStop &tab : m_tabs) {
        auto *item = new QTreeWidgetItem(lvTabs,
                                         {QString::number(tab.Position),
                                          cmbTabAlign->itemText(tab.Align),
                                          leaderText(tab.Leader)});
        // The position as a number is the key by which the selection and delete handlers find the
        // stop again.
        item->setData(0, Qt::UserRole, tab.Position);
    }
    // Delete depends on there being stops, not on a selected row; its handler deals with a missing
    // row.
    btnTabDelete->setEnabled(!m_tabs.empty());
    btnTabDeleteAll->setEnabled(!m_tabs.empty());
}

// Copies the state of the controls to the middle paragraph of the sample. Mixed values fall back
// to something neutral: left alignment, zero distances and single spacing.
void TfrmRVPara::updateSample()
{
    QTextCursor cursor(rvSample->document()->findBlockByNumber(1));
    QTextBlockFormat format = cursor.blockFormat();
    static const Qt::Alignment Alignments[]
        = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    // The table above follows the order of the radio buttons; -1 for a mixed alignment must not
    // reach it as an index.
    const int alignment = gbAlignment->ItemIndex();
    format.setAlignment(alignment >= 0 ? Alignments[alignment] : Qt::AlignLeft);
    // the sample shows half size, so the dialog's values fit the small box
    const auto half
        = [](const TRvSpinEdit *edit) { return edit->isIndeterminate() ? 0.0 : edit->value() / 2; };
    // Indents below zero, which SetIndentLimits can permit, are shown as 0: -10 would be halved to
    // -5 and then raised to 0. The first line indent keeps its sign, so a hanging indent remains
    // visible.
    format.setLeftMargin(std::max(0.0, half(seLeftIndent)));
    format.setRightMargin(std::max(0.0, half(seRightIndent)));
    format.setTextIndent(rbNegative->isChecked() ? -half(seFirstLineIndent)
                                                 : half(seFirstLineIndent));
    format.setTopMargin(half(seSpaceBefore));
    format.setBottomMargin(half(seSpaceAfter));
    // Goes through Values to reuse its step from combo entry or factor to percent. "Multiple" with
    // 1.3 gives 130, the unit ProportionalHeight expects, and a mixed spacing gives 100.
    const TRVParaDialogValues spacing = Values();
    format.setLineHeight(spacing.ValidProperties & rvppLineSpacing ? spacing.LineSpacing : 100,
                         QTextBlockFormat::ProportionalHeight);
    // The cursor has no selection, so only its own block changes and the grey paragraphs keep
    // their format.
    cursor.setBlockFormat(format);
}

} // namespace platform
