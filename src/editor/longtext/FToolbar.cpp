/*
 * Builds a formatting toolbar from buttons bound to shared editor commands, plus font boxes and
 * menu buttons that act on the current default editor. Construction creates the widgets with the
 * command buttons hidden; Init binds them to actions, and ApplyFlags then decides which rows and
 * buttons stay visible, so the two must run in that order. User changes in the font boxes go
 * through one shared font command, while values written by the code itself are held back by
 * m_settingBoxes. The toolbar places itself inside its parent by watching the parent's resize
 * events, and can dictate its host's height.
 */
#include "editor/longtext/FToolbar.h"

#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionTextStyles.h"
#include "platform/editorpack/TfrmRVFont.h"
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace office {

using platform::RichEditor;

namespace {

// The rows' designed heights.
constexpr int MenuRowHeight = 21;
// Taller than the 23-pixel buttons; RowsHeight adds up these heights when the toolbar sizes its
// host.
constexpr int ToolRowHeight = 27;

// The buttons of the three tool bars, by the command each is bound to.
const char *const FontButtons[] = {
    "rvActionFontBold1",
    "rvActionFontItalic1",
    "rvActionFontUnderline1",
    "rvActionFontStrikeout1",
    "rvActionFontShrinkOnePoint1",
    "rvActionFontGrowOnePoint1",
    "rvActionFontColor1",
    "rvActionFontBackColor1",
    "rvActionAlignLeft1",
    "rvActionAlignCenter1",
    "rvActionAlignRight1",
    "rvActionAlignJustify1",
    "rvActionParaBullets1",
    "rvActionParaNumbering1",
    "rvActionIndentDec1",
    "rvActionIndentInc1",
    "rvActionParaColor1",
    "rvActionAddictSpell31",
};
// A command may stand in only one of the three button lists, because m_buttons keeps a single
// button per command name and a second one would replace the first there.
const char *const EditButtons[] = {
    "rvActionUndo1",
    "rvActionRedo1",
    "rvActionCut1",
    "rvActionCopy1",
    "rvActionPaste1",
    "rvActionInsertHyperlink1",
    "rvActionInsertPicture1",
};
// These follow TBXItemSmartTable in the bar, which is added first and has no entry in m_buttons
// because it is not bound to a command.
const char *const TableButtons[] = {
    "rvActionInsertTable1",
    "rvActionTableInsertRowsAbove1",
    "rvActionTableInsertRowsBelow1",
    "rvActionTableInsertColLeft1",
    "rvActionTableInsertColRight1",
    "rvActionTableDeleteRows1",
    "rvActionTableDeleteCols1",
    "rvActionTableMergeCells1",
    "rvActionTableSplitCells1",
    "rvActionTableCellLeftBorder1",
    "rvActionTableCellRightBorder1",
    "rvActionTableCellTopBorder1",
    "rvActionTableCellBottomBorder1",
    "rvActionTableCellAllBorders1",
    "rvActionTableCellNoBorders1",
    "rvActionTableDeleteTable1",
};

// The commands of the three menu buttons' popup.
const std::vector<const char *> FileMenu = {
    "rvActionNew1",
    "rvActionOpen1",
    "rvActionSave1",
    "rvActionSaveAs1",
    "rvActionExport1",
};
// Names without a matching action are left out when the popup is filled, so an entry here does not
// guarantee a menu item.
const std::vector<const char *> InsertMenu = {
    "rvActionInsertFile1",
    "rvActionInsertPicture1",
    "rvActionInsertHLine1",
    "rvActionInsertHyperlink1",
    "rvActionInsertSymbol1",
    "rvActionPasteSpecial1",
};
// Also the fallback list: MPOPPopup uses it for a source button that is neither Main_File nor
// Main_Insert.
const std::vector<const char *> ExtraMenu = {
    "rvActionInsertPageBreak1",
    "rvActionRemovePageBreak1",
    "rvActionItemProperties1",
    "rvActionSelectAll1",
    "rvActionFind1",
    "rvActionFindNext1",
    "rvActionReplace1",
    "rvActionCharCase1",
};

// The fixed height also becomes the widget's minimumHeight, which Init and ApplyFlags read back as
// the height of the row.
QWidget *row(QWidget *parent, const char *name, int height)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedHeight(height);
    return w;
}

// Zero margins and spacing let the row's fixed height go entirely to its contents. The layout
// belongs to the widget, and the button bars need it before addButtons reaches them through
// bar->layout().
QHBoxLayout *rowLayout(QWidget *w)
{
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Each font of the list drawn in its own typeface: selected or focused bold red on yellow,
// the others navy on white, indented 3 pixels.
class FontItemDelegate final : public QStyledItemDelegate
{
public:
    // The box is also the delegate's QObject parent, so it owns the delegate and m_box needs no
    // cleanup here.
    FontItemDelegate(QComboBox *box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {}

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Either state is enough, so the row under the keyboard focus is highlighted even when it
        // is not the selected one.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        // The view uses one painter for many rows, so font and pen must be restored, or they would
        // carry over into whatever is drawn next.
        painter->save();
        painter->fillRect(option.rect, selected ? QColor(Qt::yellow) : QColor(Qt::white));
        // the box's size, however it was given (the form's font may be set in pixels)
        QFont font = m_box->font();
        font.setFamily(index.data().toString());
        font.setBold(selected);
        painter->setFont(font);
        painter->setPen(selected ? QColor(Qt::red) : QColor(0, 0, 128));
        painter->drawText(option.rect.adjusted(3, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        painter->restore();
    }

    // The height comes from the box's font and not from each typeface, which keeps the rows
    // equally high even when a font has unusual metrics. With a font 15 pixels high a row gets 17
    // pixels, or 19 once the box has a current item.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int height
            = QFontMetrics(m_box->font()).height() + 2 + (m_box->currentIndex() != -1 ? 2 : 0);
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }

private:
    QComboBox *m_box;
};

} // namespace

// Turns typed text into a usable size. Text that is not a whole number, including an empty box,
// "10.5" or a number too large for int, gives 8; numbers are limited to 2 to 144, so "1" gives 2
// and "200" gives 144.
int ClampedFontSize(const QString &text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok)
        return 8;
    return std::clamp(size, 2, 144);
}

TFToolbar::TFToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FToolbar"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Keeps the toolbar's minimum size in step with the rows, so hiding or showing one changes the
    // space it asks for.
    rows->setSizeConstraint(QLayout::SetMinimumSize);

    PMainMenu = row(this, "PMainMenu", MenuRowHeight);
    // These buttons are placed by coordinates instead of a layout, which is what lets ApplyFlags
    // move them when Main_File disappears.
    const auto menuButton = [this](const char *name, const char *caption, int left) {
        auto *button = new widgets::TFlatButton(PMainMenu);
        button->setObjectName(QString::fromLatin1(name));
        button->setCaption(caption);
        button->setGeometry(left, 1, 81, 18);
        button->OnClick = [this](widgets::TFlatButton *sender) { MainMenuClick(sender); };
        return button;
    };
    Main_File = menuButton("Main_File", "Datei", FileLeft);
    Main_Insert = menuButton("Main_Insert", "Einf\xFCgen", InsertLeft);
    Main_Extra = menuButton("Main_Extra", "Spezial", ExtraLeft);
    rows->addWidget(PMainMenu);

    PtopC = row(this, "PtopC", ToolRowHeight);
    m_fontRowLayout = rowLayout(PtopC);
    TBToolbarFontA = row(PtopC, "TBToolbarFontA", ToolRowHeight);
    rowLayout(TBToolbarFontA);
    m_fontRowLayout->addWidget(TBToolbarFontA);
    rows->addWidget(PtopC);

    PUndo_Edit_Table = row(this, "PUndo_Edit_Table", ToolRowHeight);
    m_editRowLayout = rowLayout(PUndo_Edit_Table);
    TBToolbarEdit = row(PUndo_Edit_Table, "TBToolbarEdit", ToolRowHeight);
    rowLayout(TBToolbarEdit);
    TBToolbarTables = row(PUndo_Edit_Table, "TBToolbarTables", ToolRowHeight);
    rowLayout(TBToolbarTables);
    m_editRowLayout->addWidget(TBToolbarEdit);
    m_editRowLayout->addWidget(TBToolbarTables);
    rows->addWidget(PUndo_Edit_Table);

    PFont = row(this, "PFont", ToolRowHeight);
    auto *fontLayout = rowLayout(PFont);
    fontLayout->setSpacing(2);
    FontName = new QComboBox(PFont);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(false);
    FontName->setItemDelegate(new FontItemDelegate(FontName));
    FontName->setFixedWidth(150);
    FontName->view()->setMinimumWidth(210);
    FontName->installEventFilter(this);
    FontSize = new QComboBox(PFont);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    // Pressing Enter on a typed size must not add it to the list of sizes.
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the size: no completion to a listed size.
    FontSize->setCompleter(nullptr);
    FontSize->setFixedWidth(48);
    for (int size : {5, 7, 8, 9, 10, 12, 14, 16, 18, 24, 36, 72})
        FontSize->addItem(QString::number(size));
    // Both the box and its inner line edit are watched, since the loss of focus may be delivered
    // to either.
    FontSize->installEventFilter(this);
    FontSize->lineEdit()->installEventFilter(this);
    fsTextBlock = new widgets::TFlatButton(PFont);
    fsTextBlock->setObjectName(QStringLiteral("fsTextBlock"));
    fsTextBlock->setCaption("Text");
    fsTextBlock->setFixedSize(40, 22);
    fsTextBlock->OnClick = [this](widgets::TFlatButton *) { fsTextBlockClick(); };
    fontLayout->addWidget(FontName);
    fontLayout->addWidget(FontSize);
    fontLayout->addWidget(fsTextBlock);
    m_fontRowLayout->addWidget(PFont);
    m_fontRowLayout->addStretch(1);
    // The stretch keeps the row's contents to the left. It must stay last: moveFontPanel inserts
    // PFont at a fixed index in front of it.
    m_editRowLayout->addStretch(1);

    // Connected only after the sizes are in the list, because adding the first item to an empty
    // editable box already sets its text, here to "5", and that is not a choice by the user.
    connect(FontName, &QComboBox::currentIndexChanged, this, [this] { FontNameChange(); });
    connect(FontSize, &QComboBox::editTextChanged, this, [this] { FontSizeChange(); });

    MPOP = new widgets::ToxPopupMenu(this);
    MPOP->setObjectName(QStringLiteral("MPOP"));
    widgets::ApplyStandardMenuLook(*MPOP, "Text bearbeiten");
    MPOP->OnPopup = [this](widgets::ToxPopupMenu *) { MPOPPopup(); };

    // Creates one hidden button per command and records it under the command's name. It stays
    // hidden until Init finds an action for it, so a command the module lacks leaves no dead
    // button. Without a focus policy the buttons do not take the focus from the text being edited.
    const auto addButtons = [this](QWidget *bar, const auto &names) {
        for (const char *name : names) {
            auto *button = new QToolButton(bar);
            button->setObjectName(QStringLiteral("f_") + QString::fromLatin1(name));
            button->setAutoRaise(true);
            button->setIconSize(QSize(16, 16));
            button->setFixedSize(23, 23);
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            bar->layout()->addWidget(button);
            m_buttons[name] = button;
        }
    };
    addButtons(TBToolbarFontA, FontButtons);
    addButtons(TBToolbarEdit, EditButtons);
    TBXItemSmartTable = new QToolButton(TBToolbarTables);
    TBXItemSmartTable->setObjectName(QStringLiteral("TBXItemSmartTable"));
    TBXItemSmartTable->setToolTip(QStringLiteral("Tabelle schnell einf\u00FCgen"));
    TBXItemSmartTable->setAccessibleName(TBXItemSmartTable->toolTip());
    TBXItemSmartTable->setAutoRaise(true);
    TBXItemSmartTable->setIconSize(QSize(16, 16));
    TBXItemSmartTable->setFixedSize(23, 23);
    TBXItemSmartTable->setFocusPolicy(Qt::NoFocus);
    TBXItemSmartTable->setIcon(QIcon(QPixmap::fromImage(RVActionImage(RVImage::QuickTable))));
    connect(TBXItemSmartTable, &QToolButton::clicked, this, [this] {
        platform::RunGuarded([this] { TBXItemSmartTableClick(); });
    });
    TBToolbarTables->layout()->addWidget(TBXItemSmartTable);
    addButtons(TBToolbarTables, TableButtons);
    // Added after all the buttons so that the free space ends up on the right of each bar.
    for (QWidget *bar : {TBToolbarFontA, TBToolbarEdit, TBToolbarTables})
        static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
    // Stays hidden until SetTextBlockVisible asks for it.
    fsTextBlock->hide();
}

TFToolbar::~TFToolbar() = default;

// Stores the controller and the default font, then binds each button to its command's action, from
// which it takes icon, tooltip and enabled state. It shows every button it binds, so running it
// after ApplyFlags would undo the hiding done there. A null fontInfo leaves the defaults as they
// are; without a controller or action module nothing is bound. It must come before the first show,
// because showEvent closes a toolbar that has no controller.
void TFToolbar::Init(TFRVController *controller, const platform::TextStyle *fontInfo)
{
    Controller = controller;
    if (fontInfo) {
        DefaultFontName = fontInfo->FontName;
        DefaultFontSize = fontInfo->Size;
    }
    if (!controller || !controller->ActionsModule)
        return;
    TrvActionsResource &module = *controller->ActionsModule;
    for (const auto &entry : m_buttons) {
        if (TrvCustomAction *action = module.Action(entry.first)) {
            auto *button = entry.second;
            button->setDefaultAction(action);
            // A screen reader names the button as the tooltip does, not by the menu caption
            // ("Text Farbe" for "Textfarbe"); a changed hint follows.
            const auto nameIt = [button, action] { button->setAccessibleName(action->toolTip()); };
            nameIt();
            // The button is the connection's context object, so the connection ends with the
            // button and the lambda cannot run on a deleted one.
            connect(action, &QAction::changed, button, nameIt);
            button->show();
        }
    }
    if (TrvCustomAction *picture = module.Action("rvActionInsertPicture1"))
        picture->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    MPOP->setImages(&module.ilNormal16);
    PUndo_Edit_Table->setFixedHeight(TBToolbarFontA->minimumHeight());
    widgets::SetupForm(this);
}

QToolButton *TFToolbar::Button(const std::string &commandName) const
{
    const auto it = m_buttons.find(commandName);
    return it == m_buttons.end() ? nullptr : it->second;
}

// A button without an action stays hidden even when asked for, which is why flags applied before
// Init cannot bring up command buttons. Unknown names are ignored.
void TFToolbar::setButtonShown(const std::string &commandName, bool shown)
{
    if (QToolButton *button = Button(commandName))
        button->setVisible(shown && button->defaultAction());
}

// Moves the font boxes between the two rows. Removing PFont from both layouts saves tracking where
// it is, since removal from a layout that does not hold it does nothing. Index 1 puts it after
// TBToolbarFontA, index 2 after the edit and table bars, in each case before the stretch.
void TFToolbar::moveFontPanel(bool toFontRow)
{
    m_fontRowLayout->removeWidget(PFont);
    m_editRowLayout->removeWidget(PFont);
    if (toFontRow) {
        PFont->setParent(PtopC);
        m_fontRowLayout->insertWidget(1, PFont);
    } else {
        PFont->setParent(PUndo_Edit_Table);
        m_editRowLayout->insertWidget(2, PFont);
    }
    // Changing a widget's parent hides it, so it has to be shown again.
    PFont->show();
}

// Turns the bit mask into visible rows and buttons. The bits 0x0001 to 0x0008 show something,
// while 0x0010 to 0x0080 hide something that is otherwise there. Flags of 0 therefore leave no
// menu row, tables or spell button, but all edit buttons, with the font boxes in the edit row.
void TFToolbar::ApplyFlags(std::uint16_t flags)
{
    if (QCoreApplication::closingDown())
        return;
    const auto placeMenuButtons = [this] {
        // isHidden reads the button's own state, so the choice is also right while the menu row or
        // the whole toolbar is not on screen. With Main_File hidden, Main_Insert takes its place.
        if (!Main_File->isHidden()) {
            Main_Insert->move(ExtraLeft, Main_Insert->y());
            Main_Extra->move(InsertLeft, Main_Extra->y());
        } else {
            Main_Insert->move(FileLeft, Main_Insert->y());
            Main_Extra->move(ExtraLeft, Main_Extra->y());
        }
    };
    TBToolbarTables->setVisible(flags & 0x0008);
    setButtonShown("rvActionAddictSpell31", flags & 0x0004);
    // Either low bit brings up the row but only 0x0001 includes Main_File, so 0x0002 alone shows
    // just Main_Insert and Main_Extra.
    PMainMenu->setVisible(flags & 0x0003);
    Main_File->setVisible(flags & 0x0001);
    placeMenuButtons();
    setButtonShown("rvActionUndo1", !(flags & 0x0010));
    setButtonShown("rvActionRedo1", !(flags & 0x0010));
    setButtonShown("rvActionInsertHyperlink1", !(flags & 0x0020));
    setButtonShown("rvActionInsertPicture1", !(flags & 0x0040));
    // PFont is moved into PtopC before that row is hidden, so the font buttons and the font boxes
    // disappear together.
    if (flags & 0x0080) {
        moveFontPanel(true);
        PtopC->hide();
    } else {
        PtopC->show();
        // With the table bar visible the edit row is already well filled, so the font boxes join
        // the font buttons; otherwise they go into the edit row.
        moveFontPanel(flags & 0x0008);
    }
    // Adds up the heights and fixes the host to the sum. isVisibleTo tells whether a part would be
    // visible once the toolbar is, so this works before the first show. Flags of 300 are 256 + 32
    // + 8 + 4: the table bar and PFont count and PMainMenu does not, giving 27 + 27 = 54 at the
    // designed heights.
    if (flags & 0x0100) {
        RowsHeight = 0;
        for (QWidget *w : {PMainMenu, TBToolbarTables, PFont})
            if (w->isVisibleTo(this))
                RowsHeight += w->minimumHeight();
        // Tells resizeEvent to keep holding the host at RowsHeight.
        Tag = 1;
        if (QWidget *host = Host())
            host->setFixedHeight(RowsHeight);
    } else {
        Tag = 0;
    }
    // Handled last because it overrides the single bits above: what remains is the edit row with
    // undo, redo, cut, copy and paste, as far as these commands have actions.
    if (flags & 0x0200) {
        TBToolbarTables->hide();
        setButtonShown("rvActionAddictSpell31", false);
        PMainMenu->hide();
        Main_File->hide();
        placeMenuButtons();
        setButtonShown("rvActionUndo1", true);
        setButtonShown("rvActionRedo1", true);
        setButtonShown("rvActionInsertHyperlink1", false);
        setButtonShown("rvActionInsertPicture1", false);
        moveFontPanel(true);
        PtopC->hide();
    }
    layOut();
}

void TFToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!Controller) {
        widgets::ShowInfoBox("RVController is nil");
        // Queued so that the close happens after the current show event has been dealt with, not
        // in the middle of it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (QCoreApplication::closingDown())
        return;
    // Needed for following the parent's size. Repeating it at each show is harmless, because Qt
    // keeps one registration per filter object.
    if (QWidget *parent = parentWidget())
        parent->installEventFilter(this);
    layOut();
    FillFontList();
}

// Fills the font list once, at the first show, and sets both boxes to the default font.
// m_settingBoxes covers the whole filling, since adding items and selecting one raise change
// signals that would otherwise apply a font to the editor's text.
void TFToolbar::FillFontList()
{
    if (FontsListed)
        return;
    FontsListed = true;
    QStringList families = QFontDatabase::families();
    std::stable_sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_settingBoxes = true;
    FontName->addItems(families);
    if (!families.isEmpty())
        FontName->setCurrentIndex(0);
    showFontName(DefaultFontName);
    FontSize->setEditText(QString::number(DefaultFontSize));
    m_settingBoxes = false;
}

// Either a strip across the top of the parent, as high as the visible rows need, or the parent's
// whole area. PlaceOnHost selects the strip. Without a parent there is nothing to measure against
// and the geometry is left alone.
void TFToolbar::layOut()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    if (m_alignTop)
        setGeometry(0, 0, parent->width(), sizeHint().height());
    else
        setGeometry(parent->rect());
}

void TFToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Puts the host back to RowsHeight if something else changed it. Setting a height that is
    // already fixed changes nothing, so this does not trigger itself endlessly.
    if (Tag == 1)
        if (QWidget *host = Host())
            host->setFixedHeight(RowsHeight);
}

// Moves the toolbar to another host, taking the resize filter along so that the old parent no
// longer triggers layOut. The new parent must be set before layOut, which measures it, and show is
// needed because a change of parent hides the widget.
void TFToolbar::PlaceOnHost(QWidget *host, QWidget *)
{
    if (parentWidget() != host) {
        if (QWidget *old = parentWidget())
            old->removeEventFilter(this);
        setParent(host);
        host->installEventFilter(this);
    }
    m_alignTop = true;
    layOut();
    show();
}

// Callers must have m_settingBoxes set. A name not in the list selects index -1, which makes
// currentText empty, and the change signal would otherwise send that empty name to the editor as a
// font. The match ignores case.
void TFToolbar::showFontName(const std::string &name)
{
    const QString family = platform::Cp1252::toQString(name);
    const int index = FontName->findText(family, Qt::MatchFixedString);
    FontName->setCurrentIndex(index);
    // A font this workstation lacks (texts written elsewhere, "Arial" on Linux) is drawn in a
    // substitute; the box still names it, greyed, instead of showing nothing.
    FontName->setPlaceholderText(index < 0 ? family : QString());
}

// Displays a font without applying it: the flag makes applyFontCommand return early while the
// boxes change.
void TFToolbar::ShowFont(const std::string &name, int size)
{
    m_settingBoxes = true;
    showFontName(name);
    FontSize->setEditText(QString::number(size));
    m_settingBoxes = false;
}

void TFToolbar::SetTextBlockVisible(bool visible)
{
    fsTextBlock->setVisible(visible);
}

bool TFToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layOut();
        return false;
    }
    if (watched == FontName && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Letters and digits go to FontNameKeyDown and are swallowed here, or the box's own
        // keyboard search would move the selection as well. Other keys, such as the arrows, still
        // reach the box.
        if (!text.isEmpty() && text.at(0).isLetterOrNumber()) {
            platform::RunGuarded([&] { FontNameKeyDown(text.at(0).toUpper().unicode()); });
            return true;
        }
    }
    // Opening the drop-down list also takes the focus, with the popup reason, and must not count
    // as leaving the box. The call is queued so that the focus change under way finishes before
    // the editor claims the focus.
    if ((watched == FontName || watched == FontSize || watched == FontSize->lineEdit())
        && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        QMetaObject::invokeMethod(
            this, [this] { FontBoxExit(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Steps through the fonts that start with a character. Repeating the key continues behind the last
// match, and a different key starts from the top; the search ends at the end of the list. With
// Arial, Arial Black and Calibri, a first "A" selects index 0, a second one starts at 1 and
// selects Arial Black, and "C" then selects Calibri. Each newly selected entry is also applied to
// the text, through the box's change signal.
void TFToolbar::FontNameKeyDown(int key)
{
    KeyMatchIndex = key == LastKey ? KeyMatchIndex + 1 : 0;
    const QChar wanted = QChar(key).toUpper();
    for (int i = KeyMatchIndex; i < FontName->count(); ++i) {
        const QString item = FontName->itemText(i);
        if (!item.isEmpty() && item.at(0).toUpper() == wanted) {
            FontName->setCurrentIndex(i);
            LastKey = key;
            KeyMatchIndex = i;
            return;
        }
    }
}

// The common path of both font boxes. It does nothing while the code itself fills the boxes, while
// the controller is updating the toolbar, or without a default editor. The mask names the
// properties this run is meant to set, so a change of name passes no size and the other way round.
void TFToolbar::applyFontCommand(unsigned mask, const std::string &name, int size)
{
    if (m_settingBoxes || !Controller || !GetDefaultRVEditor() || Controller->UpdatingToolbar)
        return;
    auto *fontEx
        = dynamic_cast<TrvActionFontEx *>(Controller->ActionsModule->Action("rvActionFontEx1"));
    if (!fontEx) {
        QApplication::beep();
        return;
    }
    // The command object is shared with other users, so UserInterface is switched off only for
    // this run and is set again below whether or not the run succeeded.
    fontEx->UserInterface = false;
    fontEx->ValidProperties = mask;
    if (mask & platform::rvfpFontName)
        fontEx->Font.setName(name);
    if (mask & platform::rvfpSize)
        fontEx->Font.setSize(size);
    const bool done = platform::RunGuarded([&] {
        if (!fontEx->Execute())
            QApplication::beep();
    });
    fontEx->UserInterface = true;
    if (!done)
        QApplication::beep();
}

void TFToolbar::FontNameChange()
{
    applyFontCommand(
        platform::rvfpFontName, platform::Cp1252::fromQString(FontName->currentText()), 0);
}

// Runs at each change of the text, not only when typing is finished: entering "12" first requests
// size 2, because "1" is raised to the minimum, and then 12. Emptying the box requests 8.
void TFToolbar::FontSizeChange()
{
    applyFontCommand(platform::rvfpSize, {}, ClampedFontSize(FontSize->currentText()));
}

// Gives the focus back to the text after a font box is left, whatever the focus moved to, provided
// the editor can take it.
void TFToolbar::FontBoxExit()
{
    RichEditor *editor = GetDefaultRVEditor();
    if (editor && editor->isEnabled() && editor->isVisible()
        && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus();
}

void TFToolbar::TBXItemSmartTableClick()
{
    RichEditor *editor = GetDefaultRVEditor();
    if (!Controller || !editor)
        return;
    // The cast yields null when the command is absent or of another type, and the click then has
    // no effect.
    if (auto *insertTable = dynamic_cast<TrvActionInsertTable *>(
            Controller->ActionsModule->Action("rvActionInsertTable1")))
        insertTable->ShowTableSizeDialog(*editor, QCursor::pos());
}

// The source button must be stored before Popup, because MPOPPopup reads it to choose the command
// list.
void TFToolbar::MainMenuClick(widgets::TFlatButton *button)
{
    m_menuSource = button;
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    MPOP->Popup(at.x(), at.y());
}

// Rebuilds the items at each opening, since the three buttons share this one popup and the default
// editor may have changed in between. Clearing comes first, so without a controller the menu is
// empty instead of showing the previous items.
void TFToolbar::MPOPPopup()
{
    MPOP->Items()->Clear();
    if (!Controller || !m_menuSource)
        return;
    const std::vector<const char *> &names = m_menuSource == Main_File     ? FileMenu
                                             : m_menuSource == Main_Insert ? InsertMenu
                                                                           : ExtraMenu;
    for (const char *name : names)
        if (TrvCustomAction *action = Controller->ActionsModule->Action(name))
            MPOP->Items()->Add(MakeActionMenuItem(action, GetDefaultRVEditor()));
}

// Leaves the action to whoever assigned TextBlockEvent, passing the screen position of the
// button's lower left corner, where a menu can open.
void TFToolbar::fsTextBlockClick()
{
    if (TextBlockEvent)
        TextBlockEvent(fsTextBlock, fsTextBlock->mapToGlobal(QPoint(0, fsTextBlock->height())), 0);
}

} // namespace office
