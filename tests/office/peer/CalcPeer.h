#pragma once

// The working part of the test calculation modules (program, shared library, pipe-aware
// program): it does on the mapped table what a module of the suite does.
//
// Rows it reads: "Question" (a text to answer), "Reply" (what to put into ACTION; "GARBAGE"
// writes bytes that are no table; "SHRINK" answers and then cuts the mapped file to 100 bytes, as
// a script that rewrites the file would). Rows it writes: "Answer" = <kind> + ":" + Question,
// "BackingFile" = "1" when the mapping's backing file (in the plug-in temporary folder, named
// after the mapping) exists while it runs. It drops the
// "Question" row, so the table it writes back is shorter than the one it got, and appends
// <kind> to the "Helper" list when there is one (compressed when the list came compressed).

#include "core/BlobCompression.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Stream.h"
#include "platform/tables/MemTable.h"
#include "sending/CalcTable.h"
#include "sending/NamedMappingView.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace calcpeer {

// 0 when the table was answered, else a small error number.
inline int AnswerMappedTable(const std::string &mapName, const std::string &kind)
{
    try {
        office::NamedMappingView view(mapName);
        platform::MemTable table(office::CalcTableFields());
        table.open();
        office::LoadCalcTable(table,
                              std::string_view(view.data(), static_cast<std::size_t>(view.size())));
        const std::string question = office::CalcTableValue(table, "Question");
        const std::string reply = office::CalcTableValue(table, "Reply");
        if (reply == "GARBAGE") {
            const char garbage[] = "no table at all\r\n\"x\0";
            std::memcpy(view.data(), garbage, sizeof garbage);
            view.flush();
            return 0;
        }
        if (table.locate("Ident", "Question"))
            table.deleteRecord();
        if (table.locate("Ident", "ACTION")) {
            table.edit();
            table.fieldByName("ValueB").setAsString(reply);
            table.post();
        }
        if (table.locate("Ident", "Helper")) {
            platform::MemoryStream raw(table.fieldByName("ValueA").asBytes());
            platform::MemoryStream text;
            const bool compressed = core::DecompressStream(raw, text);
            std::vector<std::string> list = office::TextToList(text.bytes());
            list.push_back(kind);
            table.deleteRecord();
            office::AppendCalcListRow(table, "Helper", list, compressed);
        }
        office::AppendCalcRow(table, "Answer", kind + ":" + question);
        // The caller's backing file, which the published name leads to, in the plug-in
        // temporary folder.
        std::error_code ec;
        const std::string target
            = std::filesystem::read_symlink(platform::osPath(office::MappingLinkPath(mapName)), ec)
                  .string();
        const std::string folder = platform::osPath(core::PluginsTempFolder());
        const bool backing = !ec && target.rfind(folder + mapName + "-", 0) == 0
                             && std::filesystem::exists(target, ec);
        office::AppendCalcRow(table, "BackingFile", backing ? "1" : "0");
        const std::string bytes = office::CalcTableBytes(table);
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::int64_t>(view.size(), office::CalcMappingSize));
        if (bytes.size() > room + 1)
            return 3;
        std::memcpy(view.data(), bytes.data(), std::min(bytes.size(), room));
        view.flush();
        if (reply == "SHRINK"
            && ::truncate(platform::osPath(office::MappingLinkPath(mapName)).c_str(), 100) != 0)
            return 5;
        return 0;
    } catch (const std::exception &) {
        return 2;
    }
}

} // namespace calcpeer
