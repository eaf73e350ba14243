// The suggestion lists' store, their files and the merging of new lines into them.
#include "ui/SuggestListBox.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <typeinfo>

namespace widgets {

// These three are shared by all lists. With no prefix set, SuggestFileName() returns an empty name
// and the lists live in memory alone.
std::string SuggestFolder;
std::string SuggestFilePrefix;
// When set, it replaces the built-in prefix comparison in runSearch().
TSuggestMatchFunc SuggestMatchFunc;

namespace {

std::recursive_mutex &instancesLock()
{
    // A local static is built on first use, so a box created early in start-up still finds it
    // ready. The recursive kind lets a thread that holds it in ReloadOtherSuggestLists() enter
    // SuggestListBoxes() without blocking itself.
    static std::recursive_mutex lock;
    return lock;
}

std::vector<TSuggestListBox *> &instances()
{
    static std::vector<TSuggestListBox *> list;
    return list;
}

bool isBlank(char c)
{
    // The cast matters for umlauts: where char is signed, 0xE4 is -28 and would count as blank.
    return static_cast<unsigned char>(c) <= ' ';
}

void trimInPlace(std::string &s)
{
    std::size_t e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    s.erase(e);
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    s.erase(0, b);
}

void removeAll(std::string &s, std::string_view what)
{
    // The search goes on at the cut, not behind it, so adjacent occurrences are all removed. The
    // pattern must not be empty, or the loop would find it at the same place forever.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

// Lines end at CR, LF or a zero byte; CR LF is one end; the last line needs none.
std::vector<std::string> splitLines(std::string_view text, bool atBlanks)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || c == '\0' || (atBlanks && c == ' ')) {
            // Empty lines are kept: "a", CR LF, CR LF, "b" gives "a", "" and "b". With atBlanks
            // set, a double blank gives an empty word in the same way, which mergeLines() later
            // drops by its length.
            lines.emplace_back(text.substr(start, i - start));
            ++i;
            if (c == '\r' && i < text.size() && text[i] == '\n')
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Only text behind the last line end is added, so a file that ends in CR LF yields no extra
    // empty line.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

bool readWholeFile(const std::string &name, std::string &bytes)
{
    try {
        platform::FileStream in(name, platform::FileMode::openRead());
        // Filled aside and moved to the caller at the end, so a failed read leaves the caller's
        // bytes as they were.
        std::string data(static_cast<std::size_t>(std::max<std::int64_t>(0, in.size())), '\0');
        std::int64_t got = 0;
        while (got < static_cast<std::int64_t>(data.size())) {
            const std::int64_t n
                = in.read(data.data() + got, static_cast<std::int64_t>(data.size()) - got);
            // A read may deliver less than asked for, hence the loop. If it ends early, the resize
            // below cuts the buffer to what arrived, and that still counts as success.
            if (n <= 0)
                break;
            got += n;
        }
        data.resize(static_cast<std::size_t>(got));
        bytes = std::move(data);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcWidgets,
                  "suggestions: could not read %s: %s",
                  platform::Cp1252::toUtf8(name).c_str(),
                  e.what());
        return false;
    }
}

// Runs a batch of changes: loads first and saves and tells the other boxes at the end, unless
// a batch is already running.
class Batch final
{
public:
    explicit Batch(TSuggestListBox *box)
        : m_box(box)
        , m_outer(!box->InBatch)
    {
        if (m_outer) {
            m_box->LoadSuggestions();
            m_box->InBatch = true;
        }
    }
    ~Batch()
    {
        if (!m_outer)
            return;
        // Saved first, because the other boxes read the file that this call writes.
        m_box->SaveSuggestions();
        ReloadOtherSuggestLists(m_box);
        m_box->InBatch = false;
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    TSuggestListBox *m_box;
    bool m_outer;
};

void mergeLines(TSuggestListBox *box,
                const std::vector<std::string> &lines,
                int minLength,
                bool wholeLines)
{
    std::vector<std::string> cache;
    for (const std::string &line : lines) {
        if (wholeLines) {
            std::string s = core::Trim(line);
            removeAll(s, "\"");
            // The limit is inclusive for whole lines but exclusive for words. With minLength 4,
            // the line "Haus" is kept, while the word "Haus" is dropped and "Hause" passes. Whole
            // lines also keep their "<br>" marks, which pick() turns into line breaks.
            if (static_cast<int>(s.size()) >= minLength)
                cache.push_back(std::move(s));
        } else {
            for (const std::string &word : splitLines(line, true)) {
                std::string s = core::Trim(word);
                removeAll(s, "\"");
                removeAll(s, "<br>");
                if (static_cast<int>(s.size()) > minLength)
                    cache.push_back(std::move(s));
            }
        }
    }
    for (std::string &line : cache) {
        // Taking out quotes can expose blanks that were inside them, so the text is trimmed again
        // and must still have three characters. A quoted " ab " passes a limit of 4 with its
        // blanks, then shrinks to "ab" and is dropped.
        trimInPlace(line);
        if (line.size() > 2)
            box->Store.AddIfMissing(std::move(line), 0);
    }
}

} // namespace

namespace suggestdetail {

void registerBox(TSuggestListBox *box)
{
    std::lock_guard guard(instancesLock());
    instances().push_back(box);
}

void unregisterBox(TSuggestListBox *box)
{
    std::lock_guard guard(instancesLock());
    std::erase(instances(), box);
}

} // namespace suggestdetail

std::string LowerCaseGerman(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        const auto b = static_cast<unsigned char>(c);
        // In code page 1252 the small letter lies 32 above the capital, for A to Z and for the
        // three umlauts: 0xC4 becomes 0xE4. Other accented capitals stay as they are.
        if ((b >= 'A' && b <= 'Z') || b == 0xC4 || b == 0xD6 || b == 0xDC)
            c = static_cast<char>(b + 32);
    }
    return result;
}

std::vector<TSuggestListBox *> SuggestListBoxes()
{
    std::lock_guard guard(instancesLock());
    // The caller gets a copy and can walk it without the lock; the pointers hold only as long as
    // the boxes live.
    return instances();
}

std::string TSuggestListBox::SuggestFileName() const
{
    if (SuggestFilePrefix.empty())
        return {};
    const std::string folder = SuggestFolder.empty()
                                   ? core::ProgramFolder()
                                   : platform::AddTrailingBackslash(SuggestFolder);
    // Prefix "abc" and ListIndex 3 end in "SuggestFind/abc.SFH3.TXT". Boxes with the same
    // ListIndex therefore share one file.
    return folder + "SuggestFind/" + SuggestFilePrefix + ".SFH" + std::to_string(ListIndex)
           + ".TXT";
}

void TSuggestListBox::LoadSuggestions()
{
    const std::string name = SuggestFileName();
    if (name.empty()) {
        // Nothing to read: the entries in memory are the list.
        Loaded = true;
        return;
    }
    try {
        // The legacy file is taken over only while the list has no file of its own, so it never
        // replaces newer entries.
        if (!LegacyFileName.empty() && !core::FileExists(name)
            && core::FileExists(LegacyFileName)) {
            core::ForceFolder(platform::ExtractFilePath(name));
            if (!core::CopyFileOnce(LegacyFileName, name))
                qCWarning(lcWidgets,
                          "suggestions: could not copy %s to %s",
                          platform::Cp1252::toUtf8(LegacyFileName).c_str(),
                          platform::Cp1252::toUtf8(name).c_str());
        }
    } catch (const std::exception &e) {
        qCWarning(lcWidgets,
                  "suggestions: copying %s failed: %s",
                  platform::Cp1252::toUtf8(LegacyFileName).c_str(),
                  e.what());
    }
    if (!core::FileExists(name)) {
        // A missing file means an empty list, and entries held in memory go too. Loaded ends up
        // false, so the next search looks for the file again.
        ClearSuggestions();
        return;
    }
    // An equal count is taken to mean that memory and file agree. An empty list gets no such
    // shortcut and is read each time.
    if (Loaded && Store.Count() == StoredCount && Store.Count() != 0)
        return;
    std::string bytes;
    if (!readWholeFile(name, bytes))
        return;
    Store.Clear();
    for (std::string &line : splitLines(bytes, false))
        Store.Add(std::move(line), 0);
    Loaded = true;
    StoredCount = Store.Count();
}

void TSuggestListBox::SaveSuggestions()
{
    // An empty list is written even when the counts agree, so that clearing a list also empties
    // its file.
    if (ListIndex == -1 || (Store.Count() == StoredCount && Store.Count() > 0))
        return;
    const std::string name = SuggestFileName();
    if (name.empty())
        return;
    std::string bytes;
    for (const TSuggestStore::Entry &e : Store.Entries()) {
        bytes += e.Text;
        bytes += "\r\n";
    }
    const std::string folder = platform::ExtractFilePath(name);
    try {
        if (!core::ForceFolder(folder) || !platform::writeFileAtomic(name, bytes)) {
            qCWarning(lcWidgets,
                      "suggestions: could not write %s: %s",
                      platform::Cp1252::toUtf8(name).c_str(),
                      std::strerror(errno));
            return;
        }
    } catch (const std::exception &e) {
        qCWarning(lcWidgets,
                  "suggestions: could not write %s: %s",
                  platform::Cp1252::toUtf8(name).c_str(),
                  e.what());
        return;
    }
    // Set only after a successful write; after a failure the counts still differ and a later call
    // can try again.
    StoredCount = Store.Count();
    // A file that has grown past the limit is given up as a whole, and the list starts again from
    // nothing.
    if (core::FileSize64(name) > MaxSuggestFileSize) {
        if (!core::DeleteFileIfExists(name))
            qCWarning(lcWidgets,
                      "suggestions: could not delete the oversized %s",
                      platform::Cp1252::toUtf8(name).c_str());
        Store.Clear();
        StoredCount = 0;
        Loaded = false;
    }
}

void AddTextAsSuggestions(TSuggestListBox *box, std::string_view text)
{
    if (!box)
        return;
    Batch batch(box);
    mergeLines(box, splitLines(text, false), 4, true);
}

void ReplaceSuggestions(TSuggestListBox *box,
                        const std::vector<std::string> &lines,
                        bool clearFirst,
                        int minLength,
                        bool wholeLines)
{
    if (!box || box->PopupShown)
        return;
    Batch batch(box);
    if (clearFirst) {
        box->ClearSuggestions();
        // Writes the empty list at once. StoredCount is then 0, so whatever is merged below
        // differs from it and gets saved when the batch ends, even if the new list is as long as
        // the old one.
        box->SaveSuggestions();
        box->Loaded = true;
    }
    mergeLines(box, lines, minLength, wholeLines);
}

void ReloadOtherSuggestLists(TSuggestListBox *box)
{
    std::lock_guard guard(instancesLock());
    for (TSuggestListBox *other : instances()) {
        // A null box excludes nobody: every registered box reloads.
        if (other == box || (box && other->ListIndex != box->ListIndex))
            continue;
        // The file changed behind the other box: its own count cannot tell it so.
        other->Loaded = false;
        other->LoadSuggestions();
    }
}

void TSuggestListBox::EditSuggestionsManually()
{
    if (!SuggestEditor)
        return;
    if (!Loaded)
        LoadSuggestions();
    std::vector<std::string> lines;
    lines.reserve(Store.Entries().size());
    // Only the texts go to the editor. ReplaceSuggestions() puts them back with data 0.
    for (const TSuggestStore::Entry &e : Store.Entries())
        lines.push_back(e.Text);
    if (!SuggestEditor->Edit(this, lines, Flag2, Flag1, Shared))
        return;
    for (TSuggestListBox *other : SuggestListBoxes())
        if (other != this && typeid(*other) == typeid(*this))
            other->Shared = Shared;
    // Clearing first makes lines deleted in the editor disappear. With an effective minimum of 3,
    // a line needs at least 4 characters to stay.
    ReplaceSuggestions(this, lines, true, EffectiveMinWordLength() + 1, true);
}

} // namespace widgets
