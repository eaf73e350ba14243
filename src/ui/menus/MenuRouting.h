#pragma once

#include "ui/menus/OxMenus.h"

#include <QMenu>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// Results of typed-letter selection: the code in the high word, the entry in the low word.
constexpr int MNC_IGNORE = 0;
constexpr int MNC_CLOSE = 1;
constexpr int MNC_EXECUTE = 2;
constexpr int MNC_SELECT = 3;
constexpr std::uint32_t MenuCharResult(int code, int index)
{
    return (static_cast<std::uint32_t>(code) << 16) | (static_cast<std::uint32_t>(index) & 0xFFFF);
}

// Popup menus: Texts are the stripped captions of the entries (empty: never matches),
// Hilite the highlighted entry or -1. Two or more matches select the next one after the
// highlighted entry; one match executes it.
std::uint32_t PopupMenuChar(const std::vector<std::string> &texts, int hilite, char key);

// One entry of a main menu's drop-down as the letter selection sees it.
struct MenuCharEntry
{
    std::string caption;
    bool enabled = true;
    bool highlighted = false;
};
// Main menus: the access key after "&" first; an only-disabled match closes the drop-down;
// without any access-key match the first letters of the captions.
std::uint32_t ProcessMenuChar(const std::vector<MenuCharEntry> &entries, char key);

// The text a popup entry is matched on: the caption without tags and without access-key "&"
// marks, so "&Kopieren" answers to k.
std::string MenuCharText(const std::string &caption);

// The letter after the access-key "&" of a caption ("&&" is a plain "&"), or 0.
char AccessKeyOf(const std::string &caption);

// The shown menu of a drop-down or popup: Qt places the entries and handles the mouse; every
// entry is measured and painted by this module, and typed letters select as above.
class TMenuWindow final : public QMenu
{
    Q_OBJECT

public:
    TMenuWindow(TCustomOxMenu *menu, TMenuItem *parentItem, QWidget *parent = nullptr);
    ~TMenuWindow() override;

    TCustomOxMenu *Menu() const { return m_menu; }
    TMenuItem *ParentItem() const { return m_parentItem; }
    // Stays the same for the life of the menu and differs between menus (the caches' key).
    std::uint64_t Key() const { return m_key; }
    void clearEntries();
    // Lets go of the items (and those of the sub-menus) before the window goes later.
    void detach();
    // Drops the entry of an item that is going.
    void forget(TMenuItem *item);
    QAction *addEntry(TMenuItem *item);
    TMenuItem *ItemOf(const QAction *action) const;
    TMenuItem *ItemOfTag(qint64 tag) const;
    // The shown entries' items in order (visible items only).
    std::vector<TMenuItem *> Entries() const;
    // The entry's rectangle within the menu.
    platform::Rect EntryRect(const TMenuItem *item) const;
    // The stripped captions of the entries, stored when a popup menu is shown.
    std::vector<std::string> CaptionTexts;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void handleLetter(char key);
    void refreshCaptionTexts();

    TCustomOxMenu *m_menu;
    TMenuItem *m_parentItem;
    std::uint64_t m_key;
    std::vector<std::pair<QAction *, TMenuItem *>> m_entries;
};

// One per form that owns main menus, counted by its menus: a style or font change of the form
// makes the check-mark pictures anew.
class TMenuFormSubclass final : public QObject
{
    Q_OBJECT

public:
    // The form's subclasser, made on the first call; counted.
    static TMenuFormSubclass *Acquire(QWidget *form);
    // Uncounts; the last release frees the subclasser.
    void Release();
    static TMenuFormSubclass *Find(const QWidget *form);
    int RefCount() const { return m_refCount; }
    QWidget *Form() const { return m_form; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TMenuFormSubclass(QWidget *form);
    ~TMenuFormSubclass() override;

    QPointer<QWidget> m_form;
    int m_refCount = 0;
};

// The live popup menus, in creation order.
const std::vector<ToxPopupMenu *> &LivePopupMenus();
void RegisterPopupMenu(ToxPopupMenu *menu);
void UnregisterPopupMenu(ToxPopupMenu *menu);

// The application's hint: the hovered menu entry's Hint, empty when it has none.
const std::string &ApplicationHint();
void SetApplicationHint(const std::string &hint);

// Receives the help context of the entry F1 was pressed on; the program has no help system
// and installs an empty one.
using MenuHelpHook = std::function<void(int helpContext)>;
void SetMenuHelpHook(MenuHelpHook hook);

} // namespace widgets
