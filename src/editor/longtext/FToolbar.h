#pragma once

#include "editor/longtext/RVController.h"
#include "platform/paint/Canvas.h"

#include <QComboBox>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QHBoxLayout;

namespace widgets {
class TFlatButton;
class ToxPopupMenu;
} // namespace widgets

namespace office {

// The toolbar an editor form embeds above its editor: up to three rows of tool buttons bound
// to the controller's shared commands, the font-name box (each font drawn in its own typeface)
// and the size box, a "Text" button and an optional row of menu buttons. It owns no editor:
// every button acts on the controller's default editor. Option bits decide what shows.
class TFToolbar final : public QWidget
{
    Q_OBJECT

public:
    explicit TFToolbar(QWidget *parent = nullptr);
    ~TFToolbar() override;

    // Rows from top to bottom.
    QWidget *PMainMenu = nullptr;
    widgets::TFlatButton *Main_File = nullptr;
    widgets::TFlatButton *Main_Insert = nullptr;
    widgets::TFlatButton *Main_Extra = nullptr;
    QWidget *PtopC = nullptr;
    QWidget *TBToolbarFontA = nullptr;
    QWidget *PFont = nullptr;
    QComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    widgets::TFlatButton *fsTextBlock = nullptr;
    QWidget *PUndo_Edit_Table = nullptr;
    QWidget *TBToolbarEdit = nullptr;
    QWidget *TBToolbarTables = nullptr;
    QToolButton *TBXItemSmartTable = nullptr;
    widgets::ToxPopupMenu *MPOP = nullptr;

    // State of the font-name type-ahead.
    int LastKey = 0;
    int KeyMatchIndex = 0;
    QPointer<TFRVController> Controller;
    TTextBlockEvent TextBlockEvent;
    int RowsHeight = 0;
    int FileLeft = 1;
    int ExtraLeft = 84;
    int InsertLeft = 168;
    bool FontsListed = false;
    std::string DefaultFontName = platform::DefaultFontName;
    int DefaultFontSize = 10;
    // 1 while the toolbar keeps its host's height, else 0.
    int Tag = 0;

    // Binds the buttons to the commands of the controller's action module; FontInfo (may be
    // nullptr) gives the first font.
    void Init(TFRVController *controller, const platform::TextStyle *fontInfo);
    void ApplyFlags(std::uint16_t flags);
    // The tool button of a command's component name ("f_" + the command's name); nullptr when
    // the toolbar has no such button.
    QToolButton *Button(const std::string &commandName) const;
    // Shows the font of the text at the caret without applying anything.
    void ShowFont(const std::string &name, int size);
    void SetTextBlockVisible(bool visible);
    // The controller puts the toolbar on the active editor's host: aligned to the host's top,
    // above the editor and as wide as it.
    void PlaceOnHost(QWidget *host, QWidget *editor);
    // The host whose height the toolbar keeps (its parent).
    QWidget *Host() const { return parentWidget(); }

    // The handlers of the form.
    void FontNameKeyDown(int key);
    void FontNameChange();
    void FontSizeChange();
    void FontBoxExit();
    void TBXItemSmartTableClick();
    void MainMenuClick(widgets::TFlatButton *button);
    void MPOPPopup();
    void fsTextBlockClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFontList();
    void showFontName(const std::string &name);
    void moveFontPanel(bool toFontRow);
    void setButtonShown(const std::string &commandName, bool shown);
    void applyFontCommand(unsigned mask, const std::string &name, int size);
    void layOut();

    QHBoxLayout *m_fontRowLayout = nullptr;
    QHBoxLayout *m_editRowLayout = nullptr;
    std::map<std::string, QToolButton *> m_buttons;
    QPointer<widgets::TFlatButton> m_menuSource;
    // Set while the program itself fills the boxes.
    bool m_settingBoxes = false;
    // Aligned to the top of its parent (on a host) rather than filling it.
    bool m_alignTop = false;
};

// The size the size box applies for its text: 8 when it is no number, else clamped to 2..144.
int ClampedFontSize(const QString &text);

} // namespace office
