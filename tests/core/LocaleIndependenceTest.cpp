/*
 * Builds one long text of formatted and parsed numbers, dates, CSV fields and script results, once
 * under the C locale and once under a German one, and expects both to be the same byte for byte.
 * sample() makes the text, run() starts the tool that compiles a German locale, and LocaleScope
 * puts the process-wide locale state back afterwards. The clock is fixed before the first sample
 * and released after the second or before a skip. When no locale with a decimal comma can be made
 * active, the comparison would prove nothing, so the test is skipped.
 */
#include "core/CsvReader.h"
#include "core/CurrencyFormats.h"
#include "core/DateParsing.h"
#include "core/ScriptRunner.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char **environ;

namespace {

// Every number and date text these routines make or read, in one string.
std::string sample()
{
    using namespace platform;
    std::string out;
    for (const double v : {0.0, 0.5, -1234.5, 1234567.891, 0.125, 1e-7})
        out += FormatFloat(",###0.000", v) + "|" + FormatFloat("#######.00", v) + "|"
               + FormatFloat("0.00E+00", v) + "|" + FloatToStr(v) + "|" + FloatToStrF(v, 2, true)
               + "\n";
    out += FormatFloat(core::AmountFormatMask() + core::CurrencyGlobals().CurrencyMaskSign, 12.5);
    // The same texts go through the date reader and the number reader. A text that is no number
    // adds -1 to the sample, so a change in what is accepted shows up as well.
    for (const char *t : {"24", "24.12", "24.12.26", "1,5", "1.5", "3,25E2"}) {
        out += std::string("|") + FloatToStr(core::ParseLenientDate(t));
        out += "|" + FloatToStr(TryStrToFloat(t).value_or(-1));
    }
    // The fraction is the time of day: 0.75 of a day is 18:00.
    out += "|" + DateTimeToStr(EncodeDate(2026, 3, 15) + 0.75);
    core::TCSVReader reader("1,5;2.5\r\n", 0);
    reader.First();
    out += "|" + reader.GetField(0) + "|" + reader.GetField(1);
    core::Variant scriptResult;
    // The text '2,5' is used as a factor, so the script has to turn it into a number by itself.
    // Byte E4 is a lower-case a umlaut in Latin-1; upper-casing it through the C library would
    // depend on the active locale.
    core::EvaluateScript("Result := FloatToStr(1.5 * '2,5') + FormatFloat('#,##0.00', 1234.5) + "
                         "FormatDateTime('dddd c', 46000.75) + UpperCase('\xE4')",
                         {},
                         {},
                         -1,
                         '\0',
                         scriptResult);
    out += "|" + scriptResult.toTextOrEmpty();
    return out;
}

bool run(const std::vector<std::string> &args)
{
    // The pointers refer to the strings in args, which outlive the call. The list must end with a
    // null pointer, because the spawn call gets no count.
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // A program ended by a signal counts as failed, just like a non-zero exit code.
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The C library keeps a small block for LOCPATH that the leak checker would report as lost;
// locale changes run with the leak checker looking away.
const char *setLocale(int category, const char *name)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
    return std::setlocale(category, name);
}

// Restores the C library's locale, the C++ global locale and LANG/LC_ALL/LOCPATH.
class LocaleScope final
{
public:
    // Called with a null name, setlocale only reports the current locale. Its result may be
    // overwritten by the next call, so it is copied into a string here; m_global takes the C++
    // global locale by default construction.
    LocaleScope()
        : m_locale(std::setlocale(LC_ALL, nullptr))
    {
        for (const char *name : {"LANG", "LC_ALL", "LC_NUMERIC", "LOCPATH"}) {
            const char *v = std::getenv(name);
            // An unset variable is kept apart from an empty one, so that the destructor can remove
            // it again instead of leaving it empty.
            m_env.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~LocaleScope()
    {
        // The environment goes back first: LOCPATH decides where the C library looks up the locale
        // name that is set next.
        for (const auto &[name, value] : m_env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        setLocale(LC_ALL, m_locale.c_str());
        std::locale::global(m_global);
    }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    std::string m_locale;
    std::locale m_global;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_env;
};

} // namespace

TEST(LocaleIndependence, SameTextsUnderCAndGermanLang)
{
    // Holds the day still, so nothing taken from the current date can differ between the two
    // samples.
    platform::Clock::setFixed(platform::EncodeDate(2026, 3, 15));
    LocaleScope scope;
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    // An empty name takes the locale from the environment. LC_ALL outranks LANG there, which is
    // why it is removed first.
    setLocale(LC_ALL, "");
    const std::string underC = sample();

    // The machine may have no German locale compiled: build one into a temporary folder.
    testsupport::TempDir dir;
    // The folder is named like the value LANG gets below, since the C library looks for that name
    // under LOCPATH.
    const std::string localeDir = dir.path() + "de_DE.UTF-8";
    const bool built = run({"localedef", "-i", "de_DE", "-f", "UTF-8", localeDir});
    // If the build failed, LOCPATH stays as it was and a German locale installed on the machine
    // may still serve.
    if (built)
        setenv("LOCPATH", dir.path().c_str(), 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    const char *active = setLocale(LC_ALL, ""); // what QCoreApplication does at start
    // The decimal point is checked too, because it is the property that the comparison depends on.
    if (active == nullptr || std::string(std::localeconv()->decimal_point) != ",") {
        platform::Clock::reset();
        GTEST_SKIP() << "no German locale could be made active (localedef missing?)";
    }
    try {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler disabler;
#endif
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error &) {
        // the C library's locale alone still shows the point
    }
    const std::string underGerman = sample();
    platform::Clock::reset();

    EXPECT_EQ(underGerman, underC);
    // Equality alone would also hold if both samples were wrong in the same way. This pins the
    // fixed form: 1234567.891 gets points between the thousands and a decimal comma, even under C.
    EXPECT_NE(underC.find("1.234.567,891"), std::string::npos) << underC;
}
