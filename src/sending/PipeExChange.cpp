/*
 * Lets an external program work on a list of texts and waits for it to finish. Run opens the
 * channel, starts the program with the window number among its arguments, and waits on Finished.
 * Meanwhile HandleExchange answers the program's messages and sets Finished, Done and KeepAlive,
 * the state the two share. Run returns nothing, so callers read the outcome from Done and the
 * list.
 */
#include "sending/PipeExChange.h"

#include "core/UiServices.h"
#include "platform/files/Process.h"
#include "platform/text/FormatSettings.h"
#include "sending/CalcModule.h"
#include "sending/CalcTable.h"
#include "sending/TarvoPipeClientConnect.h"
#include "ui/Monitors.h"

namespace office {

namespace {

// Only 6066 is sent from here; the others are received, and unknown codes are ignored.
constexpr std::int32_t CodeRequest = 6065;
constexpr std::int32_t CodeAnswer = 6066;
constexpr std::int32_t CodeDone = 6067;
constexpr std::int32_t CodeKeepAlive = 6068;
constexpr std::int32_t CodeDoneToo = 6069;
constexpr std::int32_t CodeEnd = 6070;

} // namespace

TPipeExChange::TPipeExChange(QObject *Owner, std::vector<std::string> &List)
    : QObject(Owner)
    , m_list(List)
{}

TPipeExChange::~TPipeExChange() = default;

void TPipeExChange::Run(std::string_view ProgramPath,
                        std::string_view ConnectPath,
                        std::int32_t Number)
{
    // Cleared first so that the result of an earlier Run cannot end this wait at once.
    Done = false;
    Finished = 0;
    // The channel is our child: replaced channels and our end both take its handler away.
    const bool connected
        = ConnectTarvoPipe(
              this,
              ConnectPath,
              [this](std::int32_t n1,
                     std::int32_t n2,
                     std::int32_t n3,
                     std::int32_t n4,
                     const std::string &text,
                     std::int32_t n5,
                     std::int32_t param) { HandleExchange(n1, n2, n3, n4, text, n5, param); },
              nullptr)
          != nullptr;
    KeepAlive = true;
    // Must be set before the program starts, as HandleExchange drops messages with another number.
    // The program is given this same 32-bit value, so a window number cut by the cast still
    // matches when it comes back.
    WindowNumber = static_cast<std::int32_t>(ApplicationWindowNumber());
    QWidget *mainForm = widgets::MainForm();
    core::BusyCursorOn();
    const std::vector<std::string> argv
        = {std::string(ProgramPath),
           platform::IntToStr(WindowNumber),
           platform::IntToStr(Number),
           std::string(ConnectPath),
           platform::IntToStr(widgets::MonitorIndexOfForm(mainForm))};
    const int pid = platform::spawnProcess(argv);
    platform::detachProcess(pid);
    // Without a channel no answer can come: the wait would only run into its time-out.
    if (connected && pid > 0) {
        // The callback tells whether a sign of life came since its last call, and uses it up. The
        // first call returns true because Run sets KeepAlive beforehand; after that, a 6068 must
        // arrive between two calls.
        WaitForPipeAnswer(Finished, AnswerTimeoutMs, nullptr, [this] {
            const bool alive = KeepAlive;
            KeepAlive = false;
            return alive;
        });
    }
    BringToForeground(mainForm);
    core::BusyCursorOff();
}

void TPipeExChange::HandleExchange(std::int32_t N1,
                                   std::int32_t /*N2*/,
                                   std::int32_t /*N3*/,
                                   std::int32_t /*N4*/,
                                   const std::string &Text,
                                   std::int32_t N5,
                                   std::int32_t /*Param*/)
{
    if (N5 != WindowNumber)
        return;
    switch (N1) {
    case CodeRequest:
        // The text is built anew for each request, so a repeated one gets the list as it stands
        // then.
        SendTarvoPipeText(CodeAnswer, 0, 0, 0, ListToText(m_list), WindowNumber, 0);
        break;
    case CodeDone:
    case CodeDoneToo:
        // The list is overwritten even when Text is empty, and Done is set regardless.
        m_list = TextToList(Text);
        Done = true;
        Finished = 1;
        break;
    case CodeKeepAlive:
        KeepAlive = true;
        break;
    case CodeEnd:
        // Done stays as it was: a program that ends without reporting 6067 or 6069 leaves it false
        // and the list untouched.
        Finished = 1;
        break;
    default:
        break;
    }
}

// Takes over 6067 alone, so the list keeps its contents there: with empty Text, Finished becomes 1
// and Done false. A 6069 still goes to the base class and replaces the list. The window check is
// repeated because 6067 never reaches the one in the base.
void TExPipeExChange::HandleExchange(std::int32_t N1,
                                     std::int32_t N2,
                                     std::int32_t N3,
                                     std::int32_t N4,
                                     const std::string &Text,
                                     std::int32_t N5,
                                     std::int32_t Param)
{
    if (N5 != WindowNumber)
        return;
    if (N1 == CodeDone) {
        Done = !Text.empty();
        Finished = 1;
        return;
    }
    TPipeExChange::HandleExchange(N1, N2, N3, N4, Text, N5, Param);
}

} // namespace office
