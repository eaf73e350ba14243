/*
 * Saves and restores a form's size, position, monitor and splitter panes through user-mode keys.
 * Restoring reads the monitor first, makes it the preferred one while the bounds are applied, and
 * sets the splitters last; saving writes the same keys from the form's present state. All
 * splitters of a form share one key, whose comma text is built and parsed here, and one recursive
 * walk serves both directions. Key names and entry prefixes must therefore stay the same on both
 * sides, or stored values are no longer found.
 */
#include "core/FormPlacement.h"

#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/desktop/MonitorSource.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace core {

namespace {

// QSplitter keeps a pane's stretch factor in the pane's size policy, so it is read there, along
// the splitter's orientation.
int stretchOf(const QSplitter *splitter, int index)
{
    const QSizePolicy policy = splitter->widget(index)->sizePolicy();
    return splitter->orientation() == Qt::Horizontal ? policy.horizontalStretch()
                                                     : policy.verticalStretch();
}

std::string formName(const QWidget *form)
{
    return platform::Cp1252::fromQString(form->objectName());
}

std::string keyOrName(const QWidget *form, const std::string &key)
{
    return key.empty() ? formName(form) : key;
}

int readInteger(const std::string &key, int fallback, const std::string &folder)
{
    return UserModeReadInteger(key, fallback, folder, false);
}

// Qt's "no maximum" is a huge number, the suite's is 0.
int maximumOrZero(int maximum)
{
    return maximum >= QWIDGETSIZE_MAX ? 0 : maximum;
}

// A minimum of 0 and a maximum of 0 or QWIDGETSIZE_MAX set no limit. The minimum is tested first
// and wins a conflict: 150 with minimum 200 and maximum 100 gives 200.
int constrained(int value, int minimum, int maximum)
{
    if (minimum != 0 && value < minimum)
        return minimum;
    if (maximumOrZero(maximum) != 0 && value > maximum)
        return maximum;
    return value;
}

// The list's comma text: entries separated by commas, an entry with blanks, commas or quotes
// in double quotes with inner quotes doubled.
std::string commaText(const std::vector<std::string> &list)
{
    if (list.size() == 1 && list.front().empty())
        return "\"\"";
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string &item = list[i];
        if (i > 0)
            text += ',';
        // Control characters count as blanks, as they do in fromCommaText. The cast keeps bytes
        // from 0x80 up, negative where char is signed, from passing as blanks.
        const bool quote = item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
                           });
        if (!quote) {
            text += item;
            continue;
        }
        text += '"';
        for (const char c : item) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

// Reads back what commaText writes. Outside quotes a blank separates entries just as a comma does,
// so "a b" gives two; an unclosed quote runs to the end of the text, and an empty text gives an
// empty list.
std::vector<std::string> fromCommaText(const std::string &text)
{
    std::vector<std::string> list;
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ')
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        std::string item;
        if (text[pos] == '"') {
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"') {
                    // A doubled quote inside quotes stands for one quote character and does not
                    // end the entry.
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        } else {
            while (pos < text.size() && text[pos] != ','
                   && static_cast<unsigned char>(text[pos]) > ' ')
                item += text[pos++];
        }
        list.push_back(item);
        skipBlanks();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            skipBlanks();
            // A comma at the very end announces one more, empty entry, which the loop would no
            // longer reach: "a," gives "a" and "".
            if (pos == text.size())
                list.emplace_back();
        }
    }
    return list;
}

// The value of the first entry "name=value" whose name matches without regard to case.
std::optional<std::string> listValue(const std::vector<std::string> &list, const std::string &name)
{
    for (const std::string &entry : list) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos
            && platform::Cp1252::sameText(std::string_view(entry).substr(0, equals), name))
            return entry.substr(equals + 1);
    }
    return std::nullopt;
}

} // namespace

// Picks the pane whose size is stored, by the same rule for reading and setting. With fewer than
// two visible panes there is nothing to divide, hence -1; when all visible panes stretch, the
// first one is taken.
int TSplitterHelper::sizedPane() const
{
    if (!m_splitter)
        return -1;
    std::vector<int> visible;
    // isHidden() tells whether the pane itself was hidden, so this also works before the form is
    // shown, when isVisible() would be false for every pane.
    for (int i = 0; i < m_splitter->count(); ++i)
        if (!m_splitter->widget(i)->isHidden())
            visible.push_back(i);
    if (visible.size() < 2)
        return -1;
    for (const int i : visible)
        if (stretchOf(m_splitter, i) == 0)
            return i;
    return visible.front();
}

int TSplitterHelper::GetSize() const
{
    const int pane = sizedPane();
    if (pane < 0)
        return -1;
    const QWidget *widget = m_splitter->widget(pane);
    return m_splitter->orientation() == Qt::Horizontal ? widget->width() : widget->height();
}

void TSplitterHelper::SetSize(int value)
{
    const int pane = sizedPane();
    if (value < 0 || pane < 0)
        return;
    QList<int> sizes = m_splitter->sizes();
    const int total = [&] {
        int sum = 0;
        for (const int size : sizes)
            sum += size;
        return sum;
    }();
    // The rest goes to the pane that stretches, else to the last other visible pane.
    int taker = -1;
    // Each visible candidate replaces the one before until a stretching pane ends the search.
    for (int i = 0; i < m_splitter->count(); ++i) {
        if (i == pane || m_splitter->widget(i)->isHidden())
            continue;
        taker = i;
        if (stretchOf(m_splitter, i) > 0)
            break;
    }
    // Space of the panes that keep their size. With 200, 300 and 500, pane 0 set to 250 and pane 2
    // as taker, others is 300 and the taker gets 1000 - 250 - 300 = 450, so the total stays 1000.
    const int others = total - sizes[pane] - (taker >= 0 ? sizes[taker] : 0);
    sizes[pane] = value;
    if (taker >= 0)
        sizes[taker] = std::max(0, total - value - others);
    m_splitter->setSizes(sizes);
}

// Applies size, then position, then hands the form to PlaceBorderedForm, which thus sees both. The
// start position is worked out from the size the form has on entry, before a stored size is
// applied, and is used per coordinate when ".Left" or ".Top" is missing.
int RestoreFormBounds(QWidget *form,
                      const std::string &folder,
                      const std::string &key,
                      int startMode,
                      int defaultAdd0)
{
    if (!form)
        return defaultAdd0;
    const QRect work = GetWorkArea();
    const std::string name = keyOrName(form, key);
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();

    int left = 0;
    int top = 0;
    switch (startMode) {
    case smCentered:
        left = workRight / 2 - form->width() / 2;
        top = workBottom / 2 - form->height() / 2;
        break;
    case smTopLeft:
        left = work.x();
        top = work.y();
        break;
    case smTopRight:
        left = workRight - form->width();
        top = work.y();
        break;
    case smBottomRight:
        left = workRight - form->width();
        top = workBottom - form->height();
        break;
    // smNoPosition needs no start values, as the form is not moved then; an unknown mode falls
    // back to 0/0.
    default:
        break;
    }

    // A stored size may come from a time when the form had other limits, so it is fitted to the
    // present ones.
    const int width = constrained(readInteger(name + ".Width", form->width(), folder),
                                  form->minimumWidth(),
                                  form->maximumWidth());
    const int height = constrained(readInteger(name + ".Height", form->height(), folder),
                                   form->minimumHeight(),
                                   form->maximumHeight());
    form->resize(width, height);
    if (startMode != smNoPosition)
        form->move(readInteger(name + ".Left", left, folder),
                   readInteger(name + ".Top", top, folder));
    const int add0 = readInteger(name + ".Add0", defaultAdd0, folder);
    PlaceBorderedForm(form);
    return add0;
}

int RestoreFormPlacement(QWidget *form,
                         const std::string &folder,
                         const std::string &key,
                         int startMode,
                         int defaultAdd0)
{
    if (!form)
        return defaultAdd0;
    // Without a key the bounds are restored under the form's name, and neither monitor nor
    // splitters are read.
    if (key.empty())
        return RestoreFormBounds(form, folder, formName(form), startMode, defaultAdd0);
    const int monitor = ReadFormMonitor(key, folder);
    int add0 = defaultAdd0;
    if (monitor >= 0) {
        // The stored monitor is preferred for this one restore only.
        UiServices &services = ui();
        const int old = services.GetPreferredMonitor();
        services.SetPreferredMonitor(monitor);
        // The preferred monitor is state of the whole UI, so the old value must come back on the
        // exception path as well, or later forms would be affected.
        try {
            add0 = RestoreFormBounds(form, folder, key, startMode, defaultAdd0);
        } catch (...) {
            services.SetPreferredMonitor(old);
            throw;
        }
        services.SetPreferredMonitor(old);
    } else {
        add0 = RestoreFormBounds(form, folder, key, startMode, defaultAdd0);
    }
    // Comes after the bounds, since resizing a splitter divides its space anew and would undo the
    // restored pane sizes.
    RestoreSplitters(form, key, folder);
    return add0;
}

void SaveFormBounds(
    QWidget *form, const std::string &folder, const std::string &key, int mode, int add0)
{
    if (!form)
        return;
    const std::string name = keyOrName(form, key);
    const bool maximized = form->isMaximized();
    // The edge is 4 * 2 = 8, so a maximized form 1928 wide is stored as 1920.
    const int edge = 4 * windowEdgeSize;
    UserModeWriteInteger(name + ".Width", maximized ? form->width() - edge : form->width(), folder);
    UserModeWriteInteger(
        name + ".Height", maximized ? form->height() - edge : form->height(), folder);
    int left = 0;
    int top = 0;
    // The 50 pixels are added before the conversion to monitor-relative values. This branch also
    // applies to a maximized form, while a maximized form saved in normal mode stores 0/0.
    if (mode == smSaveShifted) {
        left = ui().MonitorRelativePos(form, form->x() + 50, true);
        top = ui().MonitorRelativePos(form, form->y() + 50, false);
    } else if (!maximized) {
        left = ui().MonitorRelativePos(form, form->x(), true);
        top = ui().MonitorRelativePos(form, form->y(), false);
    }
    UserModeWriteInteger(name + ".Left", left, folder);
    UserModeWriteInteger(name + ".Top", top, folder);
    // -1 means there is no extra value to store; one written earlier stays in place.
    if (add0 != -1)
        UserModeWriteInteger(name + ".Add0", add0, folder);
}

void SaveFormPlacement(
    QWidget *form, const std::string &folder, const std::string &key, int mode, int add0)
{
    if (!form)
        return;
    // ReadFormMonitor looks this key up by the same spelling, so the two must change together.
    UserModeWriteInteger(key + ".MontorNum", ui().MonitorIndexOfForm(form), folder);
    SaveFormBounds(form, folder, key, mode, add0);
    SaveSplitters(form, key, folder);
}

// Goes depth first through the child widgets. The prefix is not extended on the way down, so an
// entry is identified by the splitter's own name, however deeply it is nested. Named splitters
// below one form therefore need distinct names: with two alike, restoring gives both the first
// entry's size.
void WalkSplitters(const std::string &prefix,
                   QWidget *control,
                   std::vector<std::string> &list,
                   bool save)
{
    if (!control)
        return;
    for (QObject *child : control->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        auto *splitter = qobject_cast<QSplitter *>(widget);
        const std::string name = platform::Cp1252::fromQString(widget->objectName());
        if (splitter && !name.empty()) {
            TSplitterHelper helper(splitter);
            std::string entry = prefix + ".";
            entry += name;
            if (!save) {
                const std::optional<std::string> text = listValue(list, entry);
                const std::optional<std::int64_t> size
                    = text ? platform::TryStrToInt(*text) : std::nullopt;
                // The range is checked before the cast to int. A missing, unreadable or
                // out-of-range size becomes -1, which SetSize ignores, so the splitter keeps its
                // panes as they are.
                helper.SetSize(size && *size >= 0 && *size <= INT32_MAX ? static_cast<int>(*size)
                                                                        : -1);
            } else if (!splitter->isHidden()) {
                // A hidden splitter gets no entry. One with fewer than two visible panes is stored
                // as -1, which has no effect when read back.
                list.push_back(entry + "=" + platform::IntToStr(helper.GetSize()));
            }
        }
        // Runs for every child widget, also for unnamed and hidden ones and for splitters, whose
        // panes may hold further splitters.
        WalkSplitters(prefix, widget, list, save);
    }
}

void RestoreSplitters(QWidget *form, const std::string &key, const std::string &folder)
{
    // With nothing stored the list is empty, no entry matches, and the splitters keep their sizes.
    std::vector<std::string> list
        = fromCommaText(UserModeReadString(key + ".Splitters", "", folder, false));
    WalkSplitters(key, form, list, false);
}

void SaveSplitters(QWidget *form, const std::string &key, const std::string &folder)
{
    std::vector<std::string> list;
    WalkSplitters(key, form, list, true);
    // The key is written as a whole, replacing all earlier entries; with no entries at all the old
    // text is left alone.
    if (!list.empty())
        UserModeWriteString(key + ".Splitters", commaText(list), folder);
}

int ReadFormMonitor(const std::string &key, const std::string &folder)
{
    const int index = readInteger(key + ".MontorNum", 0, folder);
    // A monitor that has since been disconnected gives -1, and RestoreFormPlacement then leaves
    // the preferred monitor unchanged.
    return IsValidMonitorIndex(index) ? index : -1;
}

bool IsValidMonitorIndex(int index)
{
    const auto count = static_cast<int>(platform::monitorSource().monitors().size());
    return index >= 0 && index < count && index <= 255;
}

void PlaceBorderedForm(QWidget *form)
{
    ui().PlaceForm(form, false);
}

bool ForceForegroundWindow(QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

QRect GetWorkArea()
{
    return platform::monitorSource().desktopWorkArea();
}

} // namespace core
