/*
 * Cuts and joins paths purely as text, at the last '/' and the last '.' after it, without asking
 * the file system. A backslash is an ordinary character to all of these routines but ToSlashes, so
 * paths written with backslashes have to go through that one first.
 */
#include "platform/files/PathNames.h"

namespace platform {

namespace {

// Where the extension of the last name starts; npos when it has none.
std::size_t extensionStart(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/a.b/c" has its dot at 2 and its slash at
    // 4, so no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}

} // namespace

std::string ExtractFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // The slash is dropped except for the root: "/a/b" gives "/a", but "/a" gives "/".
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string ExtractFileExt(std::string_view path)
{
    const std::size_t dot = extensionStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string RemoveFileExt(std::string_view path)
{
    // Without an extension the count is npos, which makes substr return the whole path.
    return std::string(path.substr(0, extensionStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    return RemoveFileExt(path) + std::string(extension);
}

std::string AddTrailingBackslash(std::string_view path)
{
    // An empty path stays empty, since a lone "/" would name the root.
    if (path.empty() || path.back() == '/')
        return std::string(path);
    return std::string(path) + "/";
}

std::string RemoveTrailingDelimiter(std::string_view path)
{
    if (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

std::string ToSlashes(std::string_view path)
{
    std::string result(path);
    for (char &c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

} // namespace platform
