#pragma once

#include "platform/text/Cp1252.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Records the texts of the suite's message boxes shown while it lives and closes each one
// with `answer` (mrOk is "Ja" in a question, mrCancel "Nein").
class MessageRecorder final
{
public:
    explicit MessageRecorder(int answer = widgets::mrOk)
        : m_answer(answer)
    {
        arm();
    }
    ~MessageRecorder() { m_alive.reset(); }
    std::vector<std::string> texts;

private:
    void arm()
    {
        std::weak_ptr<int> alive = m_alive;
        QTimer::singleShot(5, qApp, [this, alive] {
            if (alive.expired())
                return;
            if (auto *box = qobject_cast<widgets::TFSB_BOX *>(QApplication::activeModalWidget())) {
                texts.push_back(platform::Cp1252::fromQString(box->messageHtml()));
                box->done(m_answer);
            }
            arm();
        });
    }
    int m_answer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace testsupport
