/*
 * Turns the size queries, paint requests and key presses of shown menus into calls on the menu
 * items behind them. A TMenuWindow keeps pairs of action and item, filled through addEntry. The
 * style finds an item by the cache key of its action's icon, while painting, hovering and
 * triggering look it up in the pairs. Measuring and painting write CurrentItem and Window into the
 * data that all windows of one menu share, so both must be set before the drawing code runs. Items
 * and windows point at each other, and clearEntries, detach or forget must cut these links before
 * one side goes.
 */
#include "ui/menus/MenuRouting.h"

#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/MenuPaint.h"

#include <QApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace widgets {

using platform::Rect;

// ---- typed letters -------------------------------------------------------------------

namespace {

// Both letters are upper-cased in the code page first, so case never decides a match.
bool sameLetter(char a, char b)
{
    return platform::Cp1252::upper(a) == platform::Cp1252::upper(b);
}

} // namespace

// The returned index counts within texts, so the caller must keep a slot, even an empty one, for
// entries that cannot be chosen.
std::uint32_t PopupMenuChar(const std::vector<std::string> &texts, int hilite, char key)
{
    std::vector<int> matches;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty() && sameLetter(texts[i][0], key))
            matches.push_back(static_cast<int>(i));
    if (matches.empty())
        return MenuCharResult(MNC_IGNORE, 0);
    if (matches.size() == 1)
        return MenuCharResult(MNC_EXECUTE, matches.front());
    // With matches 1, 4 and 6 and entry 4 highlighted, start is 5 and 6 is selected. With 6
    // highlighted, start is 7, the loop finds nothing and the selection wraps round to 1.
    const int start = hilite >= 0 ? hilite + 1 : 0;
    for (int match : matches)
        if (match >= start)
            return MenuCharResult(MNC_SELECT, match);
    return MenuCharResult(MNC_SELECT, matches.front());
}

// Tags go first, so a caption that opens with markup is matched on its first visible character.
std::string MenuCharText(const std::string &caption)
{
    const std::string stripped = StripHtmlTags(caption);
    std::string text;
    for (std::size_t i = 0; i < stripped.size(); ++i) {
        // An "&" at the very end has no character to mark and is kept as text. "Save && &Exit"
        // becomes "Save & Exit".
        if (stripped[i] == '&' && i + 1 < stripped.size())
            ++i; // "&x" is x, "&&" one "&"
        text += stripped[i];
    }
    return text;
}

char AccessKeyOf(const std::string &caption)
{
    // Stopping one short of the end keeps caption[i + 1] in range, so an empty caption or a lone
    // trailing "&" gives 0. In "A&&B&c" the pair is skipped as a whole and the result is c.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1];
        ++i; // "&&" is a plain ampersand
    }
    return 0;
}

// Here first does double duty: -1 means no access key matched, -2 only disabled entries so far,
// and 0 or more is the first enabled match. The values 2 and 3 in result equal MNC_EXECUTE and
// MNC_SELECT.
std::uint32_t ProcessMenuChar(const std::vector<MenuCharEntry> &entries, char key)
{
    int result = 0;
    int first = -1;
    int hilite = -1;
    int next = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuCharEntry &entry = entries[i];
        const char accel = AccessKeyOf(entry.caption);
        if (accel == 0 || !sameLetter(accel, key))
            continue;
        const int position = static_cast<int>(i);
        // A disabled match leaves its mark only while no enabled one is known. As -2 is still
        // negative, a later enabled match replaces it.
        if (!entry.enabled) {
            if (first < 0)
                first = -2;
            continue;
        }
        if (first < 0) {
            first = position;
            result = 2;
        } else {
            result = 3;
        }
        // Only an entry that matches the key can become hilite. If the highlighted entry does not
        // match, next stays -1 and the selection starts at the first match, unlike in
        // PopupMenuChar.
        if (entry.highlighted)
            hilite = position;
        else if (hilite >= 0 && next < 0)
            next = position; // the first match after the highlighted entry
    }
    if (first == -2)
        return MenuCharResult(MNC_CLOSE, 0);
    // The first letters count only if no access key matched at all, not even a disabled one. In
    // this pass a disabled match closes the menu on the spot.
    if (first == -1) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const MenuCharEntry &entry = entries[i];
            if (entry.caption.empty() || !sameLetter(entry.caption[0], key))
                continue;
            const int position = static_cast<int>(i);
            if (!entry.enabled)
                return MenuCharResult(MNC_CLOSE, 0);
            if (first < 0) {
                first = position;
                result = 2;
            } else {
                result = 3;
            }
            if (entry.highlighted)
                hilite = position;
            else if (hilite >= 0 && next < 0)
                next = position;
        }
    }
    if (result == 2)
        return MenuCharResult(MNC_EXECUTE, first);
    // With matches 0, 2 and 5 and entry 2 highlighted, next is 5. With 5 highlighted, next is
    // still -1 and the selection goes back to 0.
    if (result == 3)
        return MenuCharResult(MNC_SELECT, next >= 0 ? next : first);
    return MenuCharResult(MNC_IGNORE, 0);
}

// ---- hint and help -------------------------------------------------------------------

namespace {

// This slot and the two below are function-local statics, built on first use, so the order in
// which source files are initialised does not matter.
std::string &hintSlot()
{
    static std::string hint;
    return hint;
}

MenuHelpHook &helpSlot()
{
    static MenuHelpHook hook;
    return hook;
}

std::vector<ToxPopupMenu *> &popupList()
{
    static std::vector<ToxPopupMenu *> list;
    return list;
}

} // namespace

const std::string &ApplicationHint()
{
    return hintSlot();
}

void SetApplicationHint(const std::string &hint)
{
    hintSlot() = hint;
}

// An empty function switches help off, since keyPressEvent tests the slot before it calls it.
void SetMenuHelpHook(MenuHelpHook hook)
{
    helpSlot() = std::move(hook);
}

const std::vector<ToxPopupMenu *> &LivePopupMenus()
{
    return popupList();
}

void RegisterPopupMenu(ToxPopupMenu *menu)
{
    popupList().push_back(menu);
}

// The remaining menus keep their order, and a menu that is not in the list changes nothing.
void UnregisterPopupMenu(ToxPopupMenu *menu)
{
    auto &list = popupList();
    list.erase(std::remove(list.begin(), list.end(), menu), list.end());
}

// ---- the item style ------------------------------------------------------------------

namespace {

// An icon that draws nothing and counts as none: it only carries an identity (its cache key)
// from an entry to the style, which measures the entry's item.
class EntryTagEngine final : public QIconEngine
{
public:
    void paint(QPainter *, const QRect &, QIcon::Mode, QIcon::State) override {}
    QIconEngine *clone() const override { return new EntryTagEngine; }
    // QIcon::isNull asks the engine, so Qt sees no icon here. The cache key comes from the QIcon
    // itself and stays usable as a tag.
    bool isNull() override { return true; }
};

// Measures the entries of the owner-drawn menus by the menu's own rules, with no margins, so
// entry rectangles start at the menu's edge.
class MenuItemStyle final : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric,
                    const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (ownerDrawn(widget)) {
            switch (metric) {
            case PM_MenuPanelWidth:
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuDesktopFrameWidth:
            case PM_MenuTearoffHeight:
                return 0;
            default:
                break;
            }
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint,
                  const QStyleOption *option,
                  const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // This switches off QMenu's own incremental search, which would compete with handleLetter
        // for typed letters. It holds for every menu with this style, owner-drawn or not.
        if (hint == SH_Menu_KeyboardSearch || hint == SH_Menu_SupportsSections)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type,
                           const QStyleOption *option,
                           const QSize &size,
                           const QWidget *widget) const override
    {
        if (!ownerDrawn(widget))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // The size of the whole menu is passed through unchanged, so the base style cannot add a
        // frame around the entries.
        if (type == CT_Menu)
            return size;
        if (type != CT_MenuItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *window = static_cast<const TMenuWindow *>(widget);
        const auto *menuOption = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The style option does not name its action, so the icon's cache key is the way back to
        // the item. An unknown tag falls back to the base style's size.
        TMenuItem *item = menuOption ? window->ItemOfTag(menuOption->icon.cacheKey()) : nullptr;
        if (!item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        ToxMenuData &data = window->Menu()->Data();
        // MeasureMenuItem takes the entry from the data and not from an argument, so this has to
        // be set before it is called.
        data.CurrentItem = item;
        data.Window = const_cast<TMenuWindow *>(window);
        TMeasureItemStruct measure;
        platform::Canvas canvas;
        // An item's own handler counts only while the menu's OwnerDraw is on. A handler that
        // leaves both sizes at 0 still gets a height of 1 from the max below.
        if (item->OnMeasureItem && data.OwnerDraw) {
            canvas.font() = SystemMenuFont();
            item->OnMeasureItem(item, canvas, measure.itemWidth, measure.itemHeight);
        } else {
            MeasureMenuItem(data, canvas, measure);
        }
        // Like the system, the shown menu adds the check-mark column to every entry.
        return {std::max(1, measure.itemWidth + CheckMarkWidth()), std::max(1, measure.itemHeight)};
    }

private:
    static bool ownerDrawn(const QWidget *widget)
    {
        // Menu() is null once a window is detached, so a window waiting for deletion is treated as
        // not owner-drawn and its items are not touched.
        const auto *window = qobject_cast<const TMenuWindow *>(widget);
        return window && window->Menu() && window->Menu()->ItemsOwnerDrawn();
    }
};

MenuItemStyle *itemStyle()
{
    // All menu windows share one style. QWidget::setStyle takes no ownership, so the application
    // object is made the parent. When that goes, the QPointer turns null and a later call makes a
    // new style.
    static QPointer<MenuItemStyle> style;
    if (!style) {
        style = new MenuItemStyle;
        style->setParent(qApp);
    }
    return style;
}

std::uint64_t nextMenuKey()
{
    static std::uint64_t key = 0;
    // Counting starts at 1, so no window ever has the key 0, which the menu caches hold at the
    // start.
    return ++key;
}

} // namespace

// ---- TMenuWindow ---------------------------------------------------------------------

TMenuWindow::TMenuWindow(TCustomOxMenu *menu, TMenuItem *parentItem, QWidget *parent)
    : QMenu(parent)
    , m_menu(menu)
    , m_parentItem(parentItem)
    , m_key(nextMenuKey())
{
    setStyle(itemStyle());
    // Qt would otherwise hide leading, trailing and doubled separators, and items that are meant
    // to be visible would lose their entries.
    setSeparatorsCollapsible(false);
    // fillWindow relies on this link to find the new sub-menu window right after addEntry.
    if (parentItem)
        parentItem->SubMenu = this;
    connect(this, &QMenu::hovered, this, [this](QAction *action) {
        const TMenuItem *item = ItemOf(action);
        SetApplicationHint(item ? item->Hint : std::string());
    });
    // Without this the hint of the last hovered entry would remain after the menu has closed.
    connect(this, &QMenu::aboutToHide, this, [] { SetApplicationHint(std::string()); });
    connect(this, &QMenu::triggered, this, [this](QAction *action) {
        // Only this menu's own entries: a sub-menu's trigger also passes through here.
        if (TMenuItem *item = ItemOf(action)) {
            // Qt has already toggled a checkable action when this signal arrives. The item's state
            // is put back before Click, which may then change it on purpose.
            if (item->Checked() != action->isChecked())
                action->setChecked(item->Checked()); // the items keep the check state
            // An exception must not travel through Qt's signal delivery, so a failing handler ends
            // in the log.
            try {
                item->Click();
            } catch (const std::exception &e) {
                qCWarning(lcWidgets)
                    << "Menu entry" << action->text() << "failed:" << platform::exceptionText(e);
            }
        }
    });
}

TMenuWindow::~TMenuWindow()
{
    // After a rebuild the item may already point to a newer window, so the link is cleared only if
    // it is still this one.
    if (m_parentItem && m_parentItem->SubMenu == this)
        m_parentItem->SubMenu = nullptr;
}

// Each item is read here and must still be alive. One that goes earlier has to be dropped with
// forget.
void TMenuWindow::clearEntries()
{
    for (auto &[action, item] : m_entries) {
        if (TMenuWindow *sub = item->SubMenu; sub && sub->parent() == this) {
            // Detaching first means the old sub-menu holds no items while it waits. Deletion is
            // postponed because the call may come from inside one of its own handlers.
            sub->detach();
            sub->deleteLater();
        }
        if (item->Action == action)
            item->Action = nullptr;
        if (item->EntryWindow == this)
            item->EntryWindow = nullptr;
        removeAction(action);
        // The action of a sub-menu belongs to that sub-menu's window and goes with it. Only plain
        // entries have this window as parent.
        if (action->parent() == this)
            action->deleteLater();
    }
    m_entries.clear();
}

// Sub-menus are detached before the list is cleared, since the list is the way to reach them.
// Afterwards Menu() is null, so painting goes to QMenu and typed letters are ignored. The actions
// stay in the window until it is deleted.
void TMenuWindow::detach()
{
    for (auto &[action, item] : m_entries) {
        if (item->SubMenu && item->SubMenu->parent() == this)
            item->SubMenu->detach();
        if (item->EntryWindow == this)
            item->EntryWindow = nullptr;
    }
    m_entries.clear();
    if (m_parentItem && m_parentItem->SubMenu == this)
        m_parentItem->SubMenu = nullptr;
    m_parentItem = nullptr;
    m_menu = nullptr;
}

// The item is only compared, never read, so this also works while it is being destroyed.
void TMenuWindow::forget(TMenuItem *item)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second != item)
            continue;
        // The action is copied out because erase makes the iterator invalid, which is also why the
        // loop returns straight after.
        QAction *action = it->first;
        m_entries.erase(it);
        removeAction(action);
        if (action->parent() == this)
            action->deleteLater();
        return;
    }
}

QAction *TMenuWindow::addEntry(TMenuItem *item)
{
    QAction *action = nullptr;
    if (item->Count() > 0) {
        // The new window's constructor enters itself as the item's SubMenu. Its own entries are
        // still missing and are added by fillWindow.
        auto *sub = new TMenuWindow(m_menu, item, this);
        action = addMenu(sub);
    } else {
        action = new QAction(this);
        action->setSeparator(item->IsLine());
        addAction(action);
    }
    // Every new QIcon has its own cache key, so this is the tag ItemOfTag looks for. Setting
    // another icon later would replace the tag.
    action->setIcon(QIcon(new EntryTagEngine));
    item->Action = action;
    item->EntryWindow = this;
    m_entries.emplace_back(action, item);
    return action;
}

// A null action, as when nothing is highlighted, matches no pair and gives null.
TMenuItem *TMenuWindow::ItemOf(const QAction *action) const
{
    for (const auto &[a, item] : m_entries)
        if (a == action)
            return item;
    return nullptr;
}

TMenuItem *TMenuWindow::ItemOfTag(qint64 tag) const
{
    for (const auto &[a, item] : m_entries)
        if (a->icon().cacheKey() == tag)
            return item;
    return nullptr;
}

// Separators and disabled entries are included. The letter selection counts its positions in this
// list, not in m_entries.
std::vector<TMenuItem *> TMenuWindow::Entries() const
{
    std::vector<TMenuItem *> result;
    for (const auto &[action, item] : m_entries)
        if (action->isVisible())
            result.push_back(item);
    return result;
}

Rect TMenuWindow::EntryRect(const TMenuItem *item) const
{
    for (const auto &[action, it] : m_entries)
        if (it == item)
            return Rect::fromQRect(actionGeometry(action));
    return {};
}

// Disabled entries and separators get an empty text instead of being left out, so index i here is
// also index i in Entries().
void TMenuWindow::refreshCaptionTexts()
{
    CaptionTexts.clear();
    for (TMenuItem *item : Entries())
        CaptionTexts.push_back(item->Enabled() && !item->IsLine() ? MenuCharText(item->Caption())
                                                                  : std::string());
}

void TMenuWindow::showEvent(QShowEvent *event)
{
    // A popup's own window got its texts in Popup; drop-downs take theirs when they open.
    if (!(m_parentItem && !m_parentItem->Parent() && dynamic_cast<ToxPopupMenu *>(m_menu)))
        refreshCaptionTexts();
    // The key is announced before the window is shown, so it is in place when the first paint
    // arrives.
    SetOpenedMenuKey(m_key);
    QMenu::showEvent(event);
}

void TMenuWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        RebuildCheckMarkBitmaps();
    QMenu::changeEvent(event);
}

void TMenuWindow::paintEvent(QPaintEvent *event)
{
    if (!m_menu || !m_menu->ItemsOwnerDrawn()) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    platform::Canvas canvas(&painter);
    // The damaged area is filled first, so space that no entry covers has the menu colour too.
    canvas.brush().Color = platform::clMenu;
    canvas.FillRect(Rect::fromQRect(event->rect()));
    ToxMenuData &data = m_menu->Data();
    data.Window = this;
    const Rect menuRect(0, 0, width(), height());
    for (const auto &[action, item] : m_entries) {
        if (!action->isVisible())
            continue;
        const QRect geometry = actionGeometry(action);
        if (!geometry.intersects(event->rect()))
            continue;
        data.CurrentItem = item;
        // The structure is built anew for each entry because drawing may change rcItem in place.
        TDrawItemStruct draw;
        draw.rcItem = Rect::fromQRect(geometry);
        draw.selected = activeAction() == action;
        draw.grayed = !item->Enabled();
        draw.menuKey = m_key;
        draw.menuRect = menuRect;
        // A failing entry is logged and the loop goes on, so the others are still drawn and
        // nothing is thrown into Qt's paint code.
        try {
            if (item->OnDrawItem && data.OwnerDraw) {
                // The item's handler finds the font, the colours and a filled rectangle ready, and
                // has to add only its content.
                canvas.font() = SystemMenuFont();
                canvas.brush().Color = draw.selected ? platform::clHighlight : platform::clMenu;
                canvas.font().setColor(draw.selected ? platform::clHighlightText
                                                     : platform::clMenuText);
                canvas.FillRect(draw.rcItem);
                item->OnDrawItem(item, canvas, draw.rcItem, draw.selected);
            } else {
                DrawMenuItem(data, canvas, draw);
            }
        } catch (const std::exception &e) {
            qCWarning(lcWidgets) << "Drawing menu entry" << action->text()
                                 << "failed:" << platform::exceptionText(e);
        }
    }
}

void TMenuWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 is used up even when no entry is active or no hook is set, so it never reaches QMenu.
        if (const TMenuItem *item = ItemOf(activeAction()))
            if (helpSlot())
                helpSlot()(item->HelpContext);
        event->accept();
        return;
    }
    // Shift is left out of the mask, so capital letters still select. Combinations with Ctrl, Alt
    // or Meta go to QMenu.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    // A space is not taken as a letter and is left to QMenu, where it can serve as an activation
    // key.
    if (mods == Qt::NoModifier && text.size() == 1 && text.at(0).isPrint()
        && !text.at(0).isSpace()) {
        const std::string key = platform::Cp1252::fromQString(text);
        if (key.size() == 1) {
            // The key counts as handled even if no entry matches, so QMenu does not try its own
            // letter matching afterwards.
            handleLetter(key[0]);
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void TMenuWindow::handleLetter(char key)
{
    if (!m_menu)
        return;
    const std::vector<TMenuItem *> entries = Entries();
    int hilite = -1;
    // The test for a null Action matters when nothing is active, since two null pointers would
    // otherwise count as the highlighted entry.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->Action && entries[i]->Action == activeAction())
            hilite = static_cast<int>(i);
    std::uint32_t result = 0;
    if (dynamic_cast<ToxPopupMenu *>(m_menu)) {
        // A different count means entries were shown or hidden since the texts were stored, so the
        // indices would no longer fit.
        if (CaptionTexts.size() != entries.size())
            refreshCaptionTexts();
        result = PopupMenuChar(CaptionTexts, hilite, key);
    } else {
        std::vector<MenuCharEntry> list;
        for (std::size_t i = 0; i < entries.size(); ++i)
            list.push_back(
                {entries[i]->Caption(), entries[i]->Enabled(), static_cast<int>(i) == hilite});
        result = ProcessMenuChar(list, key);
    }
    // A result of 0x00030005 splits into code 3, MNC_SELECT, and entry 5.
    const int code = static_cast<int>(result >> 16);

    const auto index = static_cast<std::size_t>(result & 0xFFFF);
    if (code == MNC_CLOSE) {
        // The key goes straight to QMenu's handler, past this class's own keyPressEvent, so Qt
        // closes the menu as for a real Escape.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QMenu::keyPressEvent(&escape);
        return;
    }
    if ((code != MNC_SELECT && code != MNC_EXECUTE) || index >= entries.size()
        || !entries[index]->Action)
        return;
    // Return acts on the active entry, so the entry must be made active before the key is
    // replayed.
    setActiveAction(entries[index]->Action);
    if (code == MNC_EXECUTE) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&enter);
    }
}

// ---- form subclassers ----------------------------------------------------------------

namespace {

std::vector<TMenuFormSubclass *> &subclassList()
{
    static std::vector<TMenuFormSubclass *> list;
    return list;
}

} // namespace

// The form must not be null. The count starts at 0 and is raised by Acquire alone.
TMenuFormSubclass::TMenuFormSubclass(QWidget *form)
    : m_form(form)
{
    form->installEventFilter(this);
    subclassList().push_back(this);
}

TMenuFormSubclass::~TMenuFormSubclass()
{
    auto &list = subclassList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // If the form went first, the QPointer is null and there is no filter to take off.
    if (m_form)
        m_form->removeEventFilter(this);
}

TMenuFormSubclass *TMenuFormSubclass::Find(const QWidget *form)
{
    // A form that has gone compares as null, so a new form at the same address cannot pick up its
    // old subclasser.
    for (TMenuFormSubclass *subclass : subclassList())
        if (subclass->m_form == form)
            return subclass;
    return nullptr;
}

// Each call needs one matching Release.
TMenuFormSubclass *TMenuFormSubclass::Acquire(QWidget *form)
{
    TMenuFormSubclass *subclass = Find(form);
    if (!subclass)
        subclass = new TMenuFormSubclass(form);
    ++subclass->m_refCount;
    return subclass;
}

// The object may be gone on return, so the caller must not use its pointer again.
void TMenuFormSubclass::Release()
{
    if (--m_refCount <= 0)
        delete this;
}

bool TMenuFormSubclass::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form
        && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
        RebuildCheckMarkBitmaps();
    // The filter only watches. Returning false lets the form handle the event as usual.
    return false;
}

} // namespace widgets
