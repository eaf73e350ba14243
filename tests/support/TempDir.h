#pragma once

#include <string>

namespace testsupport {

// A fresh folder below $TMPDIR, removed with everything in it when the object goes.
class TempDir final
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The folder with one trailing "/".
    const std::string &path() const { return m_path; }
    // path() + name.
    std::string file(const std::string &name) const { return m_path + name; }

private:
    std::string m_path;
};

// Whole-file helpers for fixtures: bytes in, bytes out, no conversion.
std::string readFileBytes(const std::string &path);
void writeFileBytes(const std::string &path, const std::string &bytes);

// The folder where the test programs (stubs and peers) are built, with a trailing "/".
std::string testProgramDir();

} // namespace testsupport
