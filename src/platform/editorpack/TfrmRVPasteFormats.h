#pragma once

#include <QDialog>

#include <string>

class QListWidget;

namespace platform {

// The list of clipboard formats to paste as: entries with a code and a title, one chosen.
class TfrmRVPasteSpecial final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVPasteSpecial(QWidget *parent = nullptr);

    // Adds an entry; title is Windows-1252. The first entry is selected.
    void AddFormat(int code, const std::string &title);
    int Count() const;
    // The code of the chosen entry, -1 without one.
    int ChosenCode() const;

    QListWidget *lstFormats;
};

} // namespace platform
