/*
 * Keeps the tree of menu items, the line-wise view of their captions and the look that items
 * inherit. Parents own their children, and a change climbs to the root item, whose menu is told
 * whether its entries must be made again; in a tree without a menu the change goes unreported.
 * Look settings travel the other way: a changed drop-down setting is offered to the child items,
 * which copy it while their Parent flag for it is set and pass the change kind further down.
 * Inserting an item therefore notifies the menu and then lets the item take over its new parent's
 * look.
 */
#include "ui/menus/MenuItems.h"

#include "core/TextUtils.h"
#include "ui/menus/MenuRouting.h"
#include "ui/menus/OxMenus.h"

#include <algorithm>
#include <stdexcept>

namespace widgets {

// ---- TMenuItem -----------------------------------------------------------------------

TMenuItem::TMenuItem() = default;

TMenuItem::~TMenuItem()
{
    // The shown menus must not keep a pointer to a gone item until they are made anew.
    if (TMenuWindow *window = SubMenu) {
        window->detach();
        window->hide();
        // Deletion waits for the event loop, so a drop-down whose own handler led here is not
        // freed while that handler still runs.
        window->deleteLater();
    }
    // Moving the list out first leaves the item with no children while they are being destroyed,
    // so nothing that runs meanwhile can reach a half-freed child through it.
    std::vector<std::unique_ptr<TMenuItem>> children = std::move(m_items);
    children.clear();
    if (EntryWindow)
        EntryWindow->forget(this);
}

void TMenuItem::setChecked(bool value)
{
    if (changeValue(m_checked, value))
        MenuChanged(false);
}

void TMenuItem::setEnabled(bool value)
{
    if (changeValue(m_enabled, value))
        MenuChanged(false);
}

void TMenuItem::setVisible(bool value)
{
    // Unlike the checked or enabled state, visibility asks for the entries to be made again, as
    // does a column break.
    if (changeValue(m_visible, value))
        MenuChanged(true);
}

void TMenuItem::setRadioItem(bool value)
{
    if (changeValue(m_radioItem, value))
        MenuChanged(false);
}

void TMenuItem::setDefault(bool value)
{
    if (changeValue(m_default, value))
        MenuChanged(false);
}

void TMenuItem::setBreak(TMenuBreak value)
{
    if (changeValue(m_break, value))
        MenuChanged(true);
}

void TMenuItem::setImageIndex(int value)
{
    if (changeValue(m_imageIndex, value))
        MenuChanged(false);
}

// "-" to "Open" asks for a rebuild, "Open" to "Save" only for a refresh, and an equal text stops
// before the menu is told.
void TMenuItem::setCaption(const std::string &value)
{
    if (m_caption == value)
        return;
    // A separator turns into an entry and back: the entries are made anew.
    const bool rebuild = (m_caption == "-") != (value == "-");
    m_caption = value;
    MenuChanged(rebuild);
}

void TMenuItem::setShortCut(const QKeySequence &value)
{
    if (m_shortCut == value)
        return;
    m_shortCut = value;
    MenuChanged(false);
}

void TMenuItem::setBitmap(const QImage &value)
{
    // Images are not compared, so assigning the same one again still notifies the menu.
    m_bitmap = value;
    MenuChanged(false);
}

// Searches the siblings one by one. The result is -1 for an item without a parent, such as a root
// or a removed item.
int TMenuItem::MenuIndex() const
{
    if (!m_parent)
        return -1;
    const auto &siblings = m_parent->m_items;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TMenuItem *TMenuItem::Add(std::unique_ptr<TMenuItem> item)
{
    return Insert(Count(), std::move(item));
}

// An index equal to Count() appends. The item is taken by value, so a bad index destroys it when
// the exception leaves.
TMenuItem *TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item)
{
    if (!item)
        throw std::invalid_argument("Menu item is nil");
    if (index < 0 || index > Count())
        throw std::out_of_range("Menu index out of range");
    // The parent link must be set before the calls below, since both the notification and the
    // inherited look are found through it.
    item->m_parent = this;
    TMenuItem *raw = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    MenuChanged(true);
    // Kind 0 re-takes every setting whose Parent flag is still set; settings the item was given
    // before insertion have cleared their flags and stay.
    if (auto *ox = dynamic_cast<ToxMenuItem *>(raw))
        ox->ApplyChange(0);
    return raw;
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("Menu index out of range");
    // Out of the list first: its shown menu measures the others while it goes.
    std::unique_ptr<TMenuItem> gone = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    // Destroyed before the menu is told, so the rebuild no longer meets the item or its drop-down.
    gone.reset();
    MenuChanged(true);
}

std::unique_ptr<TMenuItem> TMenuItem::Remove(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("Menu index out of range");
    std::unique_ptr<TMenuItem> taken = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    // Without the link, later changes to the removed item no longer climb to this menu.
    taken->m_parent = nullptr;
    // Its entry in a shown menu must not outlive its place in the list.
    if (taken->EntryWindow)
        taken->EntryWindow->forget(taken.get());
    MenuChanged(true);
    return taken;
}

void TMenuItem::Clear()
{
    if (m_items.empty())
        return;
    // The list is emptied first, then the items go from last to first, and the menu hears of it
    // once at the end.
    std::vector<std::unique_ptr<TMenuItem>> gone = std::move(m_items);
    m_items.clear();
    while (!gone.empty())
        gone.pop_back();
    MenuChanged(true);
}

// Climbs to the root, because only the root carries the menu pointer. The result is null while the
// tree belongs to no menu.
TCustomOxMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMenuItem::MenuChanged(bool rebuild)
{
    if (TCustomOxMenu *menu = GetParentMenu())
        menu->ItemsChanged(rebuild);
}

// ---- TCaptionStrings -----------------------------------------------------------------

namespace {
constexpr int kCaptionLimit = 255;
} // namespace

// Parses the text anew on each call. "New||Open" becomes "New\r\nOpen" and yields two lines;
// "A||||B" yields "A", an empty line and "B"; "A||" yields just "A", and an empty text yields no
// lines.
std::vector<std::string> TCaptionStrings::lines() const
{
    std::string text = GetTextBuf(kCaptionLimit);
    core::ReplaceAllText(text, "||", "\r\n");
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
        // Steps over the second half of a "\r\n" pair, which would otherwise show up as an extra
        // empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return result;
}

void TCaptionStrings::write(const std::vector<std::string> &lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "||";
        text += lines[i];
    }
    // The limit counts the "||" marks too, and the cut falls wherever the 255th character is, so
    // the last lines may be shortened or lost.
    if (text.size() > kCaptionLimit)
        text.resize(kCaptionLimit);
    SetTextBuf(text);
}

int TCaptionStrings::Count() const
{
    return static_cast<int>(lines().size());
}

std::string TCaptionStrings::Strings(int index) const
{
    const std::vector<std::string> all = lines();
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw std::out_of_range("List index out of bounds");
    return all[static_cast<std::size_t>(index)];
}

// Like the other edits, this checks the index against the parsed lines before writing, so a bad
// index leaves the text as it was.
void TCaptionStrings::Put(int index, const std::string &line)
{
    std::vector<std::string> all = lines();
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw std::out_of_range("List index out of bounds");
    all[static_cast<std::size_t>(index)] = line;
    write(all);
}

void TCaptionStrings::Insert(int index, const std::string &line)
{
    std::vector<std::string> all = lines();
    // An index equal to the number of lines is allowed here; Add relies on it to append.
    if (index < 0 || index > static_cast<int>(all.size()))
        throw std::out_of_range("List index out of bounds");
    all.insert(all.begin() + index, line);
    write(all);
}

void TCaptionStrings::Delete(int index)
{
    std::vector<std::string> all = lines();
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw std::out_of_range("List index out of bounds");
    all.erase(all.begin() + index);
    write(all);
}

void TCaptionStrings::Clear()
{
    SetTextBuf(std::string());
}

void TMenuStrings::SetTextBuf(const std::string &text)
{
    // Going through setCaption means line edits notify the menu like any caption change, including
    // a rebuild when the text becomes or stops being "-".
    m_item->setCaption(text);
}

std::string TMenuStrings::GetTextBuf(int size) const
{
    const std::string &caption = m_item->Caption();
    return caption.substr(0, std::min<std::size_t>(caption.size(), static_cast<std::size_t>(size)));
}

// ---- ToxMenuItem ---------------------------------------------------------------------

ToxMenuItem::ToxMenuItem()
    : m_subMenuBanner(this)
    , m_subMenuBackground(std::make_unique<ToxMenuBack>())
    , m_lines(this)
{
    // A change to the item's own font cuts its tie to the parent. The children are not told,
    // because they inherit from the drop-down font, not from this one.
    m_font.OnChange = [this] {
        m_parentFont = false;
        MenuChanged(true);
    };
    // The drop-down settings follow one pattern: clear the Parent flag, offer the kind to the
    // children, then ask for a rebuild.
    m_subMenuFont.OnChange = [this] {
        m_parentSubMenuFont = false;
        childrenChange(1);
        MenuChanged(true);
    };
    m_subMenuBanner.OnChange = [this] {
        m_parentSubMenuBanner = false;
        childrenChange(3);
        MenuChanged(true);
    };
    m_subMenuBackground->OnChange = [this] {
        m_parentSubMenuBackground = false;
        childrenChange(4);
        MenuChanged(true);
    };
}

ToxMenuItem::~ToxMenuItem() = default;

void ToxMenuItem::setSubMenuColor(platform::TColor value)
{
    // Equal values are skipped only if the colour is already the item's own. Setting the very
    // colour that was inherited still has to clear the flag, or the next change of the parent
    // would replace it.
    if (m_subMenuColor == value && !m_parentSubMenuColor)
        return;
    m_subMenuColor = value;
    m_parentSubMenuColor = false;
    childrenChange(5);
    MenuChanged(true);
}

void ToxMenuItem::setFont3D(T3DEffect value)
{
    // Only the item's own text is affected, so there is nothing to pass to the children, unlike
    // the drop-down effect below.
    m_font3D = value;
    m_parentFont3D = false;
    MenuChanged(false);
}

void ToxMenuItem::setSubMenuFont3D(T3DEffect value)
{
    m_subMenuFont3D = value;
    m_parentSubMenuFont3D = false;
    childrenChange(2);
    MenuChanged(false);
}

// The Parent writers store the flag and re-take their kind. With true the parent's value is copied
// at once; with false the setting keeps the value it has. An item without a parent copies nothing
// until it is inserted.
void ToxMenuItem::setParentSubMenuBackground(bool value)
{
    m_parentSubMenuBackground = value;
    retake(4);
}

void ToxMenuItem::setParentSubMenuFont3D(bool value)
{
    m_parentSubMenuFont3D = value;
    retake(2);
}

void ToxMenuItem::setParentSubMenuFont(bool value)
{
    m_parentSubMenuFont = value;
    retake(1);
}

void ToxMenuItem::setParentFont3D(bool value)
{
    m_parentFont3D = value;
    retake(2);
}

void ToxMenuItem::setParentFont(bool value)
{
    m_parentFont = value;
    retake(1);
}

void ToxMenuItem::setParentSubMenuBanner(bool value)
{
    m_parentSubMenuBanner = value;
    retake(3);
}

void ToxMenuItem::setParentSubMenuColor(bool value)
{
    m_parentSubMenuColor = value;
    retake(5);
}

// Copies the settings of one kind from the source above, and only those whose Parent flag is set.
// The source is the parent's drop-down look, or the menu's look if the parent is not a
// ToxMenuItem. With neither, it returns without notifying.
void ToxMenuItem::retake(int kind)
{
    TMenuItem *parent = Parent();
    if (!parent)
        return;
    auto *parentItem = dynamic_cast<ToxMenuItem *>(parent);
    TCustomOxMenu *menu = parentItem ? nullptr : GetParentMenu();
    if (!parentItem && !menu)
        return;
    const bool all = kind == 0;
    // Keeps the writers below from telling the children. Otherwise setSubMenuColor would pass the
    // kind on and ApplyChange would do so again, doubling the calls at each level: two for a
    // child, four for a grandchild.
    m_retaking = true;
    // Each setting's writer clears its Parent flag; re-taking sets it again.
    if ((all || kind == 1) && m_parentFont) {
        // The item's text appears in its parent's drop-down, so both its own font and its
        // drop-down font come from the parent's drop-down font.
        m_font.Assign(parentItem ? parentItem->SubMenuFont() : menu->Font());
        m_parentFont = true;
    }
    if ((all || kind == 1) && m_parentSubMenuFont) {
        m_subMenuFont.Assign(parentItem ? parentItem->SubMenuFont() : menu->Font());
        m_parentSubMenuFont = true;
    }
    if ((all || kind == 2) && m_parentFont3D) {
        setFont3D(parentItem ? parentItem->SubMenuFont3D() : menu->Font3D());
        m_parentFont3D = true;
    }
    if ((all || kind == 2) && m_parentSubMenuFont3D) {
        setSubMenuFont3D(parentItem ? parentItem->SubMenuFont3D() : menu->Font3D());
        m_parentSubMenuFont3D = true;
    }
    if ((all || kind == 3) && m_parentSubMenuBanner) {
        m_subMenuBanner.Assign(parentItem ? parentItem->SubMenuBanner() : menu->Banner());
        m_parentSubMenuBanner = true;
    }
    if ((all || kind == 4) && m_parentSubMenuBackground) {
        m_subMenuBackground->Assign(parentItem ? parentItem->SubMenuBackground()
                                               : menu->Background());
        m_parentSubMenuBackground = true;
    }
    if ((all || kind == 5) && m_parentSubMenuColor) {
        setSubMenuColor(parentItem ? parentItem->SubMenuColor() : menu->Color());
        m_parentSubMenuColor = true;
    }
    m_retaking = false;
    MenuChanged(true);
}

// Children that are not ToxMenuItem are passed over, and so is everything beneath them.
void ToxMenuItem::childrenChange(int kind)
{
    // While re-taking, ApplyChange passes the kind on itself, once.
    if (m_retaking)
        return;
    for (int i = 0; i < Count(); ++i)
        if (auto *child = dynamic_cast<ToxMenuItem *>(Items(i)))
            child->ApplyChange(kind);
}

void ToxMenuItem::ApplyChange(int kind)
{
    // Re-taking comes first so that the children copy the new values. They are asked even if this
    // item kept its own setting; they then copy that one.
    retake(kind);
    childrenChange(kind);
}

} // namespace widgets
