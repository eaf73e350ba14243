/*
 * Answers message boxes without showing them. The three box methods give their text to write,
 * which folds it into one line for the log callback, and then return the prepared answer at once.
 * fromEnvironment decides whether such an object exists at all, so its caller has to be ready for
 * a null result.
 */
#include "shipping/AutoAnswerUi.h"

#include "platform/text/Cp1252.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace shipping {

AutoAnswerUi::AutoAnswerUi(core::UiServices &inner,
                           bool answer,
                           std::function<void(const std::string &line)> log)
    : m_inner(inner)
    , m_answer(answer)
    , m_log(std::move(log))
{}

std::unique_ptr<AutoAnswerUi> AutoAnswerUi::fromEnvironment(core::UiServices &inner)
{
    const char *value = std::getenv("TARVO_AUTO_ANSWER");
    if (!value || !*value)
        return nullptr;
    // The comparison is exact, so "YES" or "1" also answers with "Nein".
    return std::make_unique<AutoAnswerUi>(
        inner, std::string(value) == "yes", [](const std::string &line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        });
}

void AutoAnswerUi::write(const char *kind, const std::string &msg, const std::string &suffix)
{
    // One line per box: line breaks inside the text are written as "\n".
    std::string text;
    // Dropping the carriage return makes a CR LF pair one mark instead of two. Backslashes already
    // in the text are not doubled.
    for (const char c : msg) {
        if (c == '\r')
            continue;
        if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    m_log(std::string("[box] ") + kind + ": " + platform::Cp1252::toUtf8(text + suffix));
}

void AutoAnswerUi::ShowInfoBox(const std::string &msg, const std::string &, const std::string &)
{
    write("info", msg, {});
}

bool AutoAnswerUi::ShowQuestionBox(const std::string &msg, const std::string &, const std::string &)
{
    write("question", msg, m_answer ? " -> Ja" : " -> Nein");
    return m_answer;
}

// Neither the default text nor the no-cancel flag has any influence; the result is overwritten in
// every case.
void AutoAnswerUi::ShowInputBox(const std::string &,
                                const std::string &msg,
                                const std::string &,
                                bool,
                                int pickIndex,
                                const std::vector<std::string> &items,
                                std::string &result)
{
    // Cancelled: a pick list gives "-1", a text input an empty text.
    result = pickIndex != 0 && !items.empty() ? "-1" : "";
    write("input", msg, " -> " + result);
}

} // namespace shipping
