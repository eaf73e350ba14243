/*
 * Runs the form registered as RichTextBoxClass on a memory stream made from the caller's text and
 * takes the edited bytes back when the form reports 1.
 */
#include "shipping/RichTextBox.h"

#include "core/ChannelClasses.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"

namespace shipping {

int ShowRichTextBox(std::string &text,
                    std::string_view caption,
                    std::string_view key,
                    std::string_view extra,
                    int maxLength)
{
    core::TChannelClassRef boxClass;
    if (!core::FindChannelClass(RichTextBoxClass, boxClass))
        return 0;
    std::unique_ptr<core::TFTarvoChannel> box = core::CreateChannelForm(boxClass);
    if (!box)
        return 0;
    platform::MemoryStream stream(text);
    box->ChannelStream = &stream;
    box->setWindowTitle(platform::Cp1252::toQString(caption));
    box->PromptText = std::string(extra);
    box->DataText = std::string(key);
    box->ChannelNumber = maxLength;
    // The stream and the other fields are set before this call, so the form finds them when it
    // prepares.
    box->PrepareChannel();
    const int result = box->exec();
    if (result == 1)
        text = stream.bytes();
    return result;
}

} // namespace shipping
