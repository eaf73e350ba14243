#pragma once

#include <string>

class QWidget;

namespace platform {

// The options of the open and save dialogs that the editor's commands set.
enum TOpenOption : unsigned {
    ofOverwritePrompt = 0x0002,
    ofHideReadOnly = 0x0004,
    ofPathMustExist = 0x0800,
    ofFileMustExist = 0x1000,
    ofNoReadOnlyReturn = 0x8000,
    ofEnableSizing = 0x10000,
};

// The platform's open dialog over Qt's own (non-native) file dialog. Filter is the suite's
// "description|mask|..." text and FilterIndex counts its pairs from 1; texts are
// Windows-1252. On OK FileName and FilterIndex hold the user's choice. A name (or folder)
// that Windows-1252 cannot spell is not taken: the dialog tells which and why and stays open.
class TOpenDialog
{
public:
    virtual ~TOpenDialog() = default;

    std::string Filter;
    int FilterIndex = 1;
    std::string DefaultExt; // without the dot
    std::string Title;
    std::string InitialDir;
    std::string FileName;
    unsigned Options = ofHideReadOnly | ofEnableSizing;

    bool Execute(QWidget *parent = nullptr);

protected:
    virtual bool saving() const { return false; }
};

// The save dialog: the default extension is added to a name without one, and with
// ofOverwritePrompt an existing file is only taken after the user agrees.
class TSaveDialog final : public TOpenDialog
{
protected:
    bool saving() const override { return true; }
};

} // namespace platform
