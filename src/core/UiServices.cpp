/*
 * Sends UI requests to the registered implementation, or to a built-in console one while there is
 * none. The choice is made anew in each ui() call, so a registration takes effect from the next
 * request on, and the free functions below all go through it. The console version prints messages,
 * gives fixed answers and ignores cursors, dimming and progress.
 */
#include "core/UiServices.h"

#include "platform/text/Cp1252.h"

#include <atomic>
#include <cstdio>

namespace core {

namespace {

// Used before the toolkit registers itself (and by console tools): messages go to stderr.
class ConsoleUiServices final : public UiServices
{
public:
    void
    ShowInfoBox(const std::string &msg, const std::string &, const std::string &caption) override
    {
        // The help text is not printed. The converted strings are temporaries that live until the
        // call ends, which keeps their c_str() pointers valid.
        std::fprintf(stderr,
                     "%s: %s\n",
                     platform::Cp1252::toUtf8(caption).c_str(),
                     platform::Cp1252::toUtf8(msg).c_str());
    }
    bool ShowQuestionBox(const std::string &msg,
                         const std::string &help,
                         const std::string &caption) override
    {
        ShowInfoBox(msg, help, caption);
        return false;
    }
    void ShowInputBox(const std::string &,
                      const std::string &msg,
                      const std::string &help,
                      bool,
                      int,
                      const std::vector<std::string> &,
                      std::string &result) override
    {
        // Nobody can type an answer here, so the result is emptied, whatever the default text or
        // the noCancel flag; text left in it by the caller doesn't survive.
        ShowInfoBox(msg, help, {});
        result.clear();
    }
    void BusyCursorOn() override {}
    void BusyCursorOff() override {}
    void SetCursorAjax01() override {}
    void SetCursorAjax04() override {}
    void BeginDimming(int) override {}
    void EndDimming() override {}
    void ShowProgress(const std::string &, int, int, int) override {}
    void UpdateProgress(const std::string &, int) override {}
    int HideProgress() override { return 0; }
    void SetPreferredMonitor(int index) override { m_preferred = index; }
    int GetPreferredMonitor() override { return m_preferred; }
    void PlaceForm(QWidget *, bool) override {}
    int MonitorIndexOfForm(QWidget *) override { return 0; }
    int MonitorRelativePos(QWidget *, int value, bool) override { return value; }

private:
    // Remembered only so that the getter returns what was set; -1 until then.
    int m_preferred = -1;
};

ConsoleUiServices g_console;
std::atomic<UiServices *> g_registered{nullptr};

} // namespace

UiServices &ui()
{
    // Loaded once into a local, so the null test and the use see the same pointer even if another
    // thread registers in between.
    UiServices *s = g_registered.load();
    return s ? *s : g_console;
}

void registerUiServices(UiServices *services)
{
    // The object must stay alive while it is registered, because later ui() calls dereference the
    // pointer.
    g_registered.store(services);
}

void ErrorMessagePrefix(std::string &text)
{
    // Replaces whatever the text held. \xF6 is the Windows-1252 "ö"; the escape ends there because
    // "g" is no hex digit.
    text = "<B>M\xF6glicher Fehler:</B><BR>";
}

void ShowInfoBox(const std::string &msg, const std::string &helpText, const std::string &caption)
{
    ui().ShowInfoBox(msg, helpText, caption);
}

bool ShowQuestionBox(const std::string &msg,
                     const std::string &helpText,
                     const std::string &caption)
{
    return ui().ShowQuestionBox(msg, helpText, caption);
}

void BusyCursorOn()
{
    ui().BusyCursorOn();
}

void BusyCursorOff()
{
    ui().BusyCursorOff();
}

} // namespace core
