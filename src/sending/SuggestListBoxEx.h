#pragma once

#include "ui/SuggestListBox.h"

namespace office {

class TSendDlg;

// The suggestion list of a send dialog address edit: it offers the addresses of the dialog's
// destination list from the first typed character and never writes them to a file.
class TSuggestListBoxEx final : public widgets::TSuggestListBox
{
    Q_OBJECT

public:
    explicit TSuggestListBoxEx(TSendDlg *dialog);

    TSendDlg *Dialog = nullptr; // not owned

    // Fills the store from the destination list, unless it still holds what the last load put
    // in.
    void LoadSuggestions() override;
    // The addresses belong to the document: nothing is saved.
    void SaveSuggestions() override;

private:
    int m_loadedCount = -1; // the store's count after the last load; -1 before the first
};

} // namespace office
