#pragma once

#include "platform/desktop/PostedMessage.h"
#include "platform/tables/DbConnection.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class QCloseEvent;
class QShowEvent;

namespace widgets {
class TFlatHint;
}

namespace shipping {

// The start message a module form posts to itself on its first show.
inline constexpr int WM_STARTMODULE = platform::WM_USER + 500;
// The lowest build of the suite a module runs with.
inline constexpr int MinimumSuiteBuild = 12413;
// What a module shows when the suite is older than MinimumSuiteBuild.
inline constexpr const char *VersionMessage
    = "Es wird <b>mindestens die Version 5</b> ben\xF6tigt.";

// The frame of every module form of the suite: reads the command line, defers the start to a
// message posted on the first show, and runs either install mode or the descendant's start
// work, closing the form when the start fails.
class TZModuleCustomFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TZModuleCustomFrm(QWidget *parent = nullptr);
    ~TZModuleCustomFrm() override;

    // Run once right after construction (CreateModuleForm does it), when the descendant's
    // components exist: the preferred monitor from the caller's window (argument 6), the
    // creation handler FormCreate, then arguments 4 and 5.
    void AfterConstruction();

    // The show handler: posts the start message on the first show only; every show resets
    // the preferred monitor.
    virtual void FormShow();
    virtual bool IsConnected();
    // Connect false does nothing; true stores the connect path and runs InitModule, closing
    // the form with the reason when it fails.
    virtual void Start(bool connect);
    // Shows the hints of the form's controls in the suite's own hint window.
    widgets::TFlatHint *FlatHint1 = nullptr;

    // The module's name in the suite's menu file; empty makes installation fail.
    virtual void GetApplicationName(std::string &name);
    // The folder, below the suite folder, that holds the module's program file; empty: the
    // suite folder itself.
    virtual void GetSubFolder(std::string &folder);
    // The descendant's start work once the database is connected; it raises to end the start.
    virtual void InitModule();

    std::int32_t Argument4() const { return m_argument4; }
    std::int32_t Argument5() const { return m_argument5; }
    bool StartPosted() const { return m_startPosted; }
    // Argument 1, stored when the start work begins; empty before.
    const std::string &ConnectPath() const { return m_connectPath; }
    // True once InitModule has run to its end. Until then the form holds no values the user
    // saved, so its close handling must not store any.
    bool StartWorkDone() const { return m_startWorkDone; }
    // True once install mode has registered the module.
    bool Installed() const { return m_installed; }
    // The program's exit code: 0 when the module did its work (started or installed), else 1.
    int ExitCode() const { return m_startWorkDone || m_installed ? 0 : 1; }
    // A run without a user (tests, scripts): a failed start leaves its reason to the log and
    // shows no message box.
    void SetUnattended(bool on) { m_unattended = on; }
    bool Unattended() const { return m_unattended; }

signals:
    // The start message has been handled, whichever way it went.
    void startHandled();

protected:
    // The form's creation handler, run by AfterConstruction.
    virtual void FormCreate() {}
    // The form's close handling, run on every close; set `canClose` false to refuse it.
    virtual void FormCloseQuery(bool &canClose) { (void)canClose; }

    // The form's message handlers; descendants add theirs.
    platform::MessageMap &Messages() { return m_messages; }

    // Ends a start that failed with the exception being handled: the reason goes to the log
    // and, unless the run is unattended, to the user in a message box; then the form closes.
    void EndFailedStart(const char *stage);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void WMStartModule(platform::Message &message);
    void WMClose(platform::Message &message);
    void RunInstallMode();

    platform::MessageMap m_messages;
    std::int32_t m_argument4 = 0;
    std::int32_t m_argument5 = 0;
    bool m_startPosted = false;
    std::string m_connectPath;
    bool m_startWorkDone = false;
    bool m_installed = false;
    bool m_closed = false;
    bool m_unattended = false;
};

// The frame with the module's database connection: checks the suite's build and connects to
// the database folder of argument 1 before the start work runs.
class TZModuleBaseFrm : public TZModuleCustomFrm
{
    Q_OBJECT

public:
    explicit TZModuleBaseFrm(QWidget *parent = nullptr);
    ~TZModuleBaseFrm() override;

    bool IsConnected() override;
    // Build check, connection, then the inherited start; any failure closes the form, with the
    // reason in a message box.
    void Start(bool connect) override;

    // The connection every table of the module uses.
    platform::DbConnection &AdsConnection() { return m_connection; }

private:
    platform::DbConnection m_connection;
};

// Constructs a module form and runs its AfterConstruction, as the suite creates its forms.
template<class Form, class... Args>
std::unique_ptr<Form> CreateModuleForm(Args &&...args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

} // namespace shipping
