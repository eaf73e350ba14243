#pragma once

#include "core/UiServices.h"

#include <functional>
#include <memory>
#include <string>

namespace shipping {

// Stands in for the user at the message boxes when the module runs unattended (tests and
// scripted checks): boxes are not shown but written to a log, one line each, and answered at
// once; every other UI service goes to the real toolkit.
class AutoAnswerUi final : public core::UiServices
{
public:
    // `log` receives each line as UTF-8 without line break; questions are answered with
    // `answer`, input boxes are cancelled.
    AutoAnswerUi(core::UiServices &inner,
                 bool answer,
                 std::function<void(const std::string &line)> log);

    // "TARVO_AUTO_ANSWER" set to "yes" answers questions with "Ja", any other non-empty value
    // with "Nein"; unset or empty: boxes are shown to the user as usual (nullptr). Lines go to
    // standard error.
    static std::unique_ptr<AutoAnswerUi> fromEnvironment(core::UiServices &inner);

    void ShowInfoBox(const std::string &msg,
                     const std::string &helpText,
                     const std::string &caption) override;
    bool ShowQuestionBox(const std::string &msg,
                         const std::string &helpText,
                         const std::string &caption) override;
    void ShowInputBox(const std::string &defaultText,
                      const std::string &msg,
                      const std::string &helpText,
                      bool noCancel,
                      int pickIndex,
                      const std::vector<std::string> &items,
                      std::string &result) override;

    void BusyCursorOn() override { m_inner.BusyCursorOn(); }
    void BusyCursorOff() override { m_inner.BusyCursorOff(); }
    void SetCursorAjax01() override { m_inner.SetCursorAjax01(); }
    void SetCursorAjax04() override { m_inner.SetCursorAjax04(); }
    void BeginDimming(int colorKind) override { m_inner.BeginDimming(colorKind); }
    void EndDimming() override { m_inner.EndDimming(); }
    void ShowProgress(const std::string &msg, int min, int max, int position) override
    {
        m_inner.ShowProgress(msg, min, max, position);
    }
    void UpdateProgress(const std::string &msg, int position) override
    {
        m_inner.UpdateProgress(msg, position);
    }
    int HideProgress() override { return m_inner.HideProgress(); }
    void SetPreferredMonitor(int index) override { m_inner.SetPreferredMonitor(index); }
    int GetPreferredMonitor() override { return m_inner.GetPreferredMonitor(); }
    void PlaceForm(QWidget *form, bool force) override { m_inner.PlaceForm(form, force); }
    int MonitorIndexOfForm(QWidget *form) override { return m_inner.MonitorIndexOfForm(form); }
    int MonitorRelativePos(QWidget *form, int value, bool horizontal) override
    {
        return m_inner.MonitorRelativePos(form, value, horizontal);
    }

private:
    void write(const char *kind, const std::string &msg, const std::string &suffix);

    core::UiServices &m_inner;
    bool m_answer;
    std::function<void(const std::string &line)> m_log;
};

} // namespace shipping
