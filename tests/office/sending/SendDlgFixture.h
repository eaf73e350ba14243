#pragma once

#include "core/ChannelClasses.h"
#include "core/PermissionList.h"
#include "core/UserMode.h"
#include "editor/documents/FullMemoForm.h"
#include "platform/ClassRegistry.h"
#include "sending/SendDlg.h"
#include "support/DialogDriver.h"
#include "support/WidgetEvents.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sendtest {

// The send dialog's tests run as "tester"; somebody else holds permissions, so a user without
// assigned accounts gets none.
inline void prepareSendUser()
{
    if (core::PermissionList().Count() == 0) {
        auto item = std::make_unique<core::TPermItem>();
        item->User = "jemand";
        core::PermissionList().Add("jemand", std::move(item));
    }
    core::Identity().UserName = "tester";
}

// Shows the dialog active with the caret in the destination field, as it opens for the user;
// with `formats` the format panel is enabled as a mail destination enables it.
inline void showDialog(office::TSendDlg &dlg, bool formats)
{
    ASSERT_TRUE(testsupport::showActive(&dlg));
    ASSERT_TRUE(testsupport::waitFor([&] { return dlg.FlatEdit_faxnumber_->hasFocus(); }));
    if (formats)
        dlg.Pmailtype->setEnabled(true);
}

// Answers the large editing window (a stand-in `Form` registered under its class name) with
// `reply` and OK after recording what each opening was given. With `textReply` the window
// answers in its unconverted lines, when the caller offers those.
template<typename Form>
class MemoDriver final
{
public:
    explicit MemoDriver(std::vector<std::string> reply, std::optional<QStringList> textReply = {})
        : m_reply(std::move(reply))
        , m_textReply(std::move(textReply))
    {
        platform::ClassRegistry::registerClass<Form>(office::kFullMemoFormClass);
        testsupport::whenShown<Form>(
            [this](Form &form) {
                auto *data = qobject_cast<office::TFullMemoInterface *>(form.ChannelInterface);
                if (!data) {
                    form.done(9);
                    return;
                }
                shown.push_back(*data->Lines);
                shownText.push_back(data->TextLines ? *data->TextLines : QStringList());
                keys.push_back(data->ContextKey);
                captions.push_back(data->Caption);
                if (m_textReply && data->TextLines)
                    *data->TextLines = *m_textReply;
                else
                    *data->Lines = m_reply;
                form.done(1);
            },
            &m_guard);
    }
    ~MemoDriver() { platform::ClassRegistry::unregisterClass(office::kFullMemoFormClass); }
    MemoDriver(const MemoDriver &) = delete;
    MemoDriver &operator=(const MemoDriver &) = delete;

    std::vector<std::vector<std::string>> shown;
    std::vector<QStringList> shownText;
    std::vector<std::string> keys;
    std::vector<std::string> captions;

private:
    std::vector<std::string> m_reply;
    std::optional<QStringList> m_textReply;
    QObject m_guard;
};

} // namespace sendtest
