/*
 * Checks that the free dialog functions and the scope objects reach whichever UI implementation is
 * registered, and that questions are answered with no once none is. The recorder lives on the
 * stack, so it is unregistered before the test ends.
 */
#include "core/UiServices.h"

#include "support/RecordingUi.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(UiServices, RegisteredImplementationReceivesTheCalls)
{
    testsupport::RecordingUi recorder;
    // Yes is the opposite of the console fallback, so the answer proves who gave it.
    recorder.answer = true;
    core::registerUiServices(&recorder);
    core::ShowInfoBox("Hallo");
    EXPECT_TRUE(core::ShowQuestionBox("Weiter?"));
    {
        core::BusyCursorScope busy;
        EXPECT_EQ(recorder.busyDepth, 1);
    }
    // Leaving by an exception must undo the dimming as well.
    try {
        core::DimmingScope dimming(1);
        EXPECT_EQ(recorder.dimDepth, 1);
        throw std::runtime_error("raus");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(recorder.dimDepth, 0);
    core::registerUiServices(nullptr);
    EXPECT_EQ(recorder.busyDepth, 0);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0], "Hallo");
    EXPECT_FALSE(core::ShowQuestionBox("Ohne Oberfl\xE4"
                                       "che")); // console fallback says no
}

TEST(UiServices, ErrorMessagePrefix)
{
    std::string text = "alt";
    core::ErrorMessagePrefix(text);
    EXPECT_EQ(text, "<B>M\xF6glicher Fehler:</B><BR>");
}
