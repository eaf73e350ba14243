#pragma once

#include "ui/menus/TextPopupMenu.h"

namespace office {

class TSendDlg;

// The popup menu of the send dialog's address edits: the text commands, then the addresses of
// the destination list that the edit does not hold yet and the large editing window.
class TSendPopupMenu final : public widgets::TTextoxPopupMenu
{
    Q_OBJECT

public:
    explicit TSendPopupMenu(TSendDlg *dialog);

    TSendDlg *Dialog = nullptr; // not owned

    // Rebuilds the address items for the edit the menu pops up on.
    void UpdateItems() override;
};

} // namespace office
