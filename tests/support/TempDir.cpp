/*
 * Gives tests a scratch folder that lives as long as its object, plus byte-exact file reading and
 * writing. Paths are built by plain concatenation, so the folder is kept with its trailing "/".
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp overwrites the six X in place,
    // so it needs the string's own writable buffer.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvo-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests make files read-only; give the owner write access back so removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        // A folder gets its rights before increment() descends into it, so one without read access
        // can still be opened. A failure sets ec, which ends the loop; remove_all runs regardless.
        std::filesystem::permissions(
            it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string testProgramDir()
{
#ifdef TARVO_TEST_PROGRAM_DIR
    return TARVO_TEST_PROGRAM_DIR;
#else
    const char *dir = std::getenv("TARVO_TEST_PROGRAM_DIR");
    return dir ? std::string(dir) + "/" : std::string();
#endif
}

} // namespace testsupport
