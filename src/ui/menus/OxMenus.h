#pragma once

#include "ui/menus/MenuItems.h"
#include "ui/menus/MenuLook.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

class ImageList;
class TCustomOxMenu;
class TMenuFormSubclass;

// The look of one menu and the state its measuring and painting share.
struct ToxMenuData
{
    explicit ToxMenuData(TCustomOxMenu *owner);

    TCustomOxMenu *Owner;
    // The shown menu that items are measured and drawn for.
    QPointer<QWidget> Window;
    bool Modified = false;
    TMenuItem *CurrentItem = nullptr;
    std::string Caption;
    T3DEffect Font3D = ox3Normal;
    platform::Font Font;
    ToxmStyle Style = oxmWin95;
    ToxmOptions Options = oxmMultiLine;
    platform::TColor Color = platform::clMenu;
    ToxBanner Banner;
    std::unique_ptr<ToxMenuBack> Background;
    ToxmSelectionStyle SelectionStyle = oxmNormSel;
    bool OwnerDraw = false;

    void setModified(bool value);
};

// True when the caption was drawn (measured) and the menu's own text output is skipped.
using DrawCaptionEvent = std::function<bool(
    TMenuItem *item, platform::Canvas &, platform::Rect &, const std::string &text, bool selected)>;
using MeasureCaptionEvent = std::function<bool(
    TMenuItem *item, platform::Canvas &, platform::Rect &, const std::string &text, int maxWidth)>;

// What main and popup menus share: the item tree, the look with its writers and the change
// propagation to the items.
class TCustomOxMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(QObject *Background READ BackgroundObject)

public:
    ~TCustomOxMenu() override;

    TMenuItem *Items() { return &m_items; }
    // The glyphs of the entries; nullptr once the list is freed.
    ImageList *Images() const { return m_imagesAlive.expired() ? nullptr : m_images; }
    void setImages(ImageList *images);
    ToxMenuData &Data() { return m_data; }

    ToxmStyle Style() const { return m_data.Style; }
    void setStyle(ToxmStyle value);
    ToxmOptions Options() const { return m_data.Options; }
    void setOptions(ToxmOptions value);
    bool hasOption(ToxmOption option) const { return (m_data.Options & option) != 0; }
    int Color() const { return m_data.Color; }
    void setColor(int value);
    T3DEffect Font3D() const { return m_data.Font3D; }
    void setFont3D(T3DEffect value);
    platform::Font &Font() { return m_data.Font; }
    void setFont(const platform::Font &value) { m_data.Font.Assign(value); }
    ToxBanner &Banner() { return m_data.Banner; }
    void setBanner(const ToxBanner &value) { m_data.Banner.Assign(value); }
    ToxMenuBack &Background() { return *m_data.Background; }
    void setBackground(const ToxMenuBack &value) { m_data.Background->Assign(value); }
    QObject *BackgroundObject() const { return m_data.Background.get(); }
    const std::string &Caption() const { return m_data.Caption; }
    void setCaption(const std::string &value) { m_data.Caption = value; }
    ToxmSelectionStyle SelectionStyle() const { return m_data.SelectionStyle; }
    void setSelectionStyle(ToxmSelectionStyle value) { m_data.SelectionStyle = value; }
    bool OwnerDraw() const { return m_data.OwnerDraw; }
    void setOwnerDraw(bool value) { m_data.OwnerDraw = value; }
    // Whether the items are drawn by this module: every style but oxmNormal.
    bool ItemsOwnerDrawn() const { return m_ownerDrawn; }

    DrawCaptionEvent OnDrawCaption;
    MeasureCaptionEvent OnMeasureCaption;

    // Passes a change kind (0 all, 1 font, 2 3-D effect, 3 banner, 4 background, 5 colour) to
    // every top-level item, depth first.
    void ApplyChange(int kind);
    // An item changed; the shown entries follow.
    virtual void ItemsChanged(bool rebuild);
    // Makes the shown entries anew from the items.
    void RebuildEntries();

protected:
    explicit TCustomOxMenu(QObject *owner);
    // A change of the look: the main menu refreshes, a popup menu marks itself modified.
    virtual void LookChanged() = 0;
    // The menu that shows the top-level items; nullptr while there is none.
    virtual TMenuWindow *rootWindow() const { return nullptr; }
    virtual void fillEntries() = 0;
    void setItemsOwnerDrawn(bool value) { m_ownerDrawn = value; }
    void fillWindow(TMenuWindow *window, TMenuItem *parent);
    bool m_rebuilding = false;
    bool m_rebuildPending = false;

private:
    TMenuItem m_items;
    ToxMenuData m_data;
    ImageList *m_images = nullptr;
    std::weak_ptr<const ImageList *> m_imagesAlive;
    bool m_ownerDrawn = true;
};

// A form's main menu: its top-level items fill the form's menu bar (drawn by Qt), their
// drop-downs are drawn by this module.
class ToxMenu final : public TCustomOxMenu
{
    Q_OBJECT

public:
    // The owner form; its QMainWindow menu bar, or a QMenuBar child (made when missing).
    explicit ToxMenu(QWidget *form);
    ~ToxMenu() override;

    QMenuBar *MenuBar() const { return m_bar; }
    TMenuFormSubclass *FormSubclass() const { return m_subclass; }
    // Marks the look changed, sets the owner-draw mode from the style and makes the entries anew.
    void RefreshMenu();

protected:
    void LookChanged() override { RefreshMenu(); }
    void fillEntries() override;

private:
    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_form;
    TMenuFormSubclass *m_subclass = nullptr;
};

// A context menu shown by Popup.
class ToxPopupMenu : public TCustomOxMenu
{
    Q_OBJECT

public:
    enum TPopupAlignment { paLeft, paRight, paCenter };
    enum TTrackButton { tbRightButton, tbLeftButton };

    explicit ToxPopupMenu(QObject *owner);
    ~ToxPopupMenu() override;

    TPopupAlignment Alignment = paLeft;
    // Kept for the forms that set it; Qt's menus take either button.
    TTrackButton TrackButton = tbRightButton;
    std::function<void(ToxPopupMenu *sender)> OnPopup;

    // Shows the menu at the global position (X, Y), aligned as set.
    virtual void Popup(int x, int y);
    // The menu that shows the items (made on first use).
    TMenuWindow *Window();
    // Stripped captions of the shown entries; empty for disabled entries.
    const std::vector<std::string> &CaptionTexts() const { return m_captionTexts; }

protected:
    void LookChanged() override { Data().setModified(true); }
    TMenuWindow *rootWindow() const override;
    void fillEntries() override;

private:
    std::unique_ptr<TMenuWindow> m_window;
    std::vector<std::string> m_captionTexts;
};

// Gives a menu the suite's standard look: Tahoma 8 (FontSize 0) or the given size, banner on
// the left in $808080 with white text, a horizontal gradient background from $FFFBF0 to
// Color, normal selection. Color is the menu colour ($00FFFF for popup menus), Caption the
// banner text; InForm picks the banner font of menus stored in forms ("Arial") over "Tahoma".
void ApplyStandardMenuLook(TCustomOxMenu &menu,
                           const std::string &caption,
                           platform::TColor color = platform::clYellow,
                           bool inForm = false,
                           int fontSize = 0);

} // namespace widgets
