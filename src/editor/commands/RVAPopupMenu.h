#pragma once

#include "platform/actions/Actions.h"
#include "platform/richtext/RichEditor.h"
#include "ui/menus/OxMenus.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace office {

// What the popup's builder needs of the menu: its component and action list, items made from
// commands or click handlers, separators that never double, and the live-spelling events.
class IRVAPopupMenu
{
public:
    virtual ~IRVAPopupMenu() = default;

    virtual QWidget *GetPopupComponent() const = 0;
    virtual platform::TActionList *GetActionList() const = 0;
    virtual void SetActionList(platform::TActionList *list) = 0;
    virtual int GetMaxSuggestionsCount() const = 0;
    virtual void SetMaxSuggestionsCount(int count) = 0;
    virtual void ClearItems() = 0;
    // An item bound to the command; its own caption unless one is given.
    virtual void AddActionItem(platform::TBasicAction *action, const std::string &caption = {}) = 0;
    // Never into an empty menu, never after a separator.
    virtual void AddSeparator() = 0;
    virtual void DeleteTrailingSeparator() = 0;
    virtual std::string GetItemCaption(widgets::TMenuItem *item) const = 0;
    virtual void AddClickItem(const std::string &caption,
                              bool isDefault,
                              std::function<void(widgets::TMenuItem *)> onClick)
        = 0;
    virtual bool HasGetSuggestionsHandler() const = 0;
    virtual void GetSuggestions(platform::RichEditor &edit,
                                const std::string &word,
                                int styleNo,
                                std::vector<std::string> &suggestions)
        = 0;
    virtual void ReplaceWord(platform::RichEditor &edit,
                             const std::string &word,
                             const std::string &correction,
                             int styleNo)
        = 0;
    virtual bool HasIgnoreAllHandler() const = 0;
    virtual void IgnoreAll(platform::RichEditor &edit, const std::string &word, int styleNo) = 0;
    virtual bool HasAddHandler() const = 0;
    virtual void AddWord(platform::RichEditor &edit, const std::string &word, int styleNo) = 0;
};

// Builds the editor popup's items anew on every popup.
class TRVAPopupMenuHelper final
{
public:
    explicit TRVAPopupMenuHelper(IRVAPopupMenu &menu)
        : m_menu(menu)
    {}

    QPointer<platform::TActionList> ActionList;
    // The style of the misspelt word found at the last build.
    int StyleNo = 0;
    int MaxSuggestionsCount = 0;

    void PrepareItems();

private:
    // Adds the command of exactly that class from the action list, when it has one.
    template<typename T>
    void add();
    void addSpellingItems(platform::RichEditor &editor);
    // The picture tools and the item-properties command for the object at the caret.
    void addPictureItems(platform::RichEditor &editor);
    // The table commands while the caret is in a table of an editable document.
    void addTableItems(platform::RichEditor &editor);
    void clickSuggestion(widgets::TMenuItem *item);
    void clickIgnoreAll();
    void clickAdd();

    IRVAPopupMenu &m_menu;
};

// The misspelt word at the editor's caret as its live spelling sees it: the word under the
// caret that its spelling check (or else the panel's spell checker) calls misspelt. With
// `select` the word is selected.
bool GetCurrentMisspelling(platform::RichEditor &editor,
                           bool select,
                           std::string &word,
                           int &styleNo);

// The rich-text editor's popup menu in the owner-drawn menus' standard look, rebuilt each
// time it opens: the spelling entries for a misspelt word at the caret.
class TRVAPopupMenu final : public widgets::ToxPopupMenu, public IRVAPopupMenu
{
    Q_OBJECT

public:
    explicit TRVAPopupMenu(QObject *owner = nullptr);
    ~TRVAPopupMenu() override;

    // The control the menu pops up for (set by whoever shows it).
    QPointer<QWidget> PopupComponent;

    platform::TActionList *ActionList() const { return m_helper->ActionList; }
    void setActionList(platform::TActionList *list) { m_helper->ActionList = list; }
    int MaxSuggestionsCount() const { return m_helper->MaxSuggestionsCount; }
    void setMaxSuggestionsCount(int count) { m_helper->MaxSuggestionsCount = count; }

    std::function<void(QObject *sender,
                       platform::RichEditor &edit,
                       const std::string &word,
                       int styleNo,
                       std::vector<std::string> &suggestions)>
        OnLiveSpellGetSuggestions;
    std::function<void(
        QObject *sender, platform::RichEditor &edit, const std::string &word, int styleNo)>
        OnLiveSpellAdd;
    std::function<void(
        QObject *sender, platform::RichEditor &edit, const std::string &word, int styleNo)>
        OnLiveSpellIgnoreAll;
    std::function<void(QObject *sender,
                       platform::RichEditor &edit,
                       const std::string &word,
                       const std::string &correction,
                       int styleNo)>
        OnLiveSpellWordReplace;

    // Builds the items, then pops up (firing OnPopup).
    void Popup(int x, int y) override;

    // IRVAPopupMenu
    QWidget *GetPopupComponent() const override { return PopupComponent; }
    platform::TActionList *GetActionList() const override { return ActionList(); }
    void SetActionList(platform::TActionList *list) override { setActionList(list); }
    int GetMaxSuggestionsCount() const override { return MaxSuggestionsCount(); }
    void SetMaxSuggestionsCount(int count) override { setMaxSuggestionsCount(count); }
    void ClearItems() override;
    void AddActionItem(platform::TBasicAction *action, const std::string &caption = {}) override;
    void AddSeparator() override;
    void DeleteTrailingSeparator() override;
    std::string GetItemCaption(widgets::TMenuItem *item) const override;
    void AddClickItem(const std::string &caption,
                      bool isDefault,
                      std::function<void(widgets::TMenuItem *)> onClick) override;
    bool HasGetSuggestionsHandler() const override;
    void GetSuggestions(platform::RichEditor &edit,
                        const std::string &word,
                        int styleNo,
                        std::vector<std::string> &suggestions) override;
    void ReplaceWord(platform::RichEditor &edit,
                     const std::string &word,
                     const std::string &correction,
                     int styleNo) override;
    bool HasIgnoreAllHandler() const override;
    void IgnoreAll(platform::RichEditor &edit, const std::string &word, int styleNo) override;
    bool HasAddHandler() const override;
    void AddWord(platform::RichEditor &edit, const std::string &word, int styleNo) override;

    TRVAPopupMenuHelper &Helper() { return *m_helper; }

private:
    std::unique_ptr<TRVAPopupMenuHelper> m_helper;
};

// A menu item bound to the command: its caption (unless one is given), hint, image, shortcut,
// enabled and checked state as updated for the target; a click executes it on the target.
std::unique_ptr<widgets::ToxMenuItem> MakeActionMenuItem(platform::TBasicAction *action,
                                                         QWidget *target,
                                                         const std::string &caption = {});

// Replaces the word before the caret of the editor's caret editor by the spell checker's
// auto-correction for it, as typed text (one undo step). Nothing without a spell checker in
// the control panel, outside a text item, in the symbol character set or at an item's start.
bool AutoCorrectWordAtCaret(platform::RichEditor &editor);

} // namespace office
