/*
 * Holds the state that inputs of one process share: an application and a scratch folder, each made
 * on first use and kept for later inputs.
 */
#include "FuzzSupport.h"

#include "platform/paint/Canvas.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {

namespace {

class Scratch final
{
public:
    Scratch()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-fuzz-XXXXXX";
        // mkdtemp fills in the X's in place, so pattern names the real folder only after this
        // call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder: " + pattern);
        m_path = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // Qt reads this while QApplication is constructed, so it is set before; a platform already
    // chosen stays.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Never deleted: libFuzzer leaves through exit(), and a QApplication destroyed by the static
    // destructors races Qt's own teardown of its globals.
    static auto *app = new QApplication(argc, argv);
    (void)app;
    platform::installFontSubstitutions();
}

const std::string &ScratchFolder()
{
    // A replay child leaves through _exit, which skips this destructor; its parent removes the
    // folder.
    static const Scratch scratch;
    return scratch.path();
}

std::string WriteScratchFile(std::string_view name, const std::uint8_t *data, std::size_t size)
{
    std::string path = ScratchFolder() + "/" + std::string(name);
    // Truncating leaves no tail of a longer earlier input under the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    return path;
}

} // namespace fuzz
