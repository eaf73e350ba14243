#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QListWidget;

namespace widgets {
class TFlatButton;
class TMenuItem;
class ToxPopupMenu;
} // namespace widgets

namespace office {

// The name of the address grid's clipboard data.
inline constexpr std::string_view AdressDataGridFormatName = "CF_ADRESSDATAGRIDDATA";
// The number the address grid's clipboard data was registered under; 0 before the start.
int AdressDataGridFormat();

// The glyph of the address menu items ("UIADRESS0"): a small address card.
const QImage &AdressMenuBitmap();

using MenuClickHandler = std::function<void(widgets::TMenuItem *sender)>;

// Fills the send dialog's address popup with the salutation lines of the extra rows: ten
// items, then "Mehr Namen.." whose click opens the choice window (or, when the popup belongs to
// no window, holds the further lines as sub-items up to line 51), and DefaultCaption as the
// default item on top. Items are enabled only over a control whose "readOnly" property is
// false. Nothing happens without salutation phrases.
void FillAddressPopup(widgets::ToxPopupMenu &popup,
                      QObject *popupComponent,
                      std::string_view extraData,
                      const std::vector<std::string> *salutations,
                      const std::string &defaultCaption,
                      const MenuClickHandler &onDefaultClick);

// The lines beyond the popup's tenth, kept for the choice window, with the edit the popup was
// opened over and where the mouse pointer was then. One per process.
class TManySalutations final
{
public:
    // Clears the lines, takes the popup's control as target when it is a widget and notes the
    // pointer's position.
    void Prepare(QObject *popupComponent);
    void Add(const std::string &line);
    // The choice window at the noted position; the chosen line replaces the target's selection.
    void ShowChoice();

    const std::vector<std::string> &Lines() const { return m_lines; }
    QWidget *Target() const { return m_target; }
    QPoint CursorPos() const { return m_cursorPos; }

private:
    std::vector<std::string> m_lines;
    QPointer<QWidget> m_target;
    QPoint m_cursorPos;
};

TManySalutations &ManySalutations();

// The choice window "Auswahl": the lines in a list over a bottom panel with "Einfügen".
class TManySalutationsFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TManySalutationsFrm(QWidget *parent = nullptr);

    QListWidget *LB = nullptr;
    widgets::TFlatButton *fclose = nullptr;

    void SetLines(const std::vector<std::string> &lines);
    // The selected line; empty when none.
    std::string ChosenLine() const;
    int ItemHeight() const { return m_itemHeight; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept1or2();
    void fitToItems();

    int m_itemHeight = 0;
};

// The two slots the send dialog calls, set while the address grid's module runs.
using AddressPopupProc = std::function<void(widgets::ToxPopupMenu &popup,
                                            QObject *popupComponent,
                                            std::string_view extraData,
                                            const std::vector<std::string> *salutations,
                                            const std::string &defaultCaption,
                                            const MenuClickHandler &onDefaultClick)>;
using SalutationLinesProc = std::function<bool(std::string_view extraData,
                                               std::vector<std::string> *lines,
                                               const std::vector<std::string> *salutations)>;
AddressPopupProc &AddressPopupHook();
SalutationLinesProc &SalutationLinesHook();

// The module's start: fills both slots and registers the clipboard data's name. The end
// empties the slots again.
void StartAddressGrid();
void StopAddressGrid();

} // namespace office
