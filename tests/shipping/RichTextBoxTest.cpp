#include "shipping/RichTextBox.h"

#include "core/ChannelClasses.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// What the test box saw, and how it answers.
struct BoxLog
{
    std::string text;
    std::string caption;
    std::string extra;
    std::string key;
    int maxLength = 0;
    int answer = 1;
    std::string edited;
};
// Global because the registry's factory creates the box, so a test never holds a pointer to it.
BoxLog g_log;

// Stands in for the suite's text-box form: reads what it was given, replaces the text and
// closes with the preset result as soon as it is shown.
class TestTextBox final : public core::TFTarvoChannel
{
public:
    void PrepareChannel() override
    {
        // The stream's position is not assumed to be at the start, so it is rewound before the
        // whole content is read.
        std::string bytes(static_cast<std::size_t>(ChannelStream->size()), '\0');
        ChannelStream->setPosition(0);
        ChannelStream->readBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        g_log.text = bytes;
        g_log.caption = platform::Cp1252::fromQString(windowTitle());
        g_log.extra = PromptText;
        g_log.key = DataText;
        g_log.maxLength = ChannelNumber;
        // Closing is queued on the event loop, so PrepareChannel returns before done() runs. With
        // the box as context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Emptied first, so that a shorter new text leaves no tail of the old one.
            ChannelStream->setSize(0);
            ChannelStream->setPosition(0);
            ChannelStream->writeBuffer(g_log.edited);
            done(g_log.answer);
        });
    }
};

class RichTextBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log = BoxLog{};
        core::RegisterChannelClasses();
    }
    void TearDown() override
    {
        // The registry outlives the fixture; a box left registered would break the test that
        // expects no form.
        platform::ClassRegistry::unregisterClass(shipping::RichTextBoxClass);
    }
    void registerBox()
    {
        platform::ClassRegistry::registerClass(
            shipping::RichTextBoxClass, core::TFTarvoChannel::staticMetaObject, [] {
                return std::unique_ptr<QObject>(std::make_unique<TestTextBox>());
            });
    }
};

TEST_F(RichTextBoxTest, WithoutTheFormNothingHappens)
{
    std::string text = "{\\rtf1 Kopf}";
    // With no class registered the result is 0, distinct from the 1 and 2 the box returns in the
    // other tests.
    EXPECT_EQ(shipping::ShowRichTextBox(text, "Kopftext", "TFGridPrinterClass.Default", "", 20000),
              0);
    EXPECT_EQ(text, "{\\rtf1 Kopf}");
}

TEST_F(RichTextBoxTest, TheFormGetsTheTextAndItsResultIsTakenOnOk)
{
    registerBox();
    g_log.edited = "{\\rtf1 Neuer Kopf \\'fc}";
    std::string text = "{\\rtf1 Kopf}";
    EXPECT_EQ(shipping::ShowRichTextBox(
                  text, "Kopftext \xFC", "TFGridPrinterClass.Default", "Hinweis", 20000),
              1);
    EXPECT_EQ(g_log.text, "{\\rtf1 Kopf}");
    EXPECT_EQ(g_log.caption, "Kopftext \xFC");
    EXPECT_EQ(g_log.key, "TFGridPrinterClass.Default");
    EXPECT_EQ(g_log.extra, "Hinweis");
    EXPECT_EQ(g_log.maxLength, 20000);
    EXPECT_EQ(text, "{\\rtf1 Neuer Kopf \\'fc}");
}

TEST_F(RichTextBoxTest, CancelKeepsTheText)
{
    registerBox();
    g_log.edited = "verworfen";
    // The box still writes "verworfen" to the stream before closing with 2, so this shows that the
    // result decides whether the caller's text is replaced.
    g_log.answer = 2;
    std::string text = "alt";
    EXPECT_EQ(shipping::ShowRichTextBox(text, "", "", "", 100), 2);
    EXPECT_EQ(text, "alt");
}

} // namespace
