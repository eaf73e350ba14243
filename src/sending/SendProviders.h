#pragma once

#include "controls/paint/ImageList.h"
#include "platform/paint/CanvasRect.h"
#include "sending/CalcModule.h"
#include "sending/JsonFileProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Canvas;
}

namespace office {

// Result of a provider or module run; the code indexes SendPluginResultText. Only
// srForwarded counts as success of a send provider.
using TSendPluginResult = std::uint8_t;
inline constexpr TSendPluginResult srNotFound = 0;
inline constexpr TSendPluginResult srNoAnswer = 1;
inline constexpr TSendPluginResult srWrittenBack = 2;
inline constexpr TSendPluginResult srForwarded = 3;
inline constexpr TSendPluginResult srForwardFailed = 4;
inline constexpr TSendPluginResult srTimeout = 5;

// The German text of a result code; "" for a code above 5.
const char *SendPluginResultText(TSendPluginResult code);

// One send provider as other modules of the suite register it.
struct TProviderData
{
    std::string FileName;               // the program or module that is run
    std::string Extra1;                 // not read here
    std::string Caption;                // the key by which providers are found, listed and drawn
    std::int32_t ImageIndex = -1;       // icon in SendPluginData().ImageList; -1 means icon 0
    std::vector<std::uint8_t> DocTypes; // accepted document types; empty accepts all
    std::vector<std::uint8_t> Targets;  // accepted target kinds; empty accepts all
    bool IsJSON = false;                // run as a JSON-file provider, else as a calculation module
    std::int32_t Timeout = 0;           // milliseconds, for the JSON-file query
    std::string Extra2;                 // not read here
};

// The ordered list of registered send providers; owns their records.
class TSendProviders final
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // The record of entry i (0-based, list order).
    TProviderData &Items(int i) const { return *m_items.at(static_cast<std::size_t>(i)).second; }
    const std::string &Names(int i) const { return m_items.at(static_cast<std::size_t>(i)).first; }
    // Appends an entry; the list owns the record from now on.
    void Add(std::string name, std::unique_ptr<TProviderData> data);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TProviderData>>> m_items;
};

// The process-wide send-provider registry with the two data events its runs hand on. The
// program registers no provider itself: modules of the suite linked into the process fill it.
class TSendPluginExChange final
{
public:
    TSendProviders Providers;
    TCalcTableEvent OnCalcTable; // for providers run as calculation modules
    TQueryFileEvent OnQueryFile; // for JSON-file providers
};
TSendPluginExChange &SendPluginExChange();

// One IPC plug-in as other modules of the suite register it; only kept here.
struct TIPCProviderData
{
    std::string Text1;
    std::string Text2;
    std::string Text3;
    std::string Text4;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;
    std::uint8_t Flags = 0;
};

// The ordered list of registered IPC plug-ins; owns their records.
class TIPCProviders final
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TIPCProviderData &Items(int i) const { return *m_items.at(static_cast<std::size_t>(i)).second; }
    void Add(std::string name, std::unique_ptr<TIPCProviderData> data);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TIPCProviderData>>> m_items;
};

// The process-wide IPC plug-in registry; this program only creates and clears it.
class TIPCPluginExChange final
{
public:
    TIPCProviders Providers;
};
TIPCPluginExChange &IPCPluginExChange();

// Holds the provider icons (16 x 16), made on first use.
class TSendPluginDataDataModule final
{
public:
    widgets::ImageList ImageList{16, 16};
};
TSendPluginDataDataModule &SendPluginData();

// True when a provider is captioned exactly Name (case-sensitive).
bool IsSendProvider(std::string_view Name);
// Inserts at the front of List the caption of every provider that takes the document type
// and target kind, so they stand in reverse registry order before the earlier lines.
// JobValue is accepted for the spooler and not read.
void FillSendProviderList(std::vector<std::string> &List,
                          std::uint8_t DocumentType,
                          std::uint8_t TargetKind,
                          std::int32_t JobValue);
// Runs the first provider captioned Name. True only when it forwarded the data; any other
// outcome is shown in the message box. False without a message when no provider has that
// name. The arguments after Name come from the print job and are not read.
bool RunSendProvider(std::string_view Name,
                     std::int32_t Arg2,
                     std::uint8_t DocumentType,
                     std::int32_t Arg4,
                     std::uint8_t TargetKind);
// Draws a destination list item that names a provider (its caption equals Text, or stands
// in Text at position 5 or 6): the provider's icon, then Text in bold in the rest of Rect
// (Rect.Left moves right past the icon). False, with nothing drawn, for any other item.
bool DrawSendProviderCaption(std::string_view Text, platform::Rect &Rect, platform::Canvas &Canvas);

} // namespace office
