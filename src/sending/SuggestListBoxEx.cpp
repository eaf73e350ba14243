/*
 * Feeds the suggestions of an address edit from the send dialog's destination list. Loading is
 * skipped while the store still has the count of the last load.
 */
#include "sending/SuggestListBoxEx.h"

#include "platform/text/Cp1252.h"
#include "sending/EmailParser.h"
#include "sending/SendDlg.h"

#include <QListWidget>

namespace office {

TSuggestListBoxEx::TSuggestListBoxEx(TSendDlg *dialog)
    : TSuggestListBox(dialog)
    , Dialog(dialog)
{
    MinWordLength = 1;
    Flag1 = true;
    Flag2 = false;
}

void TSuggestListBoxEx::LoadSuggestions()
{
    // An empty store is filled anew on each call, so addresses added to the dialog later are still
    // found.
    if (m_loadedCount >= 0 && Store.Count() == m_loadedCount && Store.Count() > 0)
        return;
    if (Dialog) {
        for (int i = 0; i < Dialog->FlatListBox_FaxNedit->count(); ++i) {
            TSDObject destination;
            destination.ParseDestination(
                "[ " + platform::Cp1252::fromQString(Dialog->FlatListBox_FaxNedit->item(i)->text())
                    + " ]",
                nullptr);
            // Entries without "@" are not mail addresses and are left out.
            if (destination.Untagged.find('@') != std::string::npos)
                Store.AddIfMissing(destination.Untagged, 0);
        }
    }
    m_loadedCount = Store.Count();
    Loaded = true;
}

void TSuggestListBoxEx::SaveSuggestions() {}

} // namespace office
