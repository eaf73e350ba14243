// The unattended stand-in for the user at message boxes: what it logs and how it answers.
#include "shipping/AutoAnswerUi.h"

#include "support/RecordingUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two objects differ only in the fixed answer they give and write to the same list, so the
// order of the lines is checked as well.
TEST(AutoAnswerUi, LogsEachBoxOnOneUtf8LineAndAnswersAtOnce)
{
    testsupport::RecordingUi inner;
    std::vector<std::string> lines;
    shipping::AutoAnswerUi no(
        inner, false, [&](const std::string &line) { lines.push_back(line); });
    shipping::AutoAnswerUi yes(
        inner, true, [&](const std::string &line) { lines.push_back(line); });

    // The literal is split after \xDF because the "e" that follows is a hex digit and would become
    // part of the escape.
    no.ShowInfoBox("Zeile 1\r\nSchlie\xDF"
                   "en",
                   "Hilfe",
                   "Titel");
    EXPECT_FALSE(no.ShowQuestionBox("L\xF6schen?", "", ""));
    EXPECT_TRUE(yes.ShowQuestionBox("L\xF6schen?", "", ""));
    std::string text = "alt";
    // The preset "vorgabe" is not taken over: the unattended answer is an empty text, and it
    // replaces "alt".
    no.ShowInputBox("vorgabe", "Name:", "", false, 0, {}, text);
    EXPECT_EQ(text, "");
    std::string pick = "alt";
    // With a list of choices the answer is "-1" rather than an index into the list.
    no.ShowInputBox("", "Wahl:", "", false, 1, {"a", "b"}, pick);
    EXPECT_EQ(pick, "-1");

    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "[box] info: Zeile 1\\nSchlie\xC3\x9F"
                  "en",
                  "[box] question: L\xC3\xB6schen? -> Nein",
                  "[box] question: L\xC3\xB6schen? -> Ja",
                  "[box] input: Name: -> ",
                  "[box] input: Wahl: -> -1",
              }));
    // No box reached the real toolkit.
    EXPECT_TRUE(inner.messages.empty());
}

TEST(AutoAnswerUi, OtherServicesGoToTheToolkit)
{
    // Calls that need no answer must reach the wrapped object, and a value set through the wrapper
    // must read the same from both.
    testsupport::RecordingUi inner;
    shipping::AutoAnswerUi ui(inner, false, [](const std::string &) {});
    ui.BusyCursorOn();
    ui.SetPreferredMonitor(2);
    ui.ShowProgress("Fortschritt", 0, 10, 1);
    EXPECT_EQ(inner.busyDepth, 1);
    EXPECT_EQ(inner.GetPreferredMonitor(), 2);
    EXPECT_EQ(ui.GetPreferredMonitor(), 2);
    EXPECT_EQ(inner.progress, std::vector<std::string>{"Fortschritt"});
    ui.BusyCursorOff();
    EXPECT_EQ(inner.busyDepth, 0);
}

} // namespace
