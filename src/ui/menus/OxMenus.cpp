/*
 * Keeps a menu's items and look in step with the Qt actions and windows that show them. Look
 * changes go to the items through ApplyChange and to the menu through LookChanged. Item changes
 * arrive in ItemsChanged, which either refreshes the existing actions or queues one RebuildEntries
 * for many changes. RebuildEntries calls fillEntries, with which a main menu fills the form's menu
 * bar and a popup menu its single window; both use fillWindow for nested entries. While
 * m_rebuilding is set, ItemsChanged does nothing, as the entries are just being replaced.
 */
#include "ui/menus/OxMenus.h"

#include "controls/paint/ImageList.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "ui/menus/MenuHtml.h"
#include "ui/menus/MenuPaint.h"
#include "ui/menus/MenuRouting.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>

namespace widgets {

// ---- ToxMenuData ---------------------------------------------------------------------

ToxMenuData::ToxMenuData(TCustomOxMenu *owner)
    : Owner(owner)
    , Banner(owner)
    , Background(std::make_unique<ToxMenuBack>())
{}

void ToxMenuData::setModified(bool value)
{
    // Setting the flag also drops the cached background and banner, so they are painted anew.
    // Clearing it leaves the caches alone.
    Modified = value;
    if (value)
        ClearMenuCacheKeys();
}

// ---- TCustomOxMenu -------------------------------------------------------------------

TCustomOxMenu::TCustomOxMenu(QObject *owner)
    : QObject(owner)
    , m_data(this)
{
    m_items.m_menu = this;
    // The number tells the items what changed: 1 the font, 2 the 3-D effect, 3 the banner, 4 the
    // background, 5 the colour.
    m_data.Font.OnChange = [this] {
        ApplyChange(1);
        LookChanged();
    };
    m_data.Banner.OnChange = [this] {
        ApplyChange(3);
        LookChanged();
    };
    m_data.Background->OnChange = [this] {
        ApplyChange(4);
        LookChanged();
    };
}

TCustomOxMenu::~TCustomOxMenu()
{
    m_rebuilding = true; // the items go without touching the entries
    for (int i = 0; i < m_items.Count(); ++i) {
        TMenuItem *item = m_items.Items(i);
        if (TMenuWindow *window = item->SubMenu) {
            // The window lets go of its items before it is deleted, so its destructor touches none
            // of them.
            window->detach();
            delete window;
        }
    }
    // The items are moved out first, so the menu's list is already empty while they are destroyed,
    // the last one first.
    std::vector<std::unique_ptr<TMenuItem>> gone = std::move(m_items.m_items);
    m_items.m_items.clear();
    while (!gone.empty())
        gone.pop_back();
}

void TCustomOxMenu::setImages(ImageList *images)
{
    m_images = images;
    // The menu does not own the list. The weak handle lets it find out later whether the list
    // still exists.
    m_imagesAlive = images ? images->Alive() : std::weak_ptr<const ImageList *>();
    ItemsChanged(false);
}

void TCustomOxMenu::setStyle(ToxmStyle value)
{
    if (m_data.Style == value)
        return;
    m_data.Style = value;
    // With oxmNormal the windows stop painting entries themselves and leave them to QMenu.
    m_ownerDrawn = value != oxmNormal;
    LookChanged();
}

void TCustomOxMenu::setOptions(ToxmOptions value)
{
    if (m_data.Options == value)
        return;
    m_data.Options = value;
    LookChanged();
}

void TCustomOxMenu::setColor(int value)
{
    if (m_data.Color == value)
        return;
    m_data.Color = value;
    ApplyChange(5);
    // A popup menu marks itself modified too: its painted background carries the colour.
    LookChanged();
}

void TCustomOxMenu::setFont3D(T3DEffect value)
{
    if (m_data.Font3D == value)
        return;
    m_data.Font3D = value;
    ApplyChange(2);
    LookChanged();
}

void TCustomOxMenu::ApplyChange(int kind)
{
    // Only the top-level items are visited here, and those that are not a ToxMenuItem are passed
    // over.
    for (int i = 0; i < m_items.Count(); ++i)
        if (auto *item = dynamic_cast<ToxMenuItem *>(m_items.Items(i)))
            item->ApplyChange(kind);
}

namespace {

// The entry text Qt keeps: what screen readers announce and the menu bar shows.
QString entryText(const TMenuItem *item)
{
    std::string text = StripHtmlTags(item->Caption());
    // The search goes on from the inserted space, so "Open||Recent" becomes "Open Recent" and
    // "||||" becomes two spaces.
    for (std::size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at))
        text.replace(at, 2, " ");
    return platform::Cp1252::toQString(text);
}

void syncAction(QAction *action, const TMenuItem *item)
{
    action->setText(entryText(item));
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // A radio item can be checked even while it is off. Any other item is checkable only while
    // checked, so Qt does not toggle a plain unchecked entry on a click.
    action->setCheckable(item->Checked() || item->RadioItem());
    action->setChecked(item->Checked());
    action->setToolTip(platform::Cp1252::toQString(item->Hint));
    action->setStatusTip(platform::Cp1252::toQString(item->Hint));
}

} // namespace

void TCustomOxMenu::ItemsChanged(bool rebuild)
{
    if (m_rebuilding)
        return;
    if (rebuild) {
        // Later, once for many changes: the change may come from a click handler of an entry
        // that is then replaced.
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            // The menu is the context object, so the queued call is dropped if the menu is
            // destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Popup or RefreshMenu may have rebuilt in the meantime. That clears the flag,
                    // and this call then has nothing to do.
                    if (m_rebuildPending)
                        RebuildEntries();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // An explicit stack walks the whole tree from the root item. Items without an action or a
    // window of their own are passed over, but their children are still visited.
    std::vector<TMenuItem *> stack{&m_items};
    while (!stack.empty()) {
        TMenuItem *item = stack.back();
        stack.pop_back();
        if (item->Action)
            syncAction(item->Action, item);
        if (item->SubMenu)
            item->SubMenu->update();
        for (int i = 0; i < item->Count(); ++i)
            stack.push_back(item->Items(i));
    }
}

void TCustomOxMenu::RebuildEntries()
{
    // Clearing this first makes a rebuild that is still queued do nothing.
    m_rebuildPending = false;
    m_rebuilding = true;
    fillEntries();
    m_rebuilding = false;
}

void TCustomOxMenu::fillWindow(TMenuWindow *window, TMenuItem *parent)
{
    window->clearEntries();
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem *item = parent->Items(i);
        QAction *action = window->addEntry(item);
        syncAction(action, item);
        // addEntry has just made a window for an item with children, so the recursion follows the
        // nesting of the items.
        if (item->SubMenu)
            fillWindow(item->SubMenu, item);
    }
}

// ---- ToxMenu -------------------------------------------------------------------------

namespace {

QMenuBar *formMenuBar(QWidget *form)
{
    // QMainWindow::menuBar makes a bar if there is none, so this branch never gives null.
    if (auto *main = qobject_cast<QMainWindow *>(form))
        return main->menuBar();
    // Only direct children count, so the bar of a widget nested in the form is not taken by
    // mistake.
    if (auto *bar = form->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    auto *bar = new QMenuBar(form);
    // The layout has to know the bar to reserve room for it above the form's content.
    if (form->layout())
        form->layout()->setMenuBar(bar);
    return bar;
}

} // namespace

ToxMenu::ToxMenu(QWidget *form)
    : TCustomOxMenu(form)
    , m_form(form)
{
    setItemsOwnerDrawn(true);
    // Without a form there is no bar, and fillEntries then returns without making entries.
    if (form) {
        m_bar = formMenuBar(form);
        m_subclass = TMenuFormSubclass::Acquire(form);
    }
}

ToxMenu::~ToxMenu()
{
    // This runs before the base destructor frees the items, while their actions can still be
    // reached through them.
    if (m_bar)
        for (int i = 0; i < Items()->Count(); ++i)
            if (QAction *action = Items()->Items(i)->Action)
                m_bar->removeAction(action);
    if (m_subclass)
        m_subclass->Release();
}

// Rebuilds at once, unlike ItemsChanged(true), so the entries are current on return. The
// owner-drawn setting comes first because the new entries are measured by it.
void ToxMenu::RefreshMenu()
{
    Data().setModified(true);
    setItemsOwnerDrawn(Style() != oxmNormal);
    RebuildEntries();
    if (m_bar)
        m_bar->update();
}

void ToxMenu::fillEntries()
{
    if (!m_bar)
        return;
    // All old entries go before the first new one is added, so the bar ends up in the order of the
    // items.
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem *item = Items()->Items(i);
        if (item->Action) {
            m_bar->removeAction(item->Action);
            // An entry with a drop-down has its action owned by that window, which is deleted
            // below. Only a plain action needs deleting here.
            if (!item->SubMenu)
                item->Action->deleteLater();
        }
        if (TMenuWindow *window = item->SubMenu) {
            window->detach();
            window->deleteLater();
        }
        item->Action = nullptr;
        item->SubMenu = nullptr;
    }
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem *item = Items()->Items(i);
        QAction *action = nullptr;
        if (item->Count() > 0) {
            auto *window = new TMenuWindow(this, item, m_bar);
            item->SubMenu = window;
            action = m_bar->addMenu(window);
            connect(window, &QMenu::aboutToShow, this, [this] { Data().setModified(false); });
            fillWindow(window, item);
        } else {
            action = m_bar->addAction(QString());
            // The handler keeps the position, not the item, and checks it against the current
            // count, because items may go before the entries are rebuilt.
            connect(action, &QAction::triggered, this, [this, i] {
                if (i < Items()->Count())
                    Items()->Items(i)->Click();
            });
        }
        item->Action = action;
        syncAction(action, item);
        // The bar keeps the access key of its own entries.
        action->setText(platform::Cp1252::toQString(StripHtmlTags(item->Caption())));
    }
}

// ---- ToxPopupMenu --------------------------------------------------------------------

ToxPopupMenu::ToxPopupMenu(QObject *owner)
    : TCustomOxMenu(owner)
{
    setItemsOwnerDrawn(true);
    RegisterPopupMenu(this);
}

ToxPopupMenu::~ToxPopupMenu()
{
    UnregisterPopupMenu(this);
}

TMenuWindow *ToxPopupMenu::Window()
{
    // The window is made on first use and then kept. It gets the root item as its parent item, by
    // which showEvent tells it from the sub-menus.
    if (!m_window)
        m_window = std::make_unique<TMenuWindow>(this, Items());
    return m_window.get();
}

TMenuWindow *ToxPopupMenu::rootWindow() const
{
    return m_window.get();
}

void ToxPopupMenu::fillEntries()
{
    fillWindow(Window(), Items());
}

void ToxPopupMenu::Popup(int x, int y)
{
    // The handler runs first, so items it adds, hides or renames are already in the entries built
    // below.
    if (OnPopup)
        OnPopup(this);
    TMenuWindow *window = Window();
    RebuildEntries();
    m_captionTexts.clear();
    // Disabled entries and separators get an empty text, which keeps the texts in line with the
    // entries that handleLetter counts.
    for (TMenuItem *item : window->Entries())
        m_captionTexts.push_back(item->Enabled() && !item->IsLine() ? MenuCharText(item->Caption())
                                                                    : std::string());
    window->CaptionTexts = m_captionTexts;
    Data().setModified(false);
    // The size is asked for only after the rebuild, as it is measured from the entries. With x at
    // 500 and a width of 200, paRight opens at 300, paCenter at 400 and other alignments at 500.
    const QSize size = window->sizeHint();
    if (Alignment == paRight)
        x -= size.width();
    else if (Alignment == paCenter)
        x -= size.width() / 2;
    window->popup(QPoint(x, y));
}

// ---- standard look -------------------------------------------------------------------

void ApplyStandardMenuLook(TCustomOxMenu &menu,
                           const std::string &caption,
                           platform::TColor color,
                           bool inForm,
                           int fontSize)
{
    // With this off, the items' own measure and draw handlers are passed over and the menu's
    // drawing is used.
    menu.setOwnerDraw(false);
    platform::Font font;
    font.setCharset(0);
    font.setColor(platform::clWindowText);
    font.setName(platform::DefaultFontName);
    // Zero or a negative size means the fixed default height.
    if (fontSize > 0)
        font.setSize(fontSize);
    else
        font.setHeight(-11);
    font.setStyle(0);
    menu.setFont(font);
    menu.setOptions(oxmCustomFont | oxmBanner | oxmBackground | oxmMultiLine);
    menu.setColor(color);
    // A popup menu keeps the style it already has.
    if (dynamic_cast<ToxMenu *>(&menu))
        menu.setStyle(oxmWin97);
    ToxBanner &banner = menu.Banner();
    banner.Font().setCharset(1);
    banner.Font().setColor(platform::clWhite);
    banner.Font().setHeight(-11);
    // The place of the menu decides only the banner's font; the entries use the default font
    // either way.
    banner.Font().setName(inForm ? "Arial" : platform::DefaultFontName);
    banner.Font().setStyle(0);
    banner.setColor(0x808080);
    banner.setGradient(0xFFFFFF);
    banner.setFont3D(ox3Normal);
    banner.setVertical(true);
    menu.setCaption(caption);
    menu.setFont3D(ox3Normal);
    menu.Background().setStyle(oxmHorzGradient);
    // The gradient starts in this colour and ends in the one given to setColor above.
    menu.Background().setGradient(0xFFFBF0);
    menu.setSelectionStyle(oxmNormSel);
}

} // namespace widgets
