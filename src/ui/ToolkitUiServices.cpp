/*
 * Passes the core's UI service calls on to the free functions of the same names in this namespace,
 * so the core can show boxes, cursors, progress and placement through the interface alone. The
 * class adds no state of its own; whatever has to last between calls, such as a Begin and its End,
 * is kept behind those functions. The widgets:: in front of each call is essential: without it the
 * name would find the member itself, and the method would call itself without end.
 */
#include "ui/ToolkitUiServices.h"

#include "ui/BusyCursor.h"
#include "ui/Dimming.h"
#include "ui/MessageBox.h"
#include "ui/Monitors.h"
#include "ui/ProgressWindow.h"

namespace widgets {

void ToolkitUiServices::ShowInfoBox(const std::string &msg,
                                    const std::string &helpText,
                                    const std::string &caption)
{
    widgets::ShowInfoBox(msg, helpText, caption);
}

bool ToolkitUiServices::ShowQuestionBox(const std::string &msg,
                                        const std::string &helpText,
                                        const std::string &caption)
{
    return widgets::ShowQuestionBox(msg, helpText, caption);
}

void ToolkitUiServices::ShowInputBox(const std::string &defaultText,
                                     const std::string &msg,
                                     const std::string &helpText,
                                     bool noCancel,
                                     int pickIndex,
                                     const std::vector<std::string> &items,
                                     std::string &result)
{
    // Two arguments change their form on the way. The pick index becomes a plain yes or no, so 0
    // gives false while 3 and -1 both give true. The item list becomes a pointer to the caller's
    // own vector, not a copy, or nullptr when it has no entries. The answer comes back through
    // result, which is handed on by reference.
    widgets::ShowInputBox(defaultText,
                          msg,
                          helpText,
                          noCancel,
                          pickIndex != 0,
                          items.empty() ? nullptr : &items,
                          result);
}

void ToolkitUiServices::BusyCursorOn()
{
    widgets::BusyCursorOn();
}

void ToolkitUiServices::BusyCursorOff()
{
    widgets::BusyCursorOff();
}

void ToolkitUiServices::SetCursorAjax01()
{
    widgets::SetCursorAjax01();
}

void ToolkitUiServices::SetCursorAjax04()
{
    widgets::SetCursorAjax04();
}

void ToolkitUiServices::BeginDimming(int colorKind)
{
    widgets::BeginDimming(colorKind);
}

void ToolkitUiServices::EndDimming()
{
    widgets::EndDimming();
}

void ToolkitUiServices::ShowProgress(const std::string &msg, int min, int max, int position)
{
    widgets::ShowProgress(msg, min, max, position);
}

void ToolkitUiServices::UpdateProgress(const std::string &msg, int position)
{
    widgets::UpdateProgress(msg, position);
}

int ToolkitUiServices::HideProgress()
{
    return widgets::HideProgress();
}

void ToolkitUiServices::SetPreferredMonitor(int index)
{
    widgets::SetPreferredMonitor(index);
}

int ToolkitUiServices::GetPreferredMonitor()
{
    return widgets::GetPreferredMonitor();
}

void ToolkitUiServices::PlaceForm(QWidget *form, bool force)
{
    widgets::PlaceForm(form, force);
}

int ToolkitUiServices::MonitorIndexOfForm(QWidget *form)
{
    return widgets::MonitorIndexOfForm(form);
}

int ToolkitUiServices::MonitorRelativePos(QWidget *form, int value, bool horizontal)
{
    return widgets::MonitorRelativePos(form, value, horizontal);
}

} // namespace widgets
