/*
 * Watches for modal message boxes from inside the Qt event loop, so that one opened by the code
 * under test, whose caller blocks in a nested loop, is still recorded and closed. A single-shot
 * timer of 5 ms looks once, handles at most one box and arms itself again. The object must
 * therefore exist before the box opens, and the event loop must run for anything to happen.
 */
#pragma once

#include "platform/text/Cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace editortest {

// Answers the message boxes shown while it lives with the queued buttons (then with OK, or
// "No" in a question) and records their texts and captions.
class MessageAnswers final
{
public:
    explicit MessageAnswers(std::deque<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        arm();
    }
    ~MessageAnswers() { m_alive.reset(); }
    MessageAnswers(const MessageAnswers &) = delete;
    MessageAnswers &operator=(const MessageAnswers &) = delete;

    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    void arm()
    {
        std::weak_ptr<int> alive = m_alive;
        // qApp is the timer's context, so a pending shot can outlive this object; the weak pointer
        // makes it return before touching a member.
        QTimer::singleShot(5, qApp, [this, alive] {
            if (alive.expired())
                return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                texts.push_back(platform::Cp1252::fromQString(box->text()));
                captions.push_back(platform::Cp1252::fromQString(box->windowTitle()));
                QMessageBox::StandardButton answer = QMessageBox::Ok;
                if (!m_answers.empty()) {
                    answer = m_answers.front();
                    m_answers.pop_front();
                } else if (!box->button(QMessageBox::Ok)) {
                    answer = QMessageBox::No;
                }
                // An answer for which the box has no button is used up all the same, and the box
                // is rejected so that its caller is not left blocked.
                if (QAbstractButton *button = box->button(answer))
                    button->click();
                else
                    box->reject();
            }
            arm();
        });
    }
    std::deque<QMessageBox::StandardButton> m_answers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace editortest
