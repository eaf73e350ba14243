#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The server type that "SERVER.INI" next to the program declares on its first line: 1 local,
// anything else remote.
class TServertype final
{
public:
    // Reads "SERVER.INI" in the folder: missing, empty or unreadable gives 1; a first line
    // that is no number gives 0.
    explicit TServertype(std::string_view programFolder);

    std::int32_t ServerType = 1;
};

// The process-wide server type, read from the program folder on first use.
const TServertype &Servertype();

// The special folder (a CSIDL number) + subFolder + "/", created with its parents; the
// program folder when the system offers no such folder. Never raises.
std::string CommonFolderPath(int csidl, std::string_view subFolder);
// "PDF-Dateien" in the shared documents folder: the default PDF backup folder.
std::string PdfFilesFolder();
// ProgramFolder() + "SPOOLER/", created when missing: the spool tables shared with the
// output programs live there.
std::string SpoolerFolder();

} // namespace core
