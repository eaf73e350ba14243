#pragma once

#include "core/UiServices.h"

namespace widgets {

// The UI toolkit's side of the core's UI services: message boxes, busy cursors, dimming and
// the progress window, monitor placement; the app registers one instance at start.
class ToolkitUiServices final : public core::UiServices
{
public:
    void ShowInfoBox(const std::string &msg,
                     const std::string &helpText,
                     const std::string &caption) override;
    bool ShowQuestionBox(const std::string &msg,
                         const std::string &helpText,
                         const std::string &caption) override;
    // An empty item list counts as no list.
    void ShowInputBox(const std::string &defaultText,
                      const std::string &msg,
                      const std::string &helpText,
                      bool noCancel,
                      int pickIndex,
                      const std::vector<std::string> &items,
                      std::string &result) override;

    void BusyCursorOn() override;
    void BusyCursorOff() override;
    void SetCursorAjax01() override;
    void SetCursorAjax04() override;

    void BeginDimming(int colorKind) override;
    void EndDimming() override;

    void ShowProgress(const std::string &msg, int min, int max, int position) override;
    void UpdateProgress(const std::string &msg, int position) override;
    int HideProgress() override;

    void SetPreferredMonitor(int index) override;
    int GetPreferredMonitor() override;
    void PlaceForm(QWidget *form, bool force) override;
    int MonitorIndexOfForm(QWidget *form) override;
    int MonitorRelativePos(QWidget *form, int value, bool horizontal) override;
};

} // namespace widgets
