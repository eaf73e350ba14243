#pragma once

#include "ui/menus/OxMenus.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace widgets {

// The glyphs of the edit menu's commands by resource name ("UICUTTEXT0", "UICOPYTEXT0",
// "UIPASTETEXT0"): 16 x 16 pictures; a null image for any other name.
QImage TextMenuBitmap(const std::string &name);

// The context menu of text fields: cut, copy, paste, select all and symbol insertion, sent to
// the control the menu is shown for and enabled from its selection and read-only state each
// time it opens. The control is reached only through Qt's meta-object, so any text widget
// with the usual slots works. Descendants replace the virtual steps and append their own
// items after StandardItemCount.
class TTextoxPopupMenu : public ToxPopupMenu
{
    Q_OBJECT

public:
    explicit TTextoxPopupMenu(QObject *owner);
    ~TTextoxPopupMenu() override;

    // The control the menu acts on; set by PopupFor or by the caller.
    QPointer<QWidget> PopupComponent;
    // Shows the menu for `control` at the global position.
    void PopupFor(QWidget *control, const QPoint &globalPos);

    TMenuItem *CutItem() const { return m_cut; }
    TMenuItem *CopyItem() const { return m_copy; }
    TMenuItem *PasteItem() const { return m_paste; }
    TMenuItem *SeparatorItem() const { return m_separator; }
    TMenuItem *SelectAllItem() const { return m_selectAll; }
    TMenuItem *SymbolItem() const { return m_symbol; }
    // The number of items right after construction.
    int StandardItemCount() const { return m_standardItemCount; }

    // The length of the control's selection; 0 without a control or one without a selection.
    int SelectionLength() const;
    // True without a control, for a control without a "readOnly" property, or when it is set.
    bool IsReadOnly() const;

    virtual void ShowSymbolDialog();
    // Replaces the clipboard's text with `text` (Windows-1252) and pastes it into the control.
    virtual void InsertText(const std::string &text);
    // Enables the commands from the control's state (the menu's OnPopup).
    virtual void UpdateItems();
    // The standard and symbol items' click.
    virtual void ItemClick(TMenuItem *item);
    // Shows or hides cut, copy, paste, the separator and select all.
    virtual void SetStandardItemsVisible(bool visible);
    virtual void SetBannerCaption(const std::string &text);
    // Appends an item with that caption, tag, click and (when not null) picture.
    virtual TMenuItem *AddItem(const std::string &caption,
                               int tag,
                               std::function<void(TMenuItem *)> onClick,
                               const QImage &bitmap = QImage());
    // Takes every item out of the menu, last first; the standard ones stay with the object
    // so that they may be added again.
    virtual void ClearItems();

private:
    TMenuItem *makeItem(const std::string &caption, const char *bitmap, bool clickable);

    TMenuItem *m_cut = nullptr;
    TMenuItem *m_copy = nullptr;
    TMenuItem *m_paste = nullptr;
    TMenuItem *m_separator = nullptr;
    TMenuItem *m_selectAll = nullptr;
    TMenuItem *m_symbol = nullptr;
    int m_standardItemCount = 0;
    // Items that left the menu by ClearItems but belong to it.
    std::vector<std::unique_ptr<TMenuItem>> m_parked;
};

// Gives a text field the menu as its context menu (the menu is not owned by the field).
void AttachTextPopupMenu(QWidget *control, TTextoxPopupMenu *menu);

} // namespace widgets
