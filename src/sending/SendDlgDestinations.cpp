// The destination side of the send dialog: applying a destination entry, the entry texts, the
// Bcc row and the switch between the mail and the fax look.
#include "core/FileLinks.h"
#include "core/TextUtils.h"
#include "editor/documents/FullMemoForm.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "sending/EmailParser.h"
#include "sending/Logging.h"
#include "sending/SendDlg.h"
#include "sending/SendPopupMenu.h"
#include "sending/SendProviders.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBox.h"
#include "ui/RichEditWithLinks.h"
#include "ui/SuggestListBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPolygonF>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <cmath>

#include <exception>

namespace office {

using platform::Cp1252;

namespace {

const QColor kMailBack(0xEF, 0xE9, 0xE0);
const QColor kFaxBack(0xD3, 0xD3, 0xD3);
const QColor kGreyText(0x80, 0x80, 0x80);
const QColor kAttachNone(0xF0, 0xFB, 0xFF);

const char kFurtherFile[] = "ADDMAILADRESSES.TXT";
// Stands last in the combo and is recognised by that position, not by its text; see
// FurtherRecipientChosen.
const char kEditFurther[] = "Bearbeiten..";

// HTML in Windows-1252 bytes; ApplyEntry appends the missing paths, each with a line break tag.
const char kMissingFiles[] = "<FONT size=\"10\"><B>Warnung:</B></FONT> <BR>Folgende Anh\xE4nge "
                             "sind nicht auffindbar:<BR>";
const char kMissingHelp[] = "Die fehlenden Anh\xE4nge wurden anscheinend gel\xF6scht oder "
                            "verschoben. Diese Anh\xE4nge wurden aus der Liste derzu sendenden "
                            "Anh\xE4nge entfernt.";

enum TLookGlyph { lgFax, lgMail, lgProvider, lgEmpty };

// The four glyphs of the "Weiter" button: fax, mail, send provider and empty destination.
QImage lookGlyph(TLookGlyph kind)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case lgFax:
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(230, 230, 230));
        // Corners at half pixels keep the outline sharp despite antialiasing: a pen of width 1
        // centred on 1.5 covers exactly the pixel from 1 to 2.
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawLine(QPointF(4, 10), QPointF(12, 10));
        break;
    case lgMail:
        p.setPen(QPen(QColor(0, 70, 160), 1));
        p.setBrush(QColor(255, 250, 225));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
        break;
    case lgProvider:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        // An arrow to the right: the shaft runs from x 2 to 9, the head widens there to y 1.5 and
        // 14.5 and ends in the tip at (15, 8).
        p.drawPolygon(QPolygonF({{2, 5}, {9, 5}, {9, 1.5}, {15, 8}, {9, 14.5}, {9, 11}, {2, 11}}));
        break;
    case lgEmpty:
        p.setPen(QPen(QColor(128, 128, 128), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        break;
    }
    return image;
}

// The account glyphs: the first (default) account and every other one.
QIcon accountGlyph(bool first)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (first) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({{4.5, 8}, {7, 11}, {11.5, 5}}));
    } else {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 8.5}, {14.5, 3.5}}));
    }
    return QIcon(pixmap);
}

// An account entry: its glyph, 3 pixels of space and the caption; black on white unless
// selected.
class AccountDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Focus alone is enough for the highlight colours, even without a selection.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette &palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight) : Qt::white);
        const int glyph = 16;
        // Centres the glyph: in a row 20 high it starts (20 - 16) / 2 = 2 below the top.
        const QRect glyphRect(option.rect.left() + 2,
                              option.rect.top() + (option.rect.height() - glyph) / 2,
                              glyph,
                              glyph);
        accountGlyph(index.row() == 0).paint(painter, glyphRect);
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        // QRect::right is the last pixel inside. With the row starting at 0 the glyph covers 2 to
        // 17, and 17 + 1 + 3 puts the text at 21.
        const QRect textRect
            = option.rect.adjusted(glyphRect.right() + 1 + 3 - option.rect.left(), 0, 0, 0);
        painter->drawText(textRect,
                          Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(
                              index.data().toString(), Qt::ElideRight, textRect.width()));
    }
};

// The text of destination entry `index` as the list shows it.
std::string entryCaption(const TSendDlg &dialog, int index)
{
    // A row that does not exist gives an empty caption, so the callers need no test of their own.
    QListWidgetItem *item = dialog.FlatListBox_FaxNedit->item(index);
    if (!item)
        return {};
    const std::string entry = Cp1252::fromQString(item->text());
    TSDObject destination;
    // The parser gets the entry wrapped in brackets, as in ApplyEntry, but no accounts, since just
    // the text is wanted here. If Untagged comes back empty, the raw entry is shown.
    destination.ParseDestination("[ " + entry + " ]", nullptr);
    std::string text = destination.Untagged.empty() ? entry : destination.Untagged;
    dialog.DecorateEntry(index, text);
    return text;
}

// A destination entry: prepared sends on grey, the others on white; a send provider with its
// own picture.
class EntryDelegate final : public QStyledItemDelegate
{
public:
    // The list widget is the parent and deletes the delegate; the dialog is only borrowed and must
    // outlive it.
    EntryDelegate(TSendDlg *dialog)
        : QStyledItemDelegate(dialog->FlatListBox_FaxNedit)
        , m_dialog(dialog)
    {}

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette &palette = option.palette;
        // Selection is tested first, so a selected prepared send shows the highlight and not its
        // grey.
        const QColor back = selected ? palette.color(QPalette::Highlight)
                            : index.row() < m_dialog->DefinitionCount ? QColor(0xE2, 0xE2, 0xE2)
                                                                      : QColor(Qt::white);
        // Pen and font are changed below; the restore at the end hands the painter back as it
        // came, so the next row is not affected.
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        painter->setFont(option.font);
        const std::string text = entryCaption(*m_dialog, index.row());
        // One is added because QRect names the last pixel inside: left 10 and width 100 give
        // right() = 109, passed on as 110.
        platform::Rect rect{option.rect.left(),
                            option.rect.top(),
                            option.rect.right() + 1,
                            option.rect.bottom() + 1};
        bool drawn = false;
        // If the provider's picture is not drawn, drawn stays false and the plain caption appears
        // instead.
        if (IsSendProvider(text)) {
            platform::Canvas canvas(painter);
            drawn = DrawSendProviderCaption(text, rect, canvas);
        }
        if (!drawn) {
            const QRect inner = option.rect.adjusted(1, 0, -1, 0);
            painter->drawText(inner,
                              Qt::AlignVCenter | Qt::AlignLeft,
                              option.fontMetrics.elidedText(
                                  Cp1252::toQString(text), Qt::ElideRight, inner.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width comes from the base class, the height from the font: a font height of 15 gives
        // 15 * 1.2 = 18.
        return {size.width(), static_cast<int>(std::lround(option.fontMetrics.height() * 1.2))};
    }

private:
    TSendDlg *m_dialog;
};

void setBackground(QWidget *widget, const QColor &color)
{
    // Widgets fill from different palette roles: edits from Base, buttons from Button, plain
    // widgets from Window. Setting the three lets DestinationChanged pass mixed widgets; the auto
    // fill makes those without a ground of their own paint one.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setReadOnly(QWidget *widget, bool readOnly)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setReadOnly(readOnly);
    else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A combo has no read-only state: it takes no mouse and no focus while read-only.
        combo->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
        combo->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
        // Stored as a dynamic property, since QComboBox has none of this name.
        combo->setProperty("readOnly", readOnly);
    }
}

// Up and Down in the destination edit walk the destination list; a double click on an address
// edit opens its addresses in the large window.
class DestinationKeys final : public QObject
{
public:
    DestinationKeys(TSendDlg *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {}

protected:
    // One filter serves the list viewport and the four edits, so each branch checks the event type
    // and the widget it is meant for. Returning true keeps the event from the widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip
            && watched == m_dialog->FlatListBox_FaxNedit->viewport()) {
            // Shows the whole caption, which the row itself may have cut short; away from the
            // entries an open tooltip is taken down.
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = m_dialog->FlatListBox_FaxNedit->indexAt(help->pos());
            if (index.isValid())
                QToolTip::showText(help->globalPos(),
                                   Cp1252::toQString(entryCaption(*m_dialog, index.row())),
                                   m_dialog->FlatListBox_FaxNedit->viewport());
            else
                QToolTip::hideText();
            return true;
        }
        if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            && watched == m_dialog->edsubject) {
            // The subject keeps its selection while text is dragged over it: the drop
            // replaces it.
            auto *drag = static_cast<QDropEvent *>(event);
            // A drag without text is left to the edit itself.
            if (!drag->mimeData()->hasText())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            auto *edit = qobject_cast<QLineEdit *>(watched);
            // A drop of files can carry text as well, so links are tested too: such a drop is
            // passed on and not entered as an address.
            if (!edit || !drop->mimeData()->hasText() || drop->mimeData()->hasUrls())
                return false;
            m_dialog->DropTextOn(edit, drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        // The subject is excepted and keeps the usual double click, which selects a word.
        if (event->type() == QEvent::MouseButtonDblClick && watched != m_dialog->edsubject) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                m_dialog->EditAddressesInWindow(edit);
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress || watched != m_dialog->FlatEdit_faxnumber_)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and Alt combinations pass through. Shift is not tested, so Shift with an arrow
        // steps through the list too.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return false;
        // While suggestions are open the arrows belong to them.
        if (m_dialog->SuggestPopupShown())
            return false;
        m_dialog->MoveEntry(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }

private:
    TSendDlg *m_dialog;
};

} // namespace

// Must run once, with the widgets in place: a second call would double the connections, and a
// click would then apply its entry twice.
void TSendDlg::setupDestinations()
{
    // The index is dropped because ApplyEntry reads the current row itself, so the row has to be
    // set before this is called.
    OnApplyDestination = [](TSendDlg &dialog, int) { dialog.ApplyEntry(); };
    OnDestinationChange = [](TSendDlg &dialog) { dialog.DestinationChanged(); };
    OnLoadFurtherRecipients = [](TSendDlg &dialog) { dialog.LoadFurtherRecipients(); };
    // activated fires for a choice by the user, not for changes by the program, so refilling the
    // combo does not lead back here.
    connect(secondsenderlst, &QComboBox::activated, this, [this](int index) {
        FurtherRecipientChosen(index);
    });

    connect(FlatListBox_FaxNedit, &QListWidget::itemClicked, this, [this] { ApplyEntry(); });
    // textChanged also fires on setText, so ApplyEntry and DropTextOn update the look without
    // calling DestinationChanged themselves.
    connect(FlatEdit_faxnumber_, &QLineEdit::textChanged, this, [this] { DestinationChanged(); });
    connect(edsubject, &QLineEdit::textChanged, this, [this] { DestinationChanged(); });
    auto *keys = new DestinationKeys(this);
    AddressPopupMenu = new TSendPopupMenu(this);
    for (TDCChoiceEdit *edit : {FlatEdit_faxnumber_, DCCC, DCBCC})
        widgets::AttachTextPopupMenu(edit, AddressPopupMenu);
    DCAC->setItemDelegate(new AccountDelegate(DCAC));
    FlatListBox_FaxNedit->setItemDelegate(new EntryDelegate(this));
    FlatListBox_FaxNedit->viewport()->installEventFilter(keys);
    // The closed combo shows the glyph of the chosen entry.
    auto glyphs = [this] {
        // Inserting or removing a row can change which account is first, so the glyphs are set
        // anew for the whole combo.
        for (int i = 0; i < DCAC->count(); ++i)
            DCAC->setItemIcon(i, accountGlyph(i == 0));
    };
    // Setting an icon signals changed data, not changed rows, so the handler does not trigger
    // itself.
    connect(DCAC->model(), &QAbstractItemModel::rowsInserted, this, glyphs);
    connect(DCAC->model(), &QAbstractItemModel::rowsRemoved, this, glyphs);
    for (TDCChoiceEdit *edit : {FlatEdit_faxnumber_, DCCC, DCBCC, edsubject})
        edit->installEventFilter(keys);

    // Arrow keys on a focused flat button walk the list instead of moving the focus; a letter
    // typed there goes on at the end of the destination.
    for (widgets::TFlatButton *button : findChildren<widgets::TFlatButton *>()) {
        // accept set to false keeps the button from moving the focus. Buttons created after this
        // loop get none of these handlers.
        button->OnUp = [this](widgets::TFlatButton *, bool &accept) {
            accept = false;
            MoveEntry(-1);
        };
        button->OnDown = [this](widgets::TFlatButton *, bool &accept) {
            accept = false;
            MoveEntry(1);
        };
        button->OnAlpha = [this](widgets::TFlatButton *, quint16 key) {
            FlatEdit_faxnumber_->setText(FlatEdit_faxnumber_->text() + QChar(key));
        };
    }
}

void TSendDlg::MoveEntry(int step)
{
    // The walk does not wrap round. With nothing current the row is -1: a step down reaches row 0,
    // a step up gives -2 and is refused.
    const int row = FlatListBox_FaxNedit->currentRow() + step;
    if (row < 0 || row >= FlatListBox_FaxNedit->count())
        return;
    // Comes before ApplyEntry, which takes its index from the current row.
    FlatListBox_FaxNedit->setCurrentRow(row);
    ApplyEntry();
}

void TSendDlg::DecorateEntry(int index, std::string &text) const
{
    // Entries from DefinitionCount on keep their text. Below it, index 0 with the text Muster and
    // an item captioned Angebot becomes "[1] Muster [Angebot]"; without a caption the last part is
    // missing.
    if (index >= DefinitionCount)
        return;
    text = "[" + std::to_string(index + 1) + "] " + text;
    if (const TAttachment *item = Attachments.Item(index); item && !item->Caption.empty())
        text += " [" + item->Caption + "]";
}

// Carries the current entry into the fields: recipient first, which sets the look through
// DestinationChanged, then copies, account, subject and body. The files come last, so an error
// among them leaves the rest applied.
void TSendDlg::ApplyEntry()
{
    const int index = FlatListBox_FaxNedit->currentRow();
    if (index < 0)
        return;
    const std::string entry = Cp1252::fromQString(FlatListBox_FaxNedit->item(index)->text());
    // Drops the account of the entry applied before; the one this entry names is looked up further
    // down.
    if (DCAC->count() > 0)
        DCAC->setCurrentIndex(0);
    TSDObject destination;
    destination.ParseDestination("[ " + entry + " ]", &AccountItems);
    FlatEdit_faxnumber_->setText(
        Cp1252::toQString(destination.Untagged.empty() ? entry : destination.Untagged));
    SC_ReadReceiptTo->setChecked(destination.ReadReceipt);
    SetPriority(destination.Priority);
    // With MAPI the mail program owns the copies: they are left as they are.
    if (!MapiMode) {
        // The Bcc row is shown just for an entry that has a Bcc, so one opened by an earlier entry
        // closes again.
        if (destination.Bcc.empty())
            HideBcc();
        else
            ShowBcc();
        DCCC->setText(Cp1252::toQString(destination.Cc));
        DCBCC->setText(Cp1252::toQString(destination.Bcc));
        // The To part joins behind the text, parted by a space: A in the field and B in To give "A
        // B". This runs DestinationChanged again, so an "@" in To alone is enough for the mail
        // look.
        if (!destination.To.empty())
            FlatEdit_faxnumber_->setText(
                Cp1252::toQString(core::Trim(Cp1252::fromQString(FlatEdit_faxnumber_->text())) + " "
                                  + destination.To));
    }
    // The first account of this name wins; -1 stands for none. The position in AccountItems serves
    // as the combo index below, so both must keep the same order. An unknown name, or a position
    // past the end of the combo, falls back to row 0.
    int account = -1;
    for (std::size_t i = 0; i < AccountItems.size(); ++i)
        if (AccountItems[i].Account && AccountItems[i].Account->Name == destination.Account) {
            account = static_cast<int>(i);
            break;
        }
    if (DCAC->count() > 0)
        DCAC->setCurrentIndex(account >= 0 && account < DCAC->count() ? account : 0);

    // An entry without an item of its own gets no subject, text or files of another entry.
    // The texts were set by the program: no suggestion list stays open under them.
    for (widgets::TSuggestListBox *box : {FaxSuggest, CcSuggest, BccSuggest})
        if (box)
            box->ClosePopup();

    // There may be no item for this index, so each use below tests the pointer.
    const TAttachment *item = Attachments.Item(index);
    // An item with an empty subject is treated like no item: CurrentSubject fills the field.
    SetSubject(item && !item->Subject.empty() ? item->Subject : CurrentSubject());
    if (item && !item->Text.empty()) {
        SetBodyText(item->Text);
    } else if (index >= DefinitionCount) {
        // Without a text of the entry's own, scpdf brings the body from GetBodyWithSalutation and
        // marks it as changed, while schtml brings back InitialBody and clears the mark. With
        // neither checked, the body stays. A prepared send without a text does not get here and
        // keeps the body as well.
        if (scpdf->Checked()) {
            std::string body;
            GetBodyWithSalutation(body);
            SetBodyText(body);
            BodyChanged = true;
        } else if (schtml->Checked()) {
            SetBodyText(InitialBody);
            BodyChanged = false;
        }
    }

    // Past the end of Attachments the files already listed stay; before it the list is replaced,
    // and a null item leaves it empty.
    if (index >= Attachments.Count())
        return;
    // An error is logged and stopped here instead of leaving an event handler; the list may then
    // be filled only in part.
    try {
        LBAttach0091->clear();
        std::string missing;
        for (const std::string &file : item ? item->Files : std::vector<std::string>{}) {
            // Paths that cannot be resolved are left out and gathered, so the user gets one box
            // after the loop and not one per file.
            if (core::IsResolvableLink(file))
                LBAttach0091->addItem(Cp1252::toQString(file));
            else
                missing += file + "<BR>";
        }
        if (!missing.empty())
            widgets::ShowInfoBox(kMissingFiles + missing, kMissingHelp);
        FlatButtonAttach->setColorBorder(LBAttach0091->count() > 0 ? QColor(Qt::red) : kAttachNone);
    } catch (const std::exception &error) {
        qCWarning(lcOffice) << "attachments of destination entry" << index
                            << "not applied:" << error.what();
    }
}

void TSendDlg::ShowBcc()
{
    ArrangeBccRows(true);
    // In ApplyEntry, DestinationChanged may have run while the row was still hidden and switched
    // the field off, so showing the row has to enable it again.
    DCBCC->setEnabled(true);
}

void TSendDlg::HideBcc()
{
    ArrangeBccRows(false);
    DCBCC->setEnabled(false);
}

// Derives the whole look from the destination text and the modes, so it can run on each keystroke
// and be repeated without harm.
void TSendDlg::DestinationChanged()
{
    const std::string destination = Cp1252::fromQString(FlatEdit_faxnumber_->text());
    // An "@" anywhere makes the destination a mail; digits, a provider's name without one and an
    // empty field get the fax look.
    const bool mail = destination.find('@') != std::string::npos;
    // This enabled state doubles as the mail flag of the attachment side: AcceptsFileDrops,
    // updateAttachmentMenu and attachmentEvent read it back.
    Pmailtype->setEnabled(mail);
    SC_ReadReceiptTo->setEnabled(mail);
    FPRIO->setEnabled(mail);

    const QColor back = mail ? kMailBack : kFaxBack;
    const QColor label = mail ? QColor(Qt::blue) : kGreyText;
    const QColor text = mail ? QColor(Qt::black) : kGreyText;
    fpnoattachemts1->setText(Cp1252::toQString("Anh\xE4nge einf\xFCgen"));
    setBackground(fpnoattachemts1, mail ? QColor(Qt::white) : kFaxBack);
    SetLookTextColor(fpnoattachemts1, mail ? QColor(Qt::blue) : kGreyText);
    QFont font = fpnoattachemts1->font();
    font.setUnderline(mail);
    fpnoattachemts1->setFont(font);
    for (QWidget *w : {static_cast<QWidget *>(Pmailtype),
                       static_cast<QWidget *>(subbody),
                       static_cast<QWidget *>(sctxt),
                       static_cast<QWidget *>(schtml),
                       static_cast<QWidget *>(scpdf)})
        setBackground(w, back);
    for (QWidget *w : {Label4, Label3, Lbf})
        SetLookTextColor(w, label);
    for (QWidget *w : {static_cast<QWidget *>(subbody),
                       static_cast<QWidget *>(fsbrfan),
                       static_cast<QWidget *>(FlatButtonAttach),
                       static_cast<QWidget *>(sctxt),
                       static_cast<QWidget *>(schtml),
                       static_cast<QWidget *>(scpdf),
                       static_cast<QWidget *>(edsubject)})
        SetLookTextColor(w, text);
    const bool copies = mail && !MapiMode;
    for (QWidget *w : {static_cast<QWidget *>(DCBCC),
                       static_cast<QWidget *>(DCCC),
                       static_cast<QWidget *>(DCAC),
                       static_cast<QWidget *>(FBCCHIDESHOW)})
        w->setEnabled(copies);
    // A hidden Bcc row stays switched off whatever the look.
    if (!BccVisible)
        DCBCC->setEnabled(false);

    // Later tests win: an empty text replaces the fax glyph, and a provider replaces whatever was
    // chosen before.
    TLookGlyph glyph = mail ? lgMail : lgFax;
    if (core::Trim(destination).empty())
        glyph = lgEmpty;
    const bool provider = IsSendProvider(destination);
    // The user cannot type over a provider's name, but setText still works on a read-only edit:
    // applying another entry replaces the name and runs this method again, which unlocks the
    // field.
    FlatEdit_faxnumber_->setReadOnly(provider);
    QFont editFont = FlatEdit_faxnumber_->font();
    editFont.setBold(provider);
    FlatEdit_faxnumber_->setFont(editFont);
    if (provider)
        glyph = lgProvider;
    FlatButton_change_faxnumber->setGlyph(lookGlyph(glyph));
    // Read-only is kept apart from the enabled state above: that one follows the mail look, this
    // one the provider and MAPI.
    for (QWidget *w : {static_cast<QWidget *>(DCBCC),
                       static_cast<QWidget *>(DCCC),
                       static_cast<QWidget *>(DCAC)})
        setReadOnly(w, provider || MapiMode);

    // A filled combo without a choice falls back to the default account in row 0.
    if (DCAC->currentIndex() < 0 && DCAC->count() > 0)
        DCAC->setCurrentIndex(0);
}

namespace {

// A character of an address the job cannot carry: it stays in the address, so the check on
// "Weiter" refuses the address instead of the address losing it.
bool keptInAddress(char32_t c)
{
    // Within ASCII just letters, digits and these four signs belong to an address; a space,
    // bracket, comma or colon ends it.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '-' || c == '.' || c == '@' || c == '_';
    // Beyond ASCII a letter or digit is kept if Windows-1252 lacks it: U+0142 stays in the
    // address, while U+00E4, which has a byte there, ends it.
    return Cp1252::fromUnicode(c) < 0 && QChar::isLetterOrNumber(c);
}

// The address around the first "@" of a dropped text, as the suite's address extraction cuts
// it; the whole trimmed text when it holds no "@".
QString droppedAddress(const QString &dropped)
{
    // Split into whole code points, so a character outside the 16-bit range is tested as one and
    // not cut in half.
    const QList<uint> text = dropped.trimmed().toUcs4();
    const qsizetype at = text.indexOf('@');
    if (at < 0)
        return dropped.trimmed();
    qsizetype left = at;
    // Walks outwards from the "@" in both directions. In "<ab@cd>;" the "@" is at 3; left stops at
    // 1 behind the bracket, right at 6 before the other, and mid(1, 5) gives "ab@cd".
    while (left > 0 && keptInAddress(text[left - 1]))
        --left;
    qsizetype right = at + 1;
    while (right < text.size() && keptInAddress(text[right]))
        ++right;
    const QList<uint> part = text.mid(left, right - left);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size());
}

// Carries the characters Windows-1252 lacks through the byte-wise address formatting: each
// becomes a numbered mark of bytes that never separate words, and comes back in its place.
class ForeignMarks final
{
public:
    // The marks are numbers into m_chars, so decode has to be called on the same object that
    // encoded the text.
    std::string encode(const QString &text)
    {
        std::string bytes;
        for (const char32_t c : text.toUcs4()) {
            const int byte = Cp1252::fromUnicode(c);
            // The mark's own byte would be read as a mark: it is carried as one too.
            if (byte >= 0 && byte != kMark) {
                bytes += static_cast<char>(byte);
                continue;
            }
            // The first foreign character becomes the mark byte, the digit 0 and the mark byte
            // again; the next one carries 1, and so on.
            bytes += static_cast<char>(kMark) + std::to_string(m_chars.size())
                     + static_cast<char>(kMark);
            m_chars.push_back(c);
        }
        return bytes;
    }

    QString decode(std::string_view bytes) const
    {
        std::u32string text;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // A mark byte without a partner behind it leaves close at npos and is converted like
            // an ordinary byte.
            const std::size_t close = byte == kMark ? bytes.find(static_cast<char>(kMark), i + 1)
                                                    : std::string_view::npos;
            if (close != std::string_view::npos) {
                // Reads the decimal number between the marks: "12" gives 1 * 10 + 2 = 12. The
                // formatting in between must leave these digits untouched.
                std::size_t index = 0;
                for (const char digit : bytes.substr(i + 1, close - i - 1))
                    index = index * 10 + static_cast<std::size_t>(digit - '0');
                // A number without a stored character gives a question mark instead of reading
                // past the end.
                text += index < m_chars.size() ? m_chars[index] : U'?';
                i = close + 1;
                continue;
            }
            text += Cp1252::toUnicode(byte);
            ++i;
        }
        return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    // Windows-1252 assigns no character to this byte, so ordinary text does not contain it.
    static constexpr int kMark = 0x81;
    std::vector<char32_t> m_chars;
};

} // namespace

void TSendDlg::DropTextOn(QLineEdit *edit, const QString &text)
{
    // The subject takes the dropped text unchanged; insert replaces a selection, which is why the
    // filter preserves it during the drag.
    if (edit == edsubject) {
        edit->insert(text);
        return;
    }
    const QString address = droppedAddress(text);
    const QString current = edit->text();
    if (address.isEmpty())
        return;
    // An address already contained in the field is not added again; the beep tells the user why
    // nothing changed. The comparison respects case.
    if (current.contains(address)) {
        QApplication::beep();
        return;
    }
    // A field that is empty or holds just spaces takes the address alone; otherwise it follows the
    // present text after a space.
    edit->setText(current.trimmed().isEmpty() ? address : current + QLatin1Char(' ') + address);
}

void TSendDlg::EditAddressesInWindow(QLineEdit *edit)
{
    // The window edits what the field holds; a character the job cannot carry is refused by
    // the check on "Weiter", never turned into "?" on the way.
    ForeignMarks marks;
    std::string formatted;
    TEmailLineParser parser;
    parser.FormatAddresses(marks.encode(edit->text()), formatted);
    // Starts with one empty line, so that lines.back() is valid from the first character and an
    // empty field still gives the window a line.
    std::vector<std::string> lines(1);
    for (const char c : formatted) {
        // The window shows one address per line without angle brackets: "<a>,<b>" becomes the
        // lines a and b.
        if (c == '<' || c == '>')
            continue;
        if (c == ',')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    QStringList shown;
    // Decoding comes last, after the bytes have been split and trimmed, because both steps work on
    // Windows-1252.
    for (const std::string &line : lines)
        shown.append(marks.decode(core::Trim(line)));
    // The window edits shown in place. A result other than 1 leaves the field as it was.
    if (ShowFullMemoForm(1,
                         0,
                         0,
                         shown,
                         "Bearbeiten",
                         20000,
                         0,
                         0,
                         0,
                         "TSendTargetChanger.Send.Editor.Adress",
                         1,
                         {})
        != 1)
        return;
    // Lines go back into the field parted by spaces, not by the commas they were split at.
    QString joined;
    for (const QString &line : shown) {
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        joined += line;
    }
    // Brackets typed in the window are taken out too, so the field never gets them from here.
    joined.remove(QLatin1Char('<'));
    joined.remove(QLatin1Char('>'));
    edit->setText(joined);
}

namespace {

// The further recipients are common to all document types: no prefix.
TMailTextConnectPath furtherRecipientsPath(const TMailTextConnectPath &texts)
{
    // Works on a copy, so clearing the prefix does not touch the path that MailTexts uses for the
    // other texts.
    TMailTextConnectPath path;
    path.Assign(texts);
    path.Prefix.clear();
    return path;
}

} // namespace

void TSendDlg::LoadFurtherRecipients()
{
    std::vector<std::string> addresses;
    // Without MailTexts there is nothing to load from, and the combo offers just the edit entry.
    if (MailTexts)
        furtherRecipientsPath(*MailTexts).LoadText(addresses, kFurtherFile);
    secondsenderlst->clear();
    for (const std::string &address : addresses)
        secondsenderlst->addItem(Cp1252::toQString(address));
    // Must stay the last entry, since FurtherRecipientChosen takes the last row for the edit
    // command.
    secondsenderlst->addItem(Cp1252::toQString(kEditFurther));
}

void TSendDlg::FurtherRecipientChosen(int index)
{
    const int last = secondsenderlst->count() - 1;
    if (index < 0 || index > last)
        return;
    // An address replaces the whole destination instead of joining it, and setText brings the look
    // up to date through DestinationChanged.
    if (index < last) {
        FlatEdit_faxnumber_->setText(secondsenderlst->itemText(index));
        return;
    }
    // Taken out first, so that the loop below collects addresses alone and the edit entry is not
    // offered for editing or saved as a recipient.
    secondsenderlst->removeItem(last);
    std::vector<std::string> lines;
    for (int i = 0; i < secondsenderlst->count(); ++i)
        lines.push_back(Cp1252::fromQString(secondsenderlst->itemText(i)));
    if (ShowFullMemoForm(1,
                         1,
                         0,
                         lines,
                         "Emailadressen bearbeiten",
                         20000,
                         0,
                         0,
                         0,
                         "TSendTargetChanger.SecondSenderList.Editor",
                         1,
                         {})
            == 1
        && MailTexts) {
        // Reached when the window returns 1 and MailTexts is set; otherwise the edited lines are
        // dropped and the combo keeps its addresses. The combo is refilled from the lines just
        // saved, so both agree.
        furtherRecipientsPath(*MailTexts).SaveText(lines, kFurtherFile);
        secondsenderlst->clear();
        for (const std::string &address : lines)
            secondsenderlst->addItem(Cp1252::toQString(address));
    }
    // Puts the edit entry back in last place, whether the window was accepted or not.
    secondsenderlst->addItem(Cp1252::toQString(kEditFurther));
}

} // namespace office
