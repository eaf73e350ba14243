/*
 * Builds the edit menu and carries its commands to whichever widget it was opened for. PopupFor
 * stores the widget in PopupComponent, opening the menu runs UpdateItems, and a click on a
 * standard entry goes through ItemClick to a slot of that widget called by name. Symbols take a
 * longer way: dialog, InsertText, clipboard, then the widget's paste slot. PopupComponent turns
 * null when the widget is destroyed, so the methods that use it check it first.
 */
#include "ui/menus/TextPopupMenu.h"

#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/SymbolDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace widgets {

TTextoxPopupMenu::TTextoxPopupMenu(QObject *owner)
    : ToxPopupMenu(owner)
{
    setOwnerDraw(false);
    ApplyStandardMenuLook(*this, "Text bearbeiten", platform::clYellow);
    m_cut = makeItem("Ausschneiden", "UICUTTEXT0", true);
    m_copy = makeItem("Kopieren", "UICOPYTEXT0", true);
    // \xFC is the Windows-1252 code of the u umlaut; the escape ends there because g is not a hex
    // digit.
    m_paste = makeItem("Einf\xFCgen", "UIPASTETEXT0", true);
    m_separator = makeItem("-", nullptr, false);
    m_selectAll = makeItem("Alles markieren", nullptr, true);
    m_symbol = makeItem("Symbol einf\xFCgen", nullptr, true);
    // Taken before a descendant's constructor can add entries and not updated later, so it stays
    // the same after AddItem or ClearItems.
    m_standardItemCount = Items()->Count();
    // Through the virtual slots, so a descendant's overrides are the handlers.
    OnPopup = [this](ToxPopupMenu *) { UpdateItems(); };
}

TTextoxPopupMenu::~TTextoxPopupMenu() = default;

// The item tree owns the new item; the returned pointer is only a reference to it.
TMenuItem *
TTextoxPopupMenu::makeItem(const std::string &caption, const char *bitmap, bool clickable)
{
    auto item = std::make_unique<TMenuItem>();
    item->setCaption(caption);
    // A null name must not reach TextMenuBitmap, since a std::string cannot be made from a null
    // pointer.
    if (bitmap)
        item->setBitmap(TextMenuBitmap(bitmap));
    if (clickable)
        item->OnClick = [this](TMenuItem *sender) { ItemClick(sender); };
    return Items()->Add(std::move(item));
}

void TTextoxPopupMenu::PopupFor(QWidget *control, const QPoint &globalPos)
{
    // Must come before Popup, because UpdateItems reads it while the menu opens.
    PopupComponent = control;
    Popup(globalPos.x(), globalPos.y());
}

int TTextoxPopupMenu::SelectionLength() const
{
    QWidget *control = PopupComponent;
    if (!control)
        return 0;
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->selectionLength();
    // The start is never behind the end, whichever way the user selected: from 5 back to 2 gives 5
    // - 2 = 3.
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return text->textCursor().selectionEnd() - text->textCursor().selectionStart();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        return plain->textCursor().selectionEnd() - plain->textCursor().selectionStart();
    // Other text widgets tell their selection through the usual property, when they have it.
    const QVariant selected = control->property("selectedText");
    return selected.isValid() ? static_cast<int>(selected.toString().size()) : 0;
}

bool TTextoxPopupMenu::IsReadOnly() const
{
    QWidget *control = PopupComponent;
    if (!control)
        return true;
    // A widget that does not tell its state counts as read-only, which keeps the changing commands
    // disabled for it.
    const QVariant readOnly = control->property("readOnly");
    if (!readOnly.isValid())
        return true;
    return readOnly.toBool();
}

void TTextoxPopupMenu::UpdateItems()
{
    QWidget *control = PopupComponent;
    // Without a control the entries keep the state of the last opening.
    if (!control)
        return;
    const bool readOnly = IsReadOnly();
    const int selection = SelectionLength();
    // For a read-only field with 5 characters selected, only copy and select all end up enabled.
    m_symbol->setEnabled(!readOnly);
    m_cut->setEnabled(!readOnly && selection > 0);
    m_copy->setEnabled(selection > 0);
    m_paste->setEnabled(!readOnly);
    m_selectAll->setEnabled(true);
    // The commands act on the control, so it gets the focus. The popup reason matters: on a tab or
    // shortcut reason QLineEdit selects all its text and the user's selection would be lost.
    if (!control->hasFocus())
        control->setFocus(Qt::PopupFocusReason);
}

void TTextoxPopupMenu::ItemClick(TMenuItem *item)
{
    QWidget *control = PopupComponent;
    if (!control)
        return;
    const char *slot = nullptr;
    // The symbol entry has no slot of its own on the control, so it leaves before the lookup by
    // name.
    if (item == m_symbol) {
        ShowSymbolDialog();
        return;
    }
    if (item == m_cut)
        slot = "cut";
    else if (item == m_copy)
        slot = "copy";
    else if (item == m_paste)
        slot = "paste";
    else if (item == m_selectAll)
        slot = "selectAll";
    // The direct connection runs the slot before invokeMethod returns; false means that the
    // control has no such slot. An item that matches none of the above leaves slot null and does
    // nothing.
    if (slot && !QMetaObject::invokeMethod(control, slot, Qt::DirectConnection))
        qCWarning(lcWidgets) << "Edit menu: the control" << control->metaObject()->className()
                             << "has no slot" << slot;
}

void TTextoxPopupMenu::InsertText(const std::string &text)
{
    QApplication::clipboard()->setText(platform::Cp1252::toQString(text));
    QWidget *control = PopupComponent;
    if (control && !QMetaObject::invokeMethod(control, "paste", Qt::DirectConnection))
        qCWarning(lcWidgets) << "Edit menu: the control" << control->metaObject()->className()
                             << "cannot paste";
}

void TTextoxPopupMenu::ShowSymbolDialog()
{
    TSymbolDlg dialog(nullptr);
    // The dialog lives only within this call, so the captured this outlasts the callback.
    dialog.OnSymbol = [this](const std::string &text) { InsertText(text); };
    dialog.exec();
}

void TTextoxPopupMenu::SetStandardItemsVisible(bool visible)
{
    // The symbol entry is left out and keeps its visibility. The pointers stay valid after
    // ClearItems too, as the parked items still exist.
    for (TMenuItem *item : {m_cut, m_copy, m_paste, m_separator, m_selectAll})
        item->setVisible(visible);
}

void TTextoxPopupMenu::SetBannerCaption(const std::string &text)
{
    Banner().setCaption(text);
}

TMenuItem *TTextoxPopupMenu::AddItem(const std::string &caption,
                                     int tag,
                                     std::function<void(TMenuItem *)> onClick,
                                     const QImage &bitmap)
{
    auto item = std::make_unique<TMenuItem>();
    item->setCaption(caption);
    item->Tag = tag;
    // The deep copy makes the item independent of a pixel buffer the caller's image may only wrap.
    if (!bitmap.isNull())
        item->setBitmap(bitmap.copy());
    // These clicks go straight to the given handler and bypass ItemClick.
    item->OnClick = std::move(onClick);
    return Items()->Add(std::move(item));
}

void TTextoxPopupMenu::ClearItems()
{
    // Parking instead of deleting is needed because UpdateItems still uses m_cut and the other
    // pointers at the next opening. Items from AddItem are parked as well, until the menu is
    // destroyed.
    while (Items()->Count() > 0)
        m_parked.push_back(Items()->Remove(Items()->Count() - 1));
}

void AttachTextPopupMenu(QWidget *control, TTextoxPopupMenu *menu)
{
    // Qt emits customContextMenuRequested only under this policy. Call this once per control,
    // since each call adds another connection.
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<TTextoxPopupMenu> guarded(menu);
    QObject::connect(control,
                     &QWidget::customContextMenuRequested,
                     control,
                     [control, guarded](const QPoint &pos) {
                         // The menu may be destroyed before the field; the request is then
                         // ignored. The position arrives in the control's coordinates.
                         if (guarded)
                             guarded->PopupFor(control, control->mapToGlobal(pos));
                     });
}

} // namespace widgets
