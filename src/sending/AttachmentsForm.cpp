/*
 * Lets the user gather files and internal documents for a mail and closes with mrOk or mrCancel.
 * attachlist itself stores the file list: picking, pasting and dropping read it with Files, change
 * that copy and write it back through SetFiles, which also renews the current row and the hint. A
 * second list stays hidden until SetInternalLinks finds links; its check marks are reported
 * separately by CheckedInternalDocuments. The event filter sends the shortcut keys of both lists
 * to keyPressEvent, so they work whichever list has the focus. Both lists draw their entries with
 * TPathItemDelegate.
 */
#include "sending/AttachmentsForm.h"

#include "core/FileLinks.h"
#include "core/FileLinksClipboard.h"
#include "core/FileLinksCommands.h"
#include "core/TextUtilsUi.h"
#include "platform/files/PathNames.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "sending/InsertFiles.h"
#include "settings/QZHelperSetup.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/SizeGrip.h"
#include "ui/SplitterX.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace office {

using platform::Cp1252;

namespace {

QListWidget *makeList(QWidget *parent, const char *name, const std::string &accessibleName)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(Cp1252::toQString(accessibleName));
    // A view does not take ownership of its delegate; making the list its parent frees it together
    // with the list.
    list->setItemDelegate(new TPathItemDelegate(list, 3));
    // Lets the view measure one entry for all, which holds because the delegate's height depends
    // on the font and not on the text.
    list->setUniformItemSizes(true);
    return list;
}

bool ShiftDown()
{
    // The high bit of a key's state byte says that the key is held down; the other bits are masked
    // out.
    return (core::GetKeyboardState()[core::VK_SHIFT] & 0x80) != 0;
}

} // namespace

// Hands out the pointer by reference, so the same call serves to read, set and reset it. It is
// null until somebody stores a form there; the constructor does not.
TFAttachmentsForm *&OpenAttachmentsForm()
{
    static TFAttachmentsForm *open = nullptr;
    return open;
}

TFAttachmentsForm::TFAttachmentsForm(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FAttachmentsForm"));
    setWindowTitle(Cp1252::toQString("Anh\xE4nge f\xFCr Email ausw\xE4hlen"));
    setFont(QFont(QString::fromLatin1(platform::DefaultFontName), 9));
    resize(526, 335);
    setMinimumSize(526, 300);
    setAcceptDrops(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    auto *top = new QHBoxLayout;
    LabelTop = new QLabel(Cp1252::toQString("Dateien ausw\xE4hlen:"), this);
    top->addWidget(LabelTop, 1);
    // The hints show the folders as they are set when the form is built; PickFromFolder asks for
    // them again at each click.
    const std::string shiftHint = "\r\n+Shift w\xE4hlt Standardverzeichnis";
    fatt1 = widgets::MakeFlatButton(
        this, "fatt1", "Standardverzeichnis", StandardFolder(1) + shiftHint);
    fatt2 = widgets::MakeFlatButton(
        this, "fatt2", "Standard-PDF-Verzeichnis", StandardFolder(2) + shiftHint);
    fatt1->setMinimumSize(150, 23);
    fatt2->setMinimumSize(170, 23);
    fatt1->OnClick = [this](widgets::TFlatButton *) { PickFromFolder(1); };
    fatt2->OnClick = [this](widgets::TFlatButton *) { PickFromFolder(2); };
    top->addWidget(fatt1);
    top->addWidget(fatt2);
    root->addLayout(top);

    SplitterInt = new widgets::TSplitterX(Qt::Vertical, this);
    SplitterInt->setObjectName(QStringLiteral("SplitterInt"));
    SplitterInt->setChildrenCollapsible(false);
    attachlist = makeList(SplitterInt, "attachlist", "Anh\xE4nge");
    attachlist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PITATT = new QFrame(SplitterInt);
    PITATT->setObjectName(QStringLiteral("PITATT"));
    auto *intLayout = new QVBoxLayout(PITATT);
    intLayout->setContentsMargins(0, 0, 0, 0);
    auto *intTop = new QHBoxLayout;
    intTop->addWidget(
        new QLabel(Cp1252::toQString("Dateien aus dem internen Feld des Dokumentes ausw\xE4hlen:"),
                   PITATT),
        1);
    CheckAll = widgets::MakeFlatButton(PITATT, "CheckAll", "Alle", "Alle Ausw\xE4hlen");
    CheckAll->setMinimumSize(60, 21);
    CheckAll->OnClick = [this](widgets::TFlatButton *) { CheckAllInternal(); };
    // This button and the PITATT frame appear only once SetInternalLinks has put an entry into
    // IntAtt.
    CheckAll->hide();
    intTop->addWidget(CheckAll);
    intLayout->addLayout(intTop);
    IntAtt = makeList(PITATT, "IntAtt", "Interne Dokumente");
    intLayout->addWidget(IntAtt);
    PITATT->hide();
    root->addWidget(SplitterInt, 1);

    PBottom = new QFrame(this);
    PBottom->setObjectName(QStringLiteral("PBottom"));
    auto *bottom = new QHBoxLayout(PBottom);
    bottom->setContentsMargins(0, 4, 16, 4);
    FDelete = widgets::MakeFlatButton(PBottom, "FDelete", "L&\xF6schen");
    fclip = widgets::MakeFlatButton(
        PBottom,
        "fclip",
        "Einf\xFCgen",
        "Sie k\xF6nnen einf\xFCgen:\r\n1. Dateien aus dem Explorer (kopieren)\r\n"
        "2. PDF-Listendruck, direkt nach Erstellung");
    // The last text is split after \xF6 because a hex escape takes in every hex digit that
    // follows, and the two letters "f" would become part of it.
    attprev = widgets::MakeFlatButton(PBottom,
                                      "attprev",
                                      "Vorschau",
                                      "Anhang mit verkn\xFCpften Programm \xF6"
                                      "ffnen");
    FlatButton_change_faxnumber
        = widgets::MakeFlatButton(PBottom, "FlatButton_change_faxnumber", "&Weiter");
    for (widgets::TFlatButton *button : {FDelete, fclip, attprev, FlatButton_change_faxnumber})
        button->setMinimumSize(90, 25);
    FDelete->OnClick = [this](widgets::TFlatButton *) { DeleteSelected(); };
    fclip->OnClick = [this](widgets::TFlatButton *) { PasteFiles(); };
    attprev->OnClick = [this](widgets::TFlatButton *) { Preview(); };
    FlatButton_change_faxnumber->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrOk); };
    bottom->addWidget(FDelete);
    bottom->addWidget(fclip);
    bottom->addWidget(attprev);
    bottom->addStretch(1);
    bottom->addWidget(FlatButton_change_faxnumber);
    root->addWidget(PBottom);

    // The filter is installed on both lists because a focused list receives key presses before the
    // form does. A double click opens the entry through Preview, which picks the list by focus.
    for (QListWidget *list : {attachlist, IntAtt}) {
        list->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { Preview(); });
    }
    // The tool tip belongs to the current entry, so it is renewed with each change of selection;
    // the first call covers the still empty list.
    connect(attachlist, &QListWidget::itemSelectionChanged, this, [this] { updateHint(); });
    updateHint();
    updateListColours();

    m_grip = new widgets::TSizeGrip(PBottom);
    // Opened from the send dialog, the picker belongs over it.
    widgets::SetFormPosition(this, widgets::FormPosition::OwnerCenter);
    widgets::SetupForm(this);
    widgets::FixModalWndParent(this);
}

// The shared pointer is reset only if it names this form, so destroying one form does not wipe out
// the entry of another.
TFAttachmentsForm::~TFAttachmentsForm()
{
    if (OpenAttachmentsForm() == this)
        OpenAttachmentsForm() = nullptr;
}

// Each button has a key of its own, "TFAttachmentsForm-1" or "TFAttachmentsForm-2", so the two
// remember their folders separately.
std::string TFAttachmentsForm::FolderKey(int button)
{
    return "TFAttachmentsForm-" + std::to_string(button);
}

// Button 1 gives the attachment folder as set, which may be empty; any other number gives the PDF
// folder. "D:\pdf" and the short name "abc" make "D:\pdf\abc\".
std::string TFAttachmentsForm::StandardFolder(int button)
{
    const settings::TQZHelperSetup &setup = settings::QZHelperSetup();
    if (button == 1)
        return setup.AttachFolder;
    // Without a backup folder the short name alone would be a folder relative to anywhere.
    if (setup.PdfBackupDir.empty())
        return {};
    return platform::AddTrailingBackslash(platform::AddTrailingBackslash(setup.PdfBackupDir)
                                          + setup.DatabaseShortName);
}

// Entries are added to those already in IntAtt, so a second call extends the list. The panel is
// shown only if there is at least one entry, and empty text changes nothing.
void TFAttachmentsForm::SetInternalLinks(const std::string &text)
{
    if (text.empty())
        return;
    std::vector<std::string> links;
    core::ExtractFileLinks(text, links, {});
    for (const std::string &link : links) {
        auto *item = new QListWidgetItem(Cp1252::toQString(link), IntAtt);
        // The flag lets the user toggle the mark, and the check state set next is what makes the
        // box appear at all.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (IntAtt->count() > 0) {
        PITATT->show();
        CheckAll->show();
    }
}

std::vector<std::string> TFAttachmentsForm::Files() const
{
    std::vector<std::string> files;
    for (int i = 0; i < attachlist->count(); ++i)
        files.push_back(Cp1252::fromQString(attachlist->item(i)->text()));
    return files;
}

void TFAttachmentsForm::SetFiles(const std::vector<std::string> &files)
{
    // Read before clear, which loses the current row.
    const int current = attachlist->currentRow();
    attachlist->clear();
    for (const std::string &file : files)
        attachlist->addItem(Cp1252::toQString(file));
    // The old row is kept within the new list: row 4 with 3 files left becomes 2, and -1 for no
    // row becomes 0. An empty list is left out because clamp needs an upper bound not below the
    // lower one.
    if (attachlist->count() > 0)
        attachlist->setCurrentRow(std::clamp(current, 0, attachlist->count() - 1));
    // Called here as well, so the hint is also right when the list has become empty.
    updateHint();
}

// The check marks count, not the selection, so an entry that is merely highlighted is not
// returned.
std::vector<std::string> TFAttachmentsForm::CheckedInternalDocuments() const
{
    std::vector<std::string> checked;
    for (int i = 0; i < IntAtt->count(); ++i)
        if (IntAtt->item(i)->checkState() == Qt::Checked)
            checked.push_back(Cp1252::fromQString(IntAtt->item(i)->text()));
    return checked;
}

void TFAttachmentsForm::PickFromFolder(int button)
{
    const std::string key = FolderKey(button);
    const std::string standard = StandardFolder(button);
    int &clicks = ClickCount[button == 1 ? 0 : 1];
    // The first click of each button starts in its standard folder, and Shift goes back there
    // later. Other clicks leave the stored folder alone, as does an empty standard folder.
    if ((clicks == 0 || ShiftDown()) && !standard.empty())
        SetStoredFolder(key, standard);
    ++clicks;
    std::vector<std::string> files = Files();
    // The present files go in with the call, and the list is rewritten only on success, so a
    // cancelled choice leaves it as it was.
    if (PickFiles(key, "Alle Dateien|*.*", files, true))
        SetFiles(files);
    // Pending events are handled first, then the form is brought to the front again after the file
    // choice.
    QCoreApplication::processEvents();
    raise();
    activateWindow();
}

// Works on attachlist alone; the internal entries stay.
void TFAttachmentsForm::DeleteSelected()
{
    const QList<QListWidgetItem *> selected = attachlist->selectedItems();
    // takeItem only detaches the entry, so it has to be deleted here. The row is looked up anew
    // each time because every removal moves the later rows up.
    for (QListWidgetItem *item : selected)
        delete attachlist->takeItem(attachlist->row(item));
    updateHint();
}

void TFAttachmentsForm::PasteFiles()
{
    std::vector<std::string> files = Files();
    if (core::PasteFileLinks(files))
        SetFiles(files);
}

void TFAttachmentsForm::Preview()
{
    QListWidgetItem *item = nullptr;
    // The internal list is used only while it has the focus and its current entry is selected; in
    // all other cases the current file of attachlist is opened, if there is one.
    if (IntAtt->hasFocus() && IntAtt->currentItem() && IntAtt->currentItem()->isSelected())
        item = IntAtt->currentItem();
    else
        item = attachlist->currentItem();
    if (item)
        core::OpenDocumentLink(Cp1252::fromQString(item->text()));
}

void TFAttachmentsForm::CheckAllInternal()
{
    for (int i = 0; i < IntAtt->count(); ++i)
        IntAtt->item(i)->setCheckState(Qt::Checked);
    // With the focus here, Preview looks at the internal entries first.
    IntAtt->setFocus();
}

void TFAttachmentsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Files come before internal documents; if both lists are empty, the focus is left alone.
    QListWidget *first = attachlist->count() > 0 ? attachlist
                         : IntAtt->count() > 0   ? IntAtt
                                                 : nullptr;
    if (first) {
        first->setCurrentRow(0);
        first->setFocus();
    }
}

void TFAttachmentsForm::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt are kept, so the keypad flag does not make the keypad's Insert key
    // look like a combination.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(widgets::mrOk);
        return;
    case Qt::Key_Escape:
        done(widgets::mrCancel);
        return;
    case Qt::Key_Insert:
        // Insert alone opens the PDF folder, with a modifier the attachment folder. Shift+Insert
        // also goes back to the standard folder, since PickFromFolder looks at the Shift key
        // itself.
        PickFromFolder(mods != Qt::NoModifier ? 1 : 2);
        return;
    case Qt::Key_Delete:
        DeleteSelected();
        return;
    case Qt::Key_X:
        // Ctrl must be the only modifier; Ctrl+Shift+X, for one, goes on to QDialog.
        if (mods == Qt::ControlModifier) {
            DeleteSelected();
            return;
        }
        break;
    case Qt::Key_V:
        if (mods == Qt::ControlModifier) {
            PasteFiles();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool TFAttachmentsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == attachlist || watched == IntAtt) {
        // Focus changes only recolour the lists and are then passed on, as the lists need them
        // too.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            updateListColours();
        } else if (event->type() == QEvent::KeyPress) {
            // The form sees the keys before its lists do.
            auto *key = static_cast<QKeyEvent *>(event);
            const int code = key->key();
            const bool ctrlOnly = key->modifiers() == Qt::ControlModifier;
            // These are the keys keyPressEvent acts on; a key added there must be added here as
            // well, or a focused list may use it up first. Others, such as the arrows, stay with
            // the list.
            if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Escape
                || code == Qt::Key_Insert || code == Qt::Key_Delete
                || (ctrlOnly && (code == Qt::Key_X || code == Qt::Key_V))) {
                keyPressEvent(key);
                // True stops the event here, so the list does not handle the key a second time.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFAttachmentsForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        // Copy is forced whatever the source proposes, because after a move the source may remove
        // its files. accept keeps this action, while acceptProposedAction would put the proposed
        // one back.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFAttachmentsForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFAttachmentsForm::dropEvent(QDropEvent *event)
{
    // Dropped files join the present ones: the current list is read first, extended and written
    // back whole.
    std::vector<std::string> files = Files();
    core::AddDroppedFiles(files, event->mimeData());
    SetFiles(files);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFAttachmentsForm::updateListColours()
{
    for (QListWidget *list : {attachlist, IntAtt}) {
        QPalette palette = list->palette();
        // The list with the focus gets the tool tip background and the other one white, which
        // shows where the keys will act.
        palette.setColor(QPalette::Base,
                         list->hasFocus() ? QApplication::palette().color(QPalette::ToolTipBase)
                                          : QColor(Qt::white));
        list->setPalette(palette);
    }
}

void TFAttachmentsForm::updateHint()
{
    QListWidgetItem *item = attachlist->currentItem();
    // Shows the full path, which the delegate may have shortened in the list. A current entry that
    // is not selected counts as none.
    attachlist->setToolTip(item && item->isSelected() ? item->text() : Cp1252::toQString("leer"));
}

TPathItemDelegate::TPathItemDelegate(QObject *parent, int inset)
    : QStyledItemDelegate(parent)
    , m_inset(inset)
{}

void TPathItemDelegate::paint(QPainter *painter,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is taken out after initStyleOption has filled it in, so the style draws the entry
    // without it and the shortened text below is not drawn over a second copy.
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The inset is taken off both sides: an entry 200 wide with an inset of 3 leaves 194 for the
    // text.
    const QRect r = opt.rect.adjusted(m_inset, 0, -m_inset, 0);
    // Saved and restored so that the pen set here does not carry over to whatever is painted next.
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    // Shortening in the middle keeps both the start of a path and the file name at its end
    // readable.
    painter->drawText(r,
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, Qt::ElideMiddle, r.width()));
    painter->restore();
}

// The height is 1.2 times the font height, rounded to the nearest pixel: 15 gives 18.
QSize TPathItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // No width of its own: the entry takes the list's width and is shortened to it.
    return {1, static_cast<int>(std::lround(option.fontMetrics.height() * 1.2))};
}

} // namespace office
