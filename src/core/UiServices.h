#pragma once

#include <string>
#include <vector>

class QWidget;

namespace core {

// What the core calls in the UI toolkit: message boxes, busy cursors, dimming, progress and
// monitor placement. The toolkit implements it and the app registers the implementation at
// start, so the core never includes a layer above it. Text is Windows-1252.
class UiServices
{
public:
    virtual ~UiServices() = default;

    virtual void
    ShowInfoBox(const std::string &msg, const std::string &helpText, const std::string &caption)
        = 0;
    virtual bool
    ShowQuestionBox(const std::string &msg, const std::string &helpText, const std::string &caption)
        = 0;
    // Result is the trimmed text after "Übernehmen", empty after "Abbrechen".
    virtual void ShowInputBox(const std::string &defaultText,
                              const std::string &msg,
                              const std::string &helpText,
                              bool noCancel,
                              int pickIndex,
                              const std::vector<std::string> &items,
                              std::string &result)
        = 0;

    virtual void BusyCursorOn() = 0;
    virtual void BusyCursorOff() = 0;
    virtual void SetCursorAjax01() = 0;
    virtual void SetCursorAjax04() = 0;

    virtual void BeginDimming(int colorKind) = 0;
    virtual void EndDimming() = 0;

    virtual void ShowProgress(const std::string &msg, int min, int max, int position) = 0;
    virtual void UpdateProgress(const std::string &msg, int position) = 0;
    virtual int HideProgress() = 0;

    virtual void SetPreferredMonitor(int index) = 0;
    virtual int GetPreferredMonitor() = 0;
    virtual void PlaceForm(QWidget *form, bool force) = 0;
    virtual int MonitorIndexOfForm(QWidget *form) = 0;
    virtual int MonitorRelativePos(QWidget *form, int value, bool horizontal) = 0;
};

// The registered implementation; until one is registered, a console fallback that prints
// messages to standard error and answers every question with "Nein".
UiServices &ui();
// Registers the implementation (not owned; nullptr restores the fallback).
void registerUiServices(UiServices *services);

// The prefix put before error texts shown with ShowInfoBox.
void ErrorMessagePrefix(std::string &text);

// Thin forwarders, so calling code reads like the suite's own routines.
void ShowInfoBox(const std::string &msg,
                 const std::string &helpText = {},
                 const std::string &caption = {});
bool ShowQuestionBox(const std::string &msg,
                     const std::string &helpText = {},
                     const std::string &caption = {});
void BusyCursorOn();
void BusyCursorOff();

// Turns the busy cursor on for a scope, off again however the scope is left.
class BusyCursorScope final
{
public:
    BusyCursorScope() { BusyCursorOn(); }
    ~BusyCursorScope() { BusyCursorOff(); }
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;
};

// Dims the main window for a scope, and lifts the dimming however the scope is left.
class DimmingScope final
{
public:
    explicit DimmingScope(int colorKind) { ui().BeginDimming(colorKind); }
    ~DimmingScope() { ui().EndDimming(); }
    DimmingScope(const DimmingScope &) = delete;
    DimmingScope &operator=(const DimmingScope &) = delete;
};

} // namespace core
