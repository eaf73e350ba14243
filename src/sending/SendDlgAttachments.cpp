// The attachment side of the send dialog: the list, its menu, keys, drops and the picker.

#include "sending/SendDlg.h"

#include "core/FileAccess.h"
#include "core/FileLinksClipboard.h"
#include "core/FormPlacement.h"
#include "core/TextUtils.h"
#include "editor/documents/PDFHistory.h"
#include "platform/text/Cp1252.h"
#include "sending/AttachmentsForm.h"
#include "sending/Logging.h"
#include "ui/FlatButton.h"
#include "ui/ModalResult.h"
#include "ui/SplitterX.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>

namespace office {

using platform::Cp1252;

namespace {

// Red and the light blue-white of a button without files.
const QColor kAttachBorderWithFiles(0xFF, 0x00, 0x00);
// Same value as kAttachNone on the destination side, where ApplyEntry sets this border itself: the
// two have to change together.
const QColor kAttachBorderEmpty(0xF0, 0xFB, 0xFF);

// The menu takes over the item; the pointer that Add returns is kept in the MNU_ members so that
// updateAttachmentMenu can switch the entry later. Captions are Windows-1252 bytes.
widgets::TMenuItem *addMenuItem(widgets::ToxPopupMenu *menu,
                                const char *caption,
                                std::function<void(widgets::TMenuItem *)> onClick)
{
    auto item = std::make_unique<widgets::TMenuItem>();
    item->setCaption(caption);
    item->OnClick = std::move(onClick);
    return menu->Items()->Add(std::move(item));
}

// Compares byte for byte: a path that differs from a listed one in the case of a single letter
// counts as another file.
bool listed(const std::vector<std::string> &files, const std::string &file)
{
    return std::find(files.begin(), files.end(), file) != files.end();
}

// The local files a drop carries, in its order, that the list can name and that exist: a
// name without a Windows-1252 spelling is left out and the user told which.
std::vector<std::string> droppedFiles(const QMimeData *data)
{
    std::vector<std::string> files;
    // Null data and a drop without links give an empty list, which DropFiles turns into a refusal.
    if (!data || !data->hasUrls())
        return files;
    for (std::string &file : core::DroppedFileNames(*data)) {
        // Folders pass as well as files. A missing path is logged and skipped, so one stale link
        // does not reject the rest of the drop.
        if (core::FileExists(file) || core::DirectoryExistsEx(file))
            files.push_back(std::move(file));
        else
            qCWarning(lcOffice) << "A dropped file does not exist:" << Cp1252::toQString(file);
    }
    return files;
}

// Keeps the attachment list at its height while its entries change.
class ListHeightKeeper final
{
public:
    // Takes the sizes on construction, so the object has to exist before the list is touched.
    explicit ListHeightKeeper(widgets::TSplitterX *splitter)
        : m_splitter(splitter)
        , m_sizes(splitter->sizes())
    {}
    // Runs at the end of the scope, after an exception too; the splitter must outlive the object.
    ~ListHeightKeeper() { m_splitter->setSizes(m_sizes); }
    // A copy would set the stored sizes a second time when it goes.
    ListHeightKeeper(const ListHeightKeeper &) = delete;
    ListHeightKeeper &operator=(const ListHeightKeeper &) = delete;

private:
    widgets::TSplitterX *m_splitter;
    QList<int> m_sizes;
};

} // namespace

// Must run once per dialog: a second call would append the menu entries and make the connections
// again.
void TSendDlg::createAttachmentSide()
{
    LBAttach0091->setItemDelegate(new TPathItemDelegate(LBAttach0091, 1));
    LBAttach0091->setAcceptDrops(true);
    setAcceptDrops(true);
    BlinkInt->setCursor(Qt::PointingHandCursor);
    fpnoattachemts1->setCursor(Qt::PointingHandCursor);
    FlatButtonAttach->setAccessibleName(QStringLiteral("Anh\u00e4nge"));
    FlatButtonAttach->OnClick = [this](widgets::TFlatButton *) { ShowAttachmentsForm(); };
    // Key presses reach the list itself while double clicks and drags reach its viewport, so both
    // need the filter.
    for (QObject *watched : {static_cast<QObject *>(LBAttach0091),
                             static_cast<QObject *>(LBAttach0091->viewport()),
                             static_cast<QObject *>(BlinkInt),
                             static_cast<QObject *>(fpnoattachemts1)})
        watched->installEventFilter(this);

    // The menu handlers do not test the destination themselves; they rely on the states
    // updateAttachmentMenu sets when the menu pops up.
    MNU_AttachPaste
        = addMenuItem(oxPopupMenu1, "Einf\xFCgen", [this](auto *) { PasteAttachments(); });
    MNU_AttachRemove
        = addMenuItem(oxPopupMenu1, "Entfernen", [this](auto *) { RemoveSelectedAttachments(); });
    MNU_AttachCopy
        = addMenuItem(oxPopupMenu1, "Kopieren", [this](auto *) { CopySelectedAttachments(); });
    MNU_PdfHistory = addMenuItem(
        oxPopupMenu1, "Zuletzt erstellte PDF Dokumente", [this](auto *) { ShowPdfHistory(); });
    MNU_AttachWindow = addMenuItem(
        oxPopupMenu1, "Anh\xE4nge (Fenster)", [this](auto *) { ShowAttachmentsForm(); });
    // The order is read when the entry is clicked, not when the menu is built, and its links are
    // written before the folder opens.
    MNU_OrderDocuments
        = addMenuItem(oxPopupMenu1, "Dokumente f\xFCr diesen Auftrag", [this](auto *) {
              const TKX7OrderParameter &order = KX7Data.Order;
              WriteOrderLinks(InternalLinks, order.OrderNumber);
              OpenOrderDocumentFolder(KX7Data.ConnectPath,
                                      order.OrderNumber,
                                      order.OrderText,
                                      core::ElfHashText(order.OrderNumber));
          });
    // AdressId goes in twice: as the id and, cast to 32 unsigned bits, in the last place, where
    // the order entry passes a hash of its number.
    MNU_AddressDocuments
        = addMenuItem(oxPopupMenu1, "Dokumente f\xFCr diese Adresse", [this](auto *) {
              const TKX7AdressParameter &adress = KX7Data.Adress;
              OpenCustomerFolder(KX7Data.ConnectPath,
                                 adress.AdressId,
                                 adress.KNR,
                                 adress.PLZ,
                                 adress.Ort,
                                 adress.ABT,
                                 adress.NNAME,
                                 static_cast<std::uint32_t>(adress.AdressId));
          });
    oxPopupMenu1->OnPopup = [this](widgets::ToxPopupMenu *) { updateAttachmentMenu(); };

    // The tooltip depends on the current entry, which can change when rows are added, removed or
    // cleared, so the model is watched as well.
    connect(
        LBAttach0091, &QListWidget::itemSelectionChanged, this, [this] { updateAttachmentHint(); });
    QAbstractItemModel *model = LBAttach0091->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateAttachmentHint(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updateAttachmentHint(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateAttachmentHint(); });
    updateAttachmentHint();
    UpdateAttachButton();
}

std::vector<std::string> TSendDlg::AttachedFiles() const
{
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(LBAttach0091->count()));
    for (int i = 0; i < LBAttach0091->count(); ++i)
        files.push_back(Cp1252::fromQString(LBAttach0091->item(i)->text()));
    return files;
}

void TSendDlg::SetAttachedFiles(const std::vector<std::string> &files)
{
    // Replaces the entries without looking for duplicates; addAttachments is the one that skips
    // them.
    LBAttach0091->clear();
    for (const std::string &file : files)
        LBAttach0091->addItem(Cp1252::toQString(file));
    UpdateAttachButton();
}

void TSendDlg::addAttachments(const std::vector<std::string> &files)
{
    // Repeats within files are skipped too, since present grows along: with A listed, adding A, B,
    // B appends one B. The border is not refreshed here; callers follow up with
    // UpdateAttachButton.
    std::vector<std::string> present = AttachedFiles();
    for (const std::string &file : files) {
        if (listed(present, file))
            continue;
        present.push_back(file);
        LBAttach0091->addItem(Cp1252::toQString(file));
    }
}

void TSendDlg::UpdateAttachButton()
{
    FlatButtonAttach->setColorBorder(LBAttach0091->count() > 0 ? kAttachBorderWithFiles
                                                               : kAttachBorderEmpty);
}

void TSendDlg::ShowAttachmentsForm()
{
    // One picker at a time: a second request while it is open only brings it up.
    if (TFAttachmentsForm *open = OpenAttachmentsForm()) {
        core::ForceForegroundWindow(open);
        return;
    }
    // exec runs an event loop in which the form can be destroyed; the QPointer then turns null,
    // the result is ignored and the delete below does nothing.
    QPointer<TFAttachmentsForm> picker = new TFAttachmentsForm(this);
    // Registered before exec, so that a second request finds it and AcceptsFileDrops turns drops
    // away meanwhile.
    OpenAttachmentsForm() = picker.data();
    picker->SetInternalLinks(InternalLinks);
    picker->SetFiles(AttachedFiles());
    const int result = picker->exec();
    if (picker && result == widgets::mrOk) {
        // The picker's files replace the list, then the checked internal documents join behind
        // them, less those already there.
        ListHeightKeeper keep(SplitterAttach);
        SetAttachedFiles(picker->Files());
        addAttachments(picker->CheckedInternalDocuments());
    }
    // Cleared before the delete, so that no pointer to a deleted form stays behind; this runs
    // after a cancel too and lets drops in again.
    OpenAttachmentsForm() = nullptr;
    delete picker.data();
    UpdateAttachButton();
    core::ForceForegroundWindow(this);
}

void TSendDlg::DeleteCurrentAttachment()
{
    const int row = LBAttach0091->currentRow();
    // Without a current entry currentRow is -1 and nothing is deleted.
    if (row < 0 || row >= LBAttach0091->count())
        return;
    // takeItem only detaches the entry and hands it to the caller, hence the delete.
    delete LBAttach0091->takeItem(row);
    const int count = LBAttach0091->count();
    if (count > 0) {
        // The entry that moved up is selected, or the new last one: deleting row 2 of 3 leaves 2
        // entries and gives min(2, 1) = 1. Delete can so be pressed repeatedly.
        const int next = std::min(row, count - 1);
        LBAttach0091->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    }
    UpdateAttachButton();
}

void TSendDlg::RemoveSelectedAttachments()
{
    // selectedItems returns a list of its own, so rows can go while it is walked; the row is asked
    // anew for each entry because earlier removals shift it.
    for (QListWidgetItem *item : LBAttach0091->selectedItems())
        delete LBAttach0091->takeItem(LBAttach0091->row(item));
    UpdateAttachButton();
}

void TSendDlg::PasteAttachments()
{
    // PasteFileLinks gets a list that starts with the entries already shown; addAttachments skips
    // those on the way back.
    std::vector<std::string> files = AttachedFiles();
    if (!core::PasteFileLinks(files))
        return;
    ListHeightKeeper keep(SplitterAttach);
    addAttachments(files);
    UpdateAttachButton();
}

void TSendDlg::CopySelectedAttachments() const
{
    // Walking the rows gives the files in list order, whatever the order of selection. With
    // nothing selected the clipboard stays as it is.
    std::vector<std::string> files;
    for (int i = 0; i < LBAttach0091->count(); ++i)
        if (LBAttach0091->item(i)->isSelected())
            files.push_back(Cp1252::fromQString(LBAttach0091->item(i)->text()));
    if (!files.empty())
        core::CopyFilesToClipboard(files);
}

bool TSendDlg::AcceptsFileDrops() const
{
    // A drop made while the picker is open would be lost, as its OK replaces the list.
    // DestinationChanged enables Pmailtype just for a destination with an "@", so a fax takes no
    // files.
    return OpenAttachmentsForm() == nullptr && Pmailtype->isEnabled();
}

// Returns true once at least one dropped path exists, even if it was listed already and nothing is
// added.
bool TSendDlg::DropFiles(const QMimeData *data)
{
    if (!AcceptsFileDrops())
        return false;
    const std::vector<std::string> files = droppedFiles(data);
    if (files.empty())
        return false;
    {
        ListHeightKeeper keep(SplitterAttach);
        addAttachments(files);
    }
    UpdateAttachButton();
    core::ForceForegroundWindow(this);
    return true;
}

void TSendDlg::ShowPdfHistory()
{
    // The window puts its files into a list of its own; they join the dialog's list when it
    // goes, and the list lives as long as the window does.
    auto target = std::make_shared<std::vector<std::string>>(AttachedFiles());
    ShowPDFHistory(JobId, DatabaseFolder, target.get(), this);
    TOrdersPDFHistory *window = PDFHistoryWindow();
    // Unless the open window works on this very list, nothing is connected and target ends with
    // this call.
    if (!window || window->Target != target.get())
        return;
    // This empty handler ties a share of target to the window itself: if LBAttach0091 goes first,
    // the connection below ends with its share, and the window's Target would point to freed
    // memory.
    connect(window, &QObject::destroyed, window, [target] {});
    connect(window, &QObject::destroyed, LBAttach0091, [this, target] {
        ListHeightKeeper keep(SplitterAttach);
        addAttachments(*target);
        UpdateAttachButton();
    });
}

void TSendDlg::updateAttachmentMenu()
{
    const bool mail = Pmailtype->isEnabled();
    const bool files = LBAttach0091->count() > 0;
    MNU_AttachPaste->setEnabled(mail);
    MNU_AttachRemove->setEnabled(mail && files);
    MNU_AttachCopy->setEnabled(mail && files);
    MNU_PdfHistory->setVisible(JobId != 0 && mail);
    MNU_AttachWindow->setVisible(mail);
    // Each folder entry also needs its own key: an order number that is not empty, or an address
    // id other than 0.
    const bool manager = mail && IsKX7Available();
    MNU_OrderDocuments->setEnabled(manager && !KX7Data.Order.OrderNumber.empty());
    MNU_AddressDocuments->setEnabled(manager && KX7Data.Adress.AdressId != 0);
}

void TSendDlg::updateAttachmentHint()
{
    // There may be no current entry, or one that is not selected; either case shows the fixed
    // text.
    QListWidgetItem *item = LBAttach0091->currentItem();
    LBAttach0091->setToolTip(item && item->isSelected() ? item->text()
                                                        : QStringLiteral("Keine Anh\u00e4nge"));
}

bool TSendDlg::attachmentEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == LBAttach0091 && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is removed so that Del and Ins on the number pad count as the plain
        // keys; with Shift, Ctrl or Alt they do not match.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            DeleteCurrentAttachment();
            return true;
        }
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            ShowAttachmentsForm();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            // For a fax nothing is pasted, yet the key is still consumed.
            if (Pmailtype->isEnabled())
                PasteAttachments();
            return true;
        }
        return false;
    }
    if (watched == LBAttach0091->viewport() && type == QEvent::MouseButtonDblClick) {
        ShowAttachmentsForm();
        return true;
    }
    if (watched == BlinkInt && type == QEvent::MouseButtonPress) {
        ShowAttachmentsForm();
        return true;
    }
    if (watched == fpnoattachemts1 && type == QEvent::MouseButtonPress) {
        if (Pmailtype->isEnabled()) {
            const QPoint below = fpnoattachemts1->mapToGlobal(QPoint(0, fpnoattachemts1->height()));
            oxPopupMenu1->Popup(below.x(), below.y());
        }
        return true;
    }
    if (watched == this || watched == LBAttach0091->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // Both drag events derive from QDropEvent, so one cast serves them. Here just the
            // presence of links is tested; whether the files exist is found out on the drop.
            auto *drag = static_cast<QDropEvent *>(event);
            if (AcceptsFileDrops() && drag->mimeData() && drag->mimeData()->hasUrls()) {
                // Copy is forced so that the source does not take the drop for a move and remove
                // its files.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->setDropAction(Qt::IgnoreAction);
                drag->ignore();
            }
            return true;
        }
        if (type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (DropFiles(drop->mimeData())) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
    }
    return false;
}

} // namespace office
