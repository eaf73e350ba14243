#pragma once

#include <QRect>

#include <string>
#include <vector>

class QSplitter;
class QWidget;

namespace core {

// Forms remember their size, position, monitor and splitter positions per user in the
// user-mode keys (Key + ".Width", ".Height", ".Left", ".Top", ".MontorNum", ".Add0",
// ".Splitters"): restored when a form is created, stored when it closes. The monitor
// arithmetic itself is the UI toolkit's, reached through core::ui().

// Start positions when nothing is stored.
enum StartMode {
    smCentered = 0,
    smTopLeft = 1,
    smTopRight = 2,
    smBottomRight = 3,
    smNoPosition = 4
};
// How positions are stored: smSaveNormal as they are, smSaveShifted 50 pixels further in.
enum SaveMode { smSaveNormal = 0, smSaveShifted = 1 };

// The edge width and height of a window frame; a maximised form stores its size less four
// times these.
constexpr int windowEdgeSize = 2;

// Folder empty: the user-mode file next to the program. Key empty: the form's name.
// Returns the stored ".Add0" value (defaultAdd0 when none).
int RestoreFormPlacement(QWidget *form,
                         const std::string &folder,
                         const std::string &key,
                         int startMode,
                         int defaultAdd0);
void SaveFormPlacement(
    QWidget *form, const std::string &folder, const std::string &key, int mode, int add0);
// The same without monitor index and splitters.
int RestoreFormBounds(QWidget *form,
                      const std::string &folder,
                      const std::string &key,
                      int startMode,
                      int defaultAdd0);
void SaveFormBounds(
    QWidget *form, const std::string &folder, const std::string &key, int mode, int add0);

void RestoreSplitters(QWidget *form, const std::string &key, const std::string &folder);
void SaveSplitters(QWidget *form, const std::string &key, const std::string &folder);
// Reads (save false) or fills (save true) the list of entries Prefix + "." + splitter name +
// "=" + size for every named splitter below control.
void WalkSplitters(const std::string &prefix,
                   QWidget *control,
                   std::vector<std::string> &list,
                   bool save);

// The stored ".MontorNum" when it names an existing monitor, else -1 (a missing key reads 0).
int ReadFormMonitor(const std::string &key, const std::string &folder);
// 0 <= index < number of monitors and index <= 255.
bool IsValidMonitorIndex(int index);
// PlaceForm(form, false) of the UI toolkit: a borderless form stays where it is.
void PlaceBorderedForm(QWidget *form);
// Raises the window and asks the window system to activate it; true when the request was
// made for a visible window (window managers may still refuse the focus).
bool ForceForegroundWindow(QWidget *window);
// The desktop work area: the primary monitor without its task bars.
QRect GetWorkArea();

// The pane of a splitter that the splitter sizes, and its size along the splitter's
// orientation: the first visible pane without stretch (the others take the rest).
class TSplitterHelper final
{
public:
    explicit TSplitterHelper(QSplitter *splitter)
        : m_splitter(splitter)
    {}

    // The sized pane's height (vertical splitter) or width; -1 when no pane qualifies.
    int GetSize() const;
    // Gives the sized pane that size; nothing for a negative value.
    void SetSize(int value);

private:
    int sizedPane() const;
    QSplitter *m_splitter;
};

} // namespace core
