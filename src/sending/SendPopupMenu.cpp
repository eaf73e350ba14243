/*
 * Extends the text popup menu of the send dialog's edits with items that append mail addresses
 * from the dialog's list box to the edit it opened on, plus one for a large editing window.
 * UpdateItems rebuilds these extras from the current texts; the item handlers run later, so they
 * hold guarded pointers to the edit.
 */
#include "sending/SendPopupMenu.h"

#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"
#include "sending/SendDlg.h"
#include "sending/SendProviders.h"
#include "ui/menus/MenuItems.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <algorithm>
#include <set>

namespace office {

using platform::Cp1252;

namespace {

// At most this many addresses are offered.
constexpr int kMaxAddressItems = 11;

} // namespace

TSendPopupMenu::TSendPopupMenu(TSendDlg *dialog)
    : TTextoxPopupMenu(dialog)
    , Dialog(dialog)
{
    SymbolItem()->setVisible(false);
}

void TSendPopupMenu::UpdateItems()
{
    TTextoxPopupMenu::UpdateItems();
    // Items past the standard ones are left from the previous build. They go before the early
    // return below, so a component that is no QLineEdit shows only the text commands.
    while (Items()->Count() > StandardItemCount())
        Items()->Delete(Items()->Count() - 1);
    auto *edit = qobject_cast<QLineEdit *>(PopupComponent.data());
    if (!Dialog || !edit)
        return;

    std::vector<std::string> addresses;
    for (int i = 0; i < Dialog->FlatListBox_FaxNedit->count(); ++i)
        addresses.push_back(Cp1252::fromQString(Dialog->FlatListBox_FaxNedit->item(i)->text()));
    core::NormalizeMailAddresses(addresses);
    const std::string text = Cp1252::fromQString(edit->text());
    const std::string upperText = Cp1252::upper(text);
    const bool mailDestination = Dialog->FlatEdit_faxnumber_->text().contains(QLatin1Char('@'));
    // The set drops duplicates and sorts the addresses, so the limit below keeps the first 11 in
    // byte order.
    std::set<std::string> candidates;
    for (const std::string &address : addresses) {
        if (mailDestination && address.find('@') != std::string::npos
            && upperText.find(Cp1252::upper(address)) == std::string::npos)
            candidates.insert(address);
    }

    int offered = 0;
    for (const std::string &address : candidates) {
        if (offered++ == kMaxAddressItems)
            break;
        AddItem("Einf\xFCgen: " + address,
                0,
                [edit = QPointer<QLineEdit>(edit)](widgets::TMenuItem *item) {
                    if (!edit)
                        return;
                    const QString add
                        = Cp1252::toQString(core::ExtractMailAddress(item->Caption()));
                    // The field's own text stays unconverted: what the job cannot carry is for
                    // the check on "Weiter" to refuse.
                    const QString current = edit->text();
                    // Tested again at click time, now with regard to case; an empty address also
                    // ends here, since any text contains it.
                    if (current.contains(add))
                        return;
                    // An empty edit gets the address without a leading blank.
                    edit->setText(current.count(QLatin1Char(' ')) == current.size()
                                      ? add
                                      : current + QLatin1Char(' ') + add);
                });
    }
    AddItem("-", 0, {});
    widgets::TMenuItem *large = AddItem(
        "Grosses Fenster", 0, [this, edit = QPointer<QLineEdit>(edit)](widgets::TMenuItem *) {
            if (edit && Dialog)
                Dialog->EditAddressesInWindow(edit);
        });
    // A text that is exactly a provider's caption names a module rather than addresses, so the
    // window is not offered for it.
    large->setEnabled(!IsSendProvider(text));
}

} // namespace office
