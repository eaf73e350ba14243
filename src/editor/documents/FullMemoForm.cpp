/*
 * Hands the lines of a text field to a plug-in form found by its class name, runs that form
 * modally and returns its modal result. Both public overloads end in one helper, which looks up
 * the class, creates the form, attaches the parameters and executes it. The byte-string overload
 * passes the caller's list straight through. The QStringList overload passes its list together
 * with a Windows-1252 copy and decides afterwards which of the two the form edited.
 */
#include "editor/documents/FullMemoForm.h"

#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <exception>
#include <utility>

namespace office {

TFullMemoInterface::TFullMemoInterface(QObject *parent)
    : QObject(parent)
{}

namespace {

// `textLines` is nullptr for callers that have byte strings alone. The form works on the given
// lists directly, so edits it made before an exception stay in them although the result is then 0.
int showForm(std::uint8_t value1,
             std::int32_t value2,
             std::uint8_t value3,
             std::vector<std::string> &lines,
             QStringList *textLines,
             const std::string &caption,
             std::int32_t value6,
             std::int32_t value7,
             std::uint8_t value8a,
             std::uint8_t value8b,
             const std::string &contextKey,
             std::uint8_t value10,
             core::TChannelOutputEvent onOutput)
{
    int result = 0;
    try {
        core::TChannelClassRef formClass;
        // A class that was not registered is an ordinary case and gives 0 without a log entry; one
        // that yields no channel form is logged.
        if (!core::FindChannelClass(kFullMemoFormClass, formClass))
            return 0;
        std::unique_ptr<core::TFTarvoChannel> form = core::CreateChannelForm(formClass);
        if (!form) {
            qCWarning(lcOffice) << "The registered full-memo form is no channel form";
            return 0;
        }
        // The form owns its parameters, so they go with it.
        auto *data = new TFullMemoInterface(form.get());
        data->Value1 = value1;
        data->Value2 = value2;
        data->Value3 = value3;
        // Just the addresses are stored. Both lists must outlive the form, which holds because the
        // form is destroyed at the end of this try block.
        data->Lines = &lines;
        data->TextLines = textLines;
        data->Caption = caption;
        data->Value6 = value6;
        data->Value7 = value7;
        data->Value8a = value8a;
        data->Value8b = value8b;
        data->ContextKey = contextKey;
        data->Value10 = value10;
        form->ChannelInterface = data;
        form->OnOutput = std::move(onOutput);
        // Blocks until the form is closed. If anything up to here throws, `result` keeps its 0.
        result = form->exec();
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "Full-memo form failed:" << e.what();
    } catch (...) {
        qCWarning(lcOffice) << "Full-memo form failed with an unknown error";
    }
    return result;
}

} // namespace

int ShowFullMemoForm(std::uint8_t value1,
                     std::int32_t value2,
                     std::uint8_t value3,
                     std::vector<std::string> &lines,
                     const std::string &caption,
                     std::int32_t value6,
                     std::int32_t value7,
                     std::uint8_t value8a,
                     std::uint8_t value8b,
                     const std::string &contextKey,
                     std::uint8_t value10,
                     core::TChannelOutputEvent onOutput)
{
    return showForm(value1,
                    value2,
                    value3,
                    lines,
                    nullptr,
                    caption,
                    value6,
                    value7,
                    value8a,
                    value8b,
                    contextKey,
                    value10,
                    std::move(onOutput));
}

int ShowFullMemoForm(std::uint8_t value1,
                     std::int32_t value2,
                     std::uint8_t value3,
                     QStringList &lines,
                     const std::string &caption,
                     std::int32_t value6,
                     std::int32_t value7,
                     std::uint8_t value8a,
                     std::uint8_t value8b,
                     const std::string &contextKey,
                     std::uint8_t value10,
                     core::TChannelOutputEvent onOutput)
{
    // The form gets a pointer to `lines` itself, so the state before the call has to be kept for
    // the comparison below.
    const QStringList given = lines;
    std::vector<std::string> converted;
    for (const QString &line : given)
        converted.push_back(platform::Cp1252::fromQString(line));
    // The form edits this second copy while `converted` stays as the baseline. Comparing bytes
    // with bytes means that whatever the conversion did to a character is in both lists and does
    // not count as an edit.
    std::vector<std::string> bytes = converted;
    const int result = showForm(value1,
                                value2,
                                value3,
                                bytes,
                                &lines,
                                caption,
                                value6,
                                value7,
                                value8a,
                                value8b,
                                contextKey,
                                value10,
                                std::move(onOutput));
    // A form that edited only the converted lines knows no other text; one that left both
    // alone keeps what the field held, characters without a Windows-1252 byte included.
    if (lines == given && bytes != converted) {
        // Reached when TextLines came back unchanged and Lines did not; if the form changed both,
        // TextLines wins and the bytes are dropped.
        lines.clear();
        for (const std::string &line : bytes)
            lines.append(platform::Cp1252::toQString(line));
    }
    return result;
}

} // namespace office
