#pragma once

#include "platform/paint/Canvas.h"
#include "ui/menus/MenuLook.h"

#include <QImage>
#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace widgets {

class TCustomOxMenu;
class TMenuWindow;
class TMenuStrings;

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

// One entry of a menu with its sub-entries: caption ("&" marks the access key, "-" is a
// separator), states, shortcut, glyph and click event.
class TMenuItem
{
public:
    TMenuItem();
    virtual ~TMenuItem();
    TMenuItem(const TMenuItem &) = delete;
    TMenuItem &operator=(const TMenuItem &) = delete;

    const std::string &Caption() const { return m_caption; }
    void setCaption(const std::string &value);
    bool IsLine() const { return m_caption == "-"; }
    bool Checked() const { return m_checked; }
    void setChecked(bool value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    bool Visible() const { return m_visible; }
    void setVisible(bool value);
    bool RadioItem() const { return m_radioItem; }
    void setRadioItem(bool value);
    bool Default() const { return m_default; }
    void setDefault(bool value);
    const QKeySequence &ShortCut() const { return m_shortCut; }
    void setShortCut(const QKeySequence &value);
    TMenuBreak Break() const { return m_break; }
    void setBreak(TMenuBreak value);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int value);
    const QImage &Bitmap() const { return m_bitmap; }
    void setBitmap(const QImage &value);
    std::string Hint;
    int HelpContext = 0;
    int Tag = 0;

    std::function<void(TMenuItem *sender)> OnClick;
    // An item's own painting, used when its menu's OwnerDraw is set.
    std::function<void(
        TMenuItem *sender, platform::Canvas &, const platform::Rect &, bool selected)>
        OnDrawItem;
    std::function<void(TMenuItem *sender, platform::Canvas &, int &width, int &height)>
        OnMeasureItem;

    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem *Items(int index) const { return m_items.at(static_cast<std::size_t>(index)).get(); }
    TMenuItem *Parent() const { return m_parent; }
    int MenuIndex() const;
    // Takes the item; returns it.
    TMenuItem *Add(std::unique_ptr<TMenuItem> item);
    TMenuItem *Insert(int index, std::unique_ptr<TMenuItem> item);
    void Delete(int index);
    // Takes the item out of the list without freeing it; the caller owns it then.
    std::unique_ptr<TMenuItem> Remove(int index);
    void Clear();
    // The menu the item belongs to (through the root item).
    TCustomOxMenu *GetParentMenu() const;
    // Runs OnClick.
    void Click();
    // Tells the menu that the item changed; Rebuild when its entries must be made again.
    virtual void MenuChanged(bool rebuild);

    // The entry that shows the item and the drop-down that shows its children, while they
    // exist.
    QPointer<QAction> Action;
    QPointer<TMenuWindow> SubMenu;
    // The shown menu that holds the item's entry.
    QPointer<TMenuWindow> EntryWindow;

private:
    friend class TCustomOxMenu;
    std::string m_caption;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_radioItem = false;
    bool m_default = false;
    QKeySequence m_shortCut;
    TMenuBreak m_break = mbNone;
    int m_imageIndex = -1;
    QImage m_bitmap;
    TMenuItem *m_parent = nullptr;
    TCustomOxMenu *m_menu = nullptr; // set on the root item only
    std::vector<std::unique_ptr<TMenuItem>> m_items;
};

// A text seen as lines, "||" standing for a line break: each change reads the text, edits the
// lines and writes the text back (at most 255 characters).
class TCaptionStrings
{
public:
    virtual ~TCaptionStrings() = default;

    int Count() const;
    std::string Strings(int index) const;
    void Put(int index, const std::string &line);
    void Insert(int index, const std::string &line);
    void Add(const std::string &line) { Insert(Count(), line); }
    void Delete(int index);
    // Takes the item out of the list without freeing it; the caller owns it then.
    std::unique_ptr<TMenuItem> Remove(int index);
    void Clear();

protected:
    virtual void SetTextBuf(const std::string &text) = 0;
    virtual std::string GetTextBuf(int size) const = 0;

private:
    std::vector<std::string> lines() const;
    void write(const std::vector<std::string> &lines);
};

// The lines of a menu item's caption.
class TMenuStrings final : public TCaptionStrings
{
public:
    explicit TMenuStrings(TMenuItem *item)
        : m_item(item)
    {}

protected:
    void SetTextBuf(const std::string &text) override;
    std::string GetTextBuf(int size) const override;

private:
    TMenuItem *m_item;
};

// A menu item with the look of its own text and of its drop-down, which its children take over
// while their Parent flags are set.
class ToxMenuItem final : public TMenuItem
{
public:
    ToxMenuItem();
    ~ToxMenuItem() override;

    bool ParentSubMenuBackground() const { return m_parentSubMenuBackground; }
    void setParentSubMenuBackground(bool value);
    bool ParentSubMenuFont3D() const { return m_parentSubMenuFont3D; }
    void setParentSubMenuFont3D(bool value);
    bool ParentSubMenuFont() const { return m_parentSubMenuFont; }
    void setParentSubMenuFont(bool value);
    bool ParentFont3D() const { return m_parentFont3D; }
    void setParentFont3D(bool value);
    bool ParentFont() const { return m_parentFont; }
    void setParentFont(bool value);
    bool ParentSubMenuBanner() const { return m_parentSubMenuBanner; }
    void setParentSubMenuBanner(bool value);
    bool ParentSubMenuColor() const { return m_parentSubMenuColor; }
    void setParentSubMenuColor(bool value);

    ToxBanner &SubMenuBanner() { return m_subMenuBanner; }
    void setSubMenuBanner(const ToxBanner &value) { m_subMenuBanner.Assign(value); }
    ToxMenuBack &SubMenuBackground() { return *m_subMenuBackground; }
    void setSubMenuBackground(const ToxMenuBack &value) { m_subMenuBackground->Assign(value); }
    T3DEffect Font3D() const { return m_font3D; }
    void setFont3D(T3DEffect value);
    T3DEffect SubMenuFont3D() const { return m_subMenuFont3D; }
    void setSubMenuFont3D(T3DEffect value);
    platform::Font &Font() { return m_font; }
    void setFont(const platform::Font &value) { m_font.Assign(value); }
    platform::Font &SubMenuFont() { return m_subMenuFont; }
    void setSubMenuFont(const platform::Font &value) { m_subMenuFont.Assign(value); }
    platform::TColor SubMenuColor() const { return m_subMenuColor; }
    void setSubMenuColor(platform::TColor value);
    TMenuStrings &Lines() { return m_lines; }

    // Re-takes the settings of a change kind (0 all, 1 font, 2 3-D effect, 3 banner,
    // 4 background, 5 colour) from the parent, then passes the kind to the children.
    void ApplyChange(int kind);

private:
    void retake(int kind);
    void childrenChange(int kind);

    bool m_parentSubMenuBackground = true;
    bool m_parentSubMenuFont3D = true;
    bool m_parentSubMenuFont = true;
    bool m_parentFont3D = true;
    bool m_parentFont = true;
    bool m_parentSubMenuBanner = true;
    ToxBanner m_subMenuBanner;
    std::unique_ptr<ToxMenuBack> m_subMenuBackground;
    T3DEffect m_font3D = ox3Normal;
    T3DEffect m_subMenuFont3D = ox3Normal;
    platform::Font m_font;
    platform::Font m_subMenuFont;
    bool m_parentSubMenuColor = true;
    platform::TColor m_subMenuColor = platform::clMenu;
    TMenuStrings m_lines;
    bool m_retaking = false;
};

} // namespace widgets
