/*
 * Fills a popup menu with salutation lines for an edit and offers the surplus lines in a choice
 * window. FillAddressPopup puts the first ten into the menu itself; the others go to the shared
 * TManySalutations object if the popup's component is a widget, and into sub-items if not. That
 * object keeps lines, target and mouse position until the "Mehr Namen.." item opens
 * TManySalutationsFrm, whose chosen line replaces the target's selection. StartAddressGrid
 * installs the hooks that lead to these functions, and StopAddressGrid clears them.
 */
#include "sending/ManySalutations.h"

#include "core/FileLinksClipboard.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/paint/Canvas.h"
#include "platform/text/Cp1252.h"
#include "sending/AdressDataGrid.h"
#include "sending/Logging.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace office {

namespace {

constexpr int kMenuTag = 10;
constexpr int kItemsInMenu = 10;
// Without a window for the choice the sub-items end after this line.
constexpr int kLastSubItemLine = 51;
constexpr const char *kMoreNames = "Mehr Namen..";

// The system metrics the window's size rules name: a 3-D edge and a dialog frame.
constexpr int kEdge = 2;
constexpr int kDialogFrame = 3;
constexpr int kBottomPanelHeight = 35;
constexpr int kButtonPanelWidth = 119;
constexpr int kMaxHeight = 600;
constexpr int kMinHeight = 150;

// Stays 0 until StartAddressGrid has run; StopAddressGrid does not reset it.
int g_formatNumber = 0;

std::string withoutLineBreaks(std::string_view text)
{
    // Breaks are dropped without a blank in their place, so "A\r\nB" becomes the caption "AB".
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            result += c;
    return result;
}

// The items are for filling an edit: only one whose "readOnly" property says false takes them.
bool componentWritable(const QObject *component)
{
    if (!component)
        return false;
    const QVariant readOnly = component->property("readOnly");
    // An unknown property gives an invalid QVariant whose toBool() is false. Without the isValid()
    // test, a component lacking the property would pass as writable.
    return readOnly.isValid() && !readOnly.toBool();
}

std::unique_ptr<widgets::TMenuItem>
lineItem(const std::string &caption, const MenuClickHandler &onClick, bool enabled)
{
    auto item = std::make_unique<widgets::TMenuItem>();
    item->Tag = kMenuTag;
    item->setBitmap(AdressMenuBitmap());
    item->setCaption(withoutLineBreaks(caption));
    item->OnClick = onClick;
    item->setEnabled(enabled);
    return item;
}

// The chosen line in place of the target's selection, as a typed text would go in.
void replaceSelection(QWidget *target, const std::string &line)
{
    // The inserts below take plain text, so characters such as "<" in a line stay literal in a
    // rich edit too.
    const QString text = platform::Cp1252::toQString(line);
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->insert(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        rich->insertPlainText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        plain->insertPlainText(text);
    else
        qCWarning(lcOffice) << "salutation choice: the target" << target->metaObject()->className()
                            << "takes no text";
}

} // namespace

int AdressDataGridFormat()
{
    return g_formatNumber;
}

const QImage &AdressMenuBitmap()
{
    // Drawn on the first call and then shared; the returned reference stays valid until the
    // program ends.
    static const QImage image = [] {
        QImage card(16, 16, QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::transparent);
        QPainter p(&card);
        // A card with a head and shoulders on the left and two text lines on the right.
        p.setPen(QColor(0x40, 0x40, 0x80));
        p.setBrush(QColor(0xF0, 0xF0, 0xFF));
        // With a one-pixel pen the outline adds a pixel each way: 15 by 11 covers 16 by 12 and so
        // fills the full width. The shapes below have no pen and cover exactly their given size.
        p.drawRect(0, 2, 15, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x60, 0xB0));
        p.drawEllipse(2, 4, 4, 4);
        p.drawRect(2, 9, 5, 3);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawRect(8, 5, 6, 1);
        p.drawRect(8, 8, 6, 1);
        p.drawRect(8, 11, 4, 1);
        return card;
    }();
    return image;
}

void FillAddressPopup(widgets::ToxPopupMenu &popup,
                      QObject *popupComponent,
                      std::string_view extraData,
                      const std::vector<std::string> *salutations,
                      const std::string &defaultCaption,
                      const MenuClickHandler &onDefaultClick)
{
    // Null means that nothing is added, not even the default item. An empty list goes on and can
    // still get the default item.
    if (!salutations)
        return;
    std::vector<std::string> lines;
    BuildSalutationLines(extraData, &lines, salutations);
    TManySalutations &many = ManySalutations();
    // Must come before the loop: it drops the lines of the previous popup and sets the target that
    // decides where surplus lines go.
    many.Prepare(popupComponent);
    const bool enabled = componentWritable(popupComponent);
    widgets::TMenuItem *more = nullptr;
    // With 60 lines, indexes 0 to 9 become menu items and index 10 creates the "more" item. With a
    // widget as target, the 50 lines from index 10 on go to the choice window. Without one,
    // indexes 10 to 51 become 42 sub-items and the loop ends.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < kItemsInMenu) {
            popup.Items()->Add(lineItem(lines[i], onDefaultClick, enabled));
            continue;
        }
        if (!more) {
            more = popup.Items()->Add(lineItem(kMoreNames, {}, enabled));
            // Captures nothing and asks the shared object at the time of the click, so it shows
            // the lines of the latest Prepare().
            more->OnClick = [](widgets::TMenuItem *) { ManySalutations().ShowChoice(); };
        }
        if (many.Target()) {
            many.Add(lines[i]);
        } else {
            more->Add(lineItem(lines[i], onDefaultClick, enabled));
            if (i >= kLastSubItemLine)
                break;
        }
    }
    if (!defaultCaption.empty()) {
        // Enabled even if the component is not writable, unlike the line items. It is inserted at
        // index 0 after the loop and so stands above them.
        auto item = lineItem(defaultCaption, onDefaultClick, true);
        item->setDefault(true);
        popup.Items()->Insert(0, std::move(item));
    }
}

void TManySalutations::Prepare(QObject *popupComponent)
{
    m_lines.clear();
    // Null when the component is not a widget, which sends the surplus lines into sub-items.
    m_target = qobject_cast<QWidget *>(popupComponent);
    // Taken while the menu is being filled, because the mouse will have moved on to the menu item
    // by the time the choice opens.
    m_cursorPos = QCursor::pos();
}

void TManySalutations::Add(const std::string &line)
{
    m_lines.push_back(line);
}

void TManySalutations::ShowChoice()
{
    TManySalutationsFrm form(m_target ? m_target->window() : nullptr);
    form.SetLines(m_lines);
    form.move(m_cursorPos);
    if (form.exec() != widgets::mrOk)
        return;
    // The dialog is only hidden after exec() and lives until the end of this method, so its list
    // can still be read.
    const std::string line = form.ChosenLine();
    if (m_target && !line.empty())
        replaceSelection(m_target, line);
}

TManySalutations &ManySalutations()
{
    static TManySalutations many;
    return many;
}

TManySalutationsFrm::TManySalutationsFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ManySalutationsFrm"));
    setWindowTitle(QStringLiteral("Auswahl"));
    setMaximumHeight(kMaxHeight);
    setMinimumHeight(kMinHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    LB = new QListWidget(this);
    LB->setObjectName(QStringLiteral("LB"));
    LB->setAccessibleName(QStringLiteral("Auswahl"));
    LB->setFrameShape(QFrame::NoFrame);
    QFont font(QString::fromLatin1(platform::DefaultFontName));
    font.setPointSize(widgets::DpiFontSize(8));
    LB->setFont(font);
    layout->addWidget(LB, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    bottom->setFixedHeight(kBottomPanelHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch(1);
    auto *right = new QWidget(bottom);
    right->setObjectName(QStringLiteral("PanelRight"));
    right->setFixedWidth(kButtonPanelWidth);
    bottomLayout->addWidget(right);
    fclose = new widgets::TFlatButton(right);
    fclose->setObjectName(QStringLiteral("fclose"));
    fclose->setCaption("Einf\xFCgen");
    // Leaves margins of 8 at the sides and 5 above and below: 119 - 16 = 103 wide and 35 - 10 = 25
    // high.
    fclose->setGeometry(8, 5, kButtonPanelWidth - 16, kBottomPanelHeight - 10);
    // Without a chosen line the window closes as cancelled, so the button has no fixed result.
    fclose->OnClick = [this](widgets::TFlatButton *) { accept1or2(); };
    layout->addWidget(bottom);

    connect(LB, &QListWidget::itemDoubleClicked, this, [this] { accept1or2(); });

    widgets::SetupForm(this);
    // Measured after SetupForm, from the font the list has by then. SetLines gives each row this
    // height and fitToItems calculates with it, so both must use the same value.
    m_itemHeight = QFontMetrics(LB->font()).height() + 3;
}

void TManySalutationsFrm::SetLines(const std::vector<std::string> &lines)
{
    LB->clear();
    for (const std::string &line : lines) {
        // Passing the list as parent appends the item and hands it over to the list, which deletes
        // it in clear().
        auto *item = new QListWidgetItem(platform::Cp1252::toQString(line), LB);
        item->setSizeHint(QSize(0, m_itemHeight));
    }
}

std::string TManySalutationsFrm::ChosenLine() const
{
    const QListWidgetItem *item = LB->currentItem();
    // A list can have a current item that is not selected; that counts as no choice, in line with
    // accept1or2().
    return item && item->isSelected() ? platform::Cp1252::fromQString(item->text()) : std::string();
}

void TManySalutationsFrm::fitToItems()
{
    const QFontMetrics metrics(LB->font());
    int widest = 0;
    for (int i = 0; i < LB->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(LB->item(i)->text()));
    // With no lines, or only empty ones, the width stays as it is. Otherwise the allowance is 8 *
    // 2 + 8 * 3 = 40 pixels plus the scroll bar.
    if (widest > 0)
        resize(widest + 8 * kEdge + 8 * kDialogFrame
                   + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
               height());
    // The fixed part is 35 + 8 * 5 = 75. With rows of 16 pixels, 12 lines need 192 + 75 = 267; 3
    // lines need 123 and get the minimum of 150; 50 lines need 875, are held to 600 and scroll.
    const int wanted = LB->count() * m_itemHeight + kBottomPanelHeight + 8 * (kDialogFrame + kEdge);
    resize(width(), std::clamp(wanted, kMinHeight, kMaxHeight));
}

void TManySalutationsFrm::showEvent(QShowEvent *event)
{
    // The size must be final before PlaceForm positions the window.
    fitToItems();
    if (LB->count() > 0) {
        // Preselecting the first row lets Enter take it at once; without a selection Enter would
        // end the window as cancelled.
        LB->setCurrentRow(0);
        LB->item(0)->setSelected(true);
    }
    LB->setFocus();
    widgets::PlaceForm(this, false);
    QDialog::showEvent(event);
}

void TManySalutationsFrm::keyPressEvent(QKeyEvent *event)
{
    // Handled here because QDialog would answer Enter by clicking a default button, and this
    // window sets none up. Both ways out close with the result codes that ShowChoice compares.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept1or2();
        return;
    case Qt::Key_Escape:
        done(widgets::mrCancel);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TManySalutationsFrm::accept1or2()
{
    // mrOk therefore implies a selected line, which ShowChoice relies on when it asks for the
    // text.
    done(LB->selectedItems().isEmpty() ? widgets::mrCancel : widgets::mrOk);
}

AddressPopupProc &AddressPopupHook()
{
    // A local static is created on first use, so the hook does not depend on the initialisation
    // order of source files. It is empty before StartAddressGrid and after StopAddressGrid, so
    // callers have to test it.
    static AddressPopupProc hook;
    return hook;
}

SalutationLinesProc &SalutationLinesHook()
{
    static SalutationLinesProc hook;
    return hook;
}

void StartAddressGrid()
{
    AddressPopupHook() = [](widgets::ToxPopupMenu &popup,
                            QObject *component,
                            std::string_view extraData,
                            const std::vector<std::string> *salutations,
                            const std::string &defaultCaption,
                            const MenuClickHandler &onDefaultClick) {
        FillAddressPopup(popup, component, extraData, salutations, defaultCaption, onDefaultClick);
    };
    SalutationLinesHook() = [](std::string_view extraData,
                               std::vector<std::string> *lines,
                               const std::vector<std::string> *salutations) {
        return BuildSalutationLines(extraData, lines, salutations);
    };
    platform::RegisterClipboardMimeType(AdressDataGridFormatName,
                                        "application/x-qz-adressdatagriddata");
    // From here on AdressDataGridFormat() returns the real number instead of 0.
    g_formatNumber = core::ClipboardFormatByName(AdressDataGridFormatName);
}

void StopAddressGrid()
{
    // Only the hooks are taken back; the clipboard type and its number stay registered.
    AddressPopupHook() = nullptr;
    SalutationLinesHook() = nullptr;
}

} // namespace office
