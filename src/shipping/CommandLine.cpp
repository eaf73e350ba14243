/*
 * Serves the program's arguments by position from a list set through SetCommandLine, or from
 * QCoreApplication when none was set. The list is shared state behind a mutex, and arguments()
 * hands out a copy so readers never hold the lock while they work. Position 0 is answered by
 * ProgramFilePath() and not from the list.
 */
#include "shipping/CommandLine.h"

#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>
#include <mutex>
#include <optional>

namespace shipping {

namespace {

std::mutex g_mutex;
std::optional<std::vector<std::string>> g_arguments;

std::vector<std::string> arguments()
{
    {
        std::lock_guard lock(g_mutex);
        // A set but empty list counts as set, so there is no fall back to Qt then.
        if (g_arguments)
            return *g_arguments;
    }
    std::vector<std::string> result;
    if (QCoreApplication::instance()) {
        for (const QString &argument : QCoreApplication::arguments())
            result.push_back(platform::Cp1252::fromQString(argument));
    }
    return result;
}

} // namespace

void SetCommandLine(std::vector<std::string> arguments)
{
    std::lock_guard lock(g_mutex);
    g_arguments = std::move(arguments);
}

std::string ParamStr(int index)
{
    if (index == 0)
        return ProgramFilePath();
    const std::vector<std::string> all = arguments();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return {};
    return all[static_cast<std::size_t>(index)];
}

int ParamCount()
{
    // An empty list gives 0; without the test below, the unsigned count would wrap.
    const std::size_t count = arguments().size();
    return count > 0 ? static_cast<int>(count - 1) : 0;
}

std::int32_t ParamInt(int index)
{
    const std::optional<std::int64_t> value = platform::TryStrToInt(ParamStr(index));
    // Parsed as 64 bits first, so 3000000000 is seen as out of range and gives 0.
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(*value);
}

std::string ProgramFilePath()
{
    return platform::executablePath();
}

std::string ProgramFileName()
{
    return platform::ExtractFileName(ProgramFilePath());
}

} // namespace shipping
