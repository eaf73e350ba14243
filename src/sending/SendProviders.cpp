/*
 * Finds, lists, runs and draws send providers by caption from one process-wide registry. The
 * exchange object holds the registry and the data events; a run hands the matching event to a JSON
 * query or a calculation module and reduces the outcome to a result code, which picks the text
 * shown on failure. Lookups go in registry order, so the first of several equal captions wins.
 */
#include "sending/SendProviders.h"

#include "core/UiServices.h"
#include "platform/paint/Canvas.h"

#include <algorithm>

namespace office {

namespace {

// Indexed by result code, so the order must follow the sr constants. Literals are split after \xFC
// where a b or c follows, since the hex escape would take that letter as a further digit.
constexpr const char *ResultTexts[] = {
    "Das Modul wurde nicht gefunden.",
    "Das Modul wurde ausgef\xFChrt, es wurde aber kein Ergebnis \xFC"
    "bermittelt.",
    "Das Modul hat Daten zur\xFC"
    "ckgeschrieben.",
    "Das Modul hat Daten weitergeleitet.",
    "Das Modul konnte die Daten nicht weiterleiten.",
    "Zeit\xFC"
    "berschreitung: Das Modul war zulange inaktiv.",
};

bool holds(const std::vector<std::uint8_t> &list, std::uint8_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The pointer refers to a record the registry owns: Add leaves it in place, Clear destroys it.
const TProviderData *findProvider(std::string_view name)
{
    const TSendProviders &providers = SendPluginExChange().Providers;
    for (int i = 0; i < providers.Count(); ++i) {
        if (providers.Items(i).Caption == name)
            return &providers.Items(i);
    }
    return nullptr;
}

// The caption stands in the item text at 1-based position p.
bool captionAt(std::string_view text, std::string_view caption, std::size_t p)
{
    // With p = 5 and a caption of 3 characters the text needs at least 4 + 3 = 7; testing the size
    // first also keeps substr from throwing on a start past the end.
    return !caption.empty() && text.size() >= p - 1 + caption.size()
           && text.substr(p - 1, caption.size()) == caption;
}

} // namespace

const char *SendPluginResultText(TSendPluginResult code)
{
    return code <= srTimeout ? ResultTexts[code] : "";
}

// The record must not be null, because Items dereferences it. The name is kept beside the record,
// while the lookups here compare the record's Caption.
void TSendProviders::Add(std::string name, std::unique_ptr<TProviderData> data)
{
    m_items.emplace_back(std::move(name), std::move(data));
}

void TIPCProviders::Add(std::string name, std::unique_ptr<TIPCProviderData> data)
{
    m_items.emplace_back(std::move(name), std::move(data));
}

TSendPluginExChange &SendPluginExChange()
{
    static TSendPluginExChange instance;
    return instance;
}

TIPCPluginExChange &IPCPluginExChange()
{
    static TIPCPluginExChange instance;
    return instance;
}

TSendPluginDataDataModule &SendPluginData()
{
    static TSendPluginDataDataModule instance;
    return instance;
}

bool IsSendProvider(std::string_view Name)
{
    return findProvider(Name) != nullptr;
}

void FillSendProviderList(std::vector<std::string> &List,
                          std::uint8_t DocumentType,
                          std::uint8_t TargetKind,
                          std::int32_t /*JobValue*/)
{
    const TSendProviders &providers = SendPluginExChange().Providers;
    for (int i = 0; i < providers.Count(); ++i) {
        const TProviderData &p = providers.Items(i);
        if (!p.DocTypes.empty() && !holds(p.DocTypes, DocumentType))
            continue;
        // Inserting at the front turns registrations A, B and a list holding X into B, A, X.
        if (p.Targets.empty() || holds(p.Targets, TargetKind))
            List.insert(List.begin(), p.Caption);
    }
}

bool RunSendProvider(std::string_view Name,
                     std::int32_t /*Arg2*/,
                     std::uint8_t /*DocumentType*/,
                     std::int32_t /*Arg4*/,
                     std::uint8_t /*TargetKind*/)
{
    const TProviderData *found = findProvider(Name);
    if (found == nullptr)
        return false;
    // A copy: the events below pump messages, and a module of the suite may change the
    // registry meanwhile.
    const TProviderData provider = *found;
    TSendPluginExChange &exchange = SendPluginExChange();
    // Stays srNotFound when the matching event is not set, so the user then gets the text for a
    // missing module.
    TSendPluginResult code = srNotFound;
    if (provider.IsJSON) {
        if (exchange.OnQueryFile) {
            // The local copy keeps the handler alive should the exchange's event be replaced
            // during the run.
            const TQueryFileEvent event = exchange.OnQueryFile;
            switch (RunSendQuery(provider.FileName, provider.Timeout, event)) {
            case sqSuccess:
                code = srForwarded;
                break;
            case sqTimeout:
                code = srTimeout;
                break;
            default:
                code = srForwardFailed;
                break;
            }
        }
    } else if (exchange.OnCalcTable) {
        const TCalcTableEvent event = exchange.OnCalcTable;
        code = RunCalcModule(true, provider.FileName, nullptr, event, 0);
    }
    if (code == srForwarded)
        return true;
    core::ShowInfoBox("Fehler bei \"<b>" + std::string(Name) + "</b>\":<br>"
                      + SendPluginResultText(code));
    return false;
}

bool DrawSendProviderCaption(std::string_view Text, platform::Rect &Rect, platform::Canvas &Canvas)
{
    const TSendProviders &providers = SendPluginExChange().Providers;
    for (int i = 0; i < providers.Count(); ++i) {
        const TProviderData &p = providers.Items(i);
        if (Text != p.Caption && !captionAt(Text, p.Caption, 5) && !captionAt(Text, p.Caption, 6))
            continue;
        const widgets::ImageList &images = SendPluginData().ImageList;
        images.Draw(Canvas, Rect.Left + 1, Rect.Top + 1, p.ImageIndex == -1 ? 0 : p.ImageIndex);
        // With Rect.Left at 10 the icon is drawn at 11 and the text starts at 30, given the icon
        // width of 16.
        Rect.Left += images.Width() + 4;
        Canvas.font().setStyle(platform::fsBold);
        platform::Rect textRect = Rect;
        Canvas.DrawText(Text, textRect, platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS);
        Canvas.font().setStyle(0);
        return true;
    }
    return false;
}

} // namespace office
