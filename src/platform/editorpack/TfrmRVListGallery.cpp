/*
 * Builds two fixed tables of list presets, shows each as a gallery page and maps the picked cell
 * back to its preset. A cell carries its preset's index under kPresetRole, with -1 for "none", so
 * row 0 is "none" and preset i sits in row i + 1. Init copies the editor's list styles and moves
 * the selection to the caret's list; it has to run before ListNo can find a number. ChosenList,
 * ListNo and UseStartFrom all rest on selectedPreset, which reads only the page in front.
 */
#include "platform/editorpack/TfrmRVListGallery.h"

#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"
#include "platform/text/Cp1252.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

namespace platform {

namespace {

constexpr int kPresetRole = Qt::UserRole + 1;
// Cell width in pixels; a cell is three quarters as high, so 104 by 78.
constexpr int kCell = 104;

// Gives every level the same kind and font and sets each 48 further in than the one before. The
// marker stands 24 left of the text: level 0 has its marker at 0 and text at 24, level 1 at 48 and
// 72. The bullet is used for ListKind::Bullet alone, afterNumber for the other kinds.
ListStyle makeList(ListKind kind,
                   const std::string &name,
                   const std::string &fontName,
                   const std::string &bullet,
                   const char *afterNumber)
{
    ListStyle style;
    style.StyleName = name;
    for (std::size_t level = 0; level < kMaxListLevels; ++level) {
        ListLevel l;
        l.ListType = kind;
        l.LeftIndent = 24 + 48 * static_cast<int>(level);
        l.MarkerIndent = 48 * static_cast<int>(level);
        l.FontName = fontName;
        // The number in the placeholder is the level itself: with "." after it, level 0 gets
        // "%0:s." and level 2 gets "%2:s.".
        l.FormatString
            = kind == ListKind::Bullet ? bullet : "%" + std::to_string(level) + ":s" + afterNumber;
        style.Levels.push_back(l);
    }
    return style;
}

// What a preset shows in the gallery: its first level's marker, three times as a list would.
QString sampleOf(const ListStyle &style)
{
    // Needs a style with at least one level.
    const ListLevel &first = style.Levels.front();
    QString lines;
    for (int n = 1; n <= 3; ++n) {
        QString marker;
        switch (first.ListType) {
        case ListKind::Decimal:
            marker = QString::number(n);
            break;
        case ListKind::LowerAlpha:
            marker = QChar(u'a' + n - 1);
            break;
        case ListKind::UpperAlpha:
            marker = QChar(u'A' + n - 1);
            break;
        case ListKind::LowerRoman:
            // Three literals are enough because n stops at 3; a longer sample would index past the
            // end of the list.
            marker = QStringList{
                QStringLiteral("i"), QStringLiteral("ii"), QStringLiteral("iii")}[n - 1];
            break;
        case ListKind::UpperRoman:
            marker = QStringList{
                QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III")}[n - 1];
            break;
        default:
            marker = Cp1252::toQString(first.FormatString);
            break;
        }
        // Puts the number into the level's format: for n = 2, "%0:s)" becomes "2)". Looking for
        // placeholder 0 alone is enough, since the sample shows the first level only.
        if (first.ListType != ListKind::Bullet)
            marker = Cp1252::toQString(first.FormatString).replace(QStringLiteral("%0:s"), marker);
        lines += marker + QStringLiteral(" \u2014\u2014")
                 + (n < 3 ? QStringLiteral("\n") : QString());
    }
    return lines;
}

QListWidget *galleryPage(QWidget *parent, const char *name, const std::vector<ListStyle> &lists)
{
    auto *page = new QListWidget(parent);
    page->setObjectName(QLatin1String(name));
    page->setViewMode(QListView::IconMode);
    page->setMovement(QListView::Static);
    page->setResizeMode(QListView::Adjust);
    page->setGridSize(QSize(kCell, kCell * 3 / 4));
    page->setUniformItemSizes(true);
    page->setWrapping(true);
    page->setTextElideMode(Qt::ElideNone);
    page->setWordWrap(false);
    // four presets a row and both rows at once, with room for a scroll bar the style may add
    page->setMinimumSize(4 * kCell + 2 * page->frameWidth() + 24,
                         2 * (kCell * 3 / 4) + 2 * page->frameWidth() + 8);
    // Must be added before the presets: Init selects preset i as row i + 1, and updateStart takes
    // any row above 0 for a preset.
    auto *none = new QListWidgetItem(RvaQText(rvam::ListNone), page);
    none->setData(kPresetRole, -1);
    none->setTextAlignment(Qt::AlignCenter);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        auto *item = new QListWidgetItem(sampleOf(lists[i]), page);
        item->setData(kPresetRole, static_cast<int>(i));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->setToolTip(Cp1252::toQString(lists[i].StyleName));
    }
    page->setCurrentRow(0);
    return page;
}

// The preset of the list equal to the style, ignoring its name and where it came from.
int presetOf(const std::vector<ListStyle> &presets, ListStyle style)
{
    // The style came in by value, so its name can be overwritten with each preset's before
    // comparing, without touching the caller's style.
    for (std::size_t i = 0; i < presets.size(); ++i) {
        style.StyleName = presets[i].StyleName;
        if (presets[i] == style)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Built on first use and constant from then on, so selectedPreset can hand out pointers into it.
// The bullets are Windows-1252 bytes, which sampleOf converts for display.
const std::vector<ListStyle> &TfrmRVListGallery::BulletLists()
{
    static const std::vector<ListStyle> lists = {
        makeList(ListKind::Bullet, "Bullet", "Symbol", "\xB7", ""),
        makeList(ListKind::Bullet, "Bullet dot", "Arial", "\x95", ""),
        makeList(ListKind::Bullet, "Bullet circle", "Courier New", "o", ""),
        makeList(ListKind::Bullet, "Bullet dash", "Arial", "\x96", ""),
        makeList(ListKind::Bullet, "Bullet arrow", "Arial", "\xBB", ""),
        makeList(ListKind::Bullet, "Bullet paragraph", "Arial", "\xA7", ""),
        makeList(ListKind::Bullet, "Bullet star", "Arial", "*", ""),
    };
    return lists;
}

// These presets differ in the kind of number and the text after it; the bullet argument stays
// empty because makeList ignores it for numbered kinds.
const std::vector<ListStyle> &TfrmRVListGallery::NumberedLists()
{
    static const std::vector<ListStyle> lists = {
        makeList(ListKind::Decimal, "Numbering", "Arial", "", "."),
        makeList(ListKind::Decimal, "Numbering bracket", "Arial", "", ")"),
        makeList(ListKind::LowerAlpha, "Lower letters", "Arial", "", ")"),
        makeList(ListKind::UpperAlpha, "Upper letters", "Arial", "", "."),
        makeList(ListKind::LowerRoman, "Lower roman", "Arial", "", "."),
        makeList(ListKind::UpperRoman, "Upper roman", "Arial", "", "."),
        makeList(ListKind::Decimal, "Numbering plain", "Arial", "", ""),
    };
    return lists;
}

// pcGallery has to be initialised before the two lists, which are created as its children.
TfrmRVListGallery::TfrmRVListGallery(QWidget *parent)
    : QDialog(parent)
    , pcGallery(new QTabWidget(this))
    , lstBullets(galleryPage(pcGallery, "lstBullets", BulletLists()))
    , lstNumbering(galleryPage(pcGallery, "lstNumbering", NumberedLists()))
    , cbStart(new QCheckBox(RvaQText(rvam::ListStartFrom), this))
    , seStart(new QSpinBox(this))
{
    setObjectName(QStringLiteral("frmRVListGallery"));
    setWindowTitle(RvaQText(rvam::ListGalleryTitle));
    pcGallery->setObjectName(QStringLiteral("pcGallery"));
    lstBullets->setAccessibleName(RvaQText(rvam::ListBullets).remove(QLatin1Char('&')));
    lstNumbering->setAccessibleName(RvaQText(rvam::ListNumbering).remove(QLatin1Char('&')));
    cbStart->setObjectName(QStringLiteral("cbStart"));
    seStart->setObjectName(QStringLiteral("seStart"));
    seStart->setAccessibleName(
        RvaQText(rvam::ListStartFrom).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // The spin box clamps to this range, also the start value that Init loads from a paragraph.
    seStart->setRange(0, 9999);
    seStart->setValue(1);

    auto *numberingPage = new QWidget(pcGallery);
    auto *numberingLayout = new QVBoxLayout(numberingPage);
    lstNumbering->setParent(numberingPage);
    numberingLayout->addWidget(lstNumbering);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(cbStart);
    startRow->addWidget(seStart);
    startRow->addStretch();
    numberingLayout->addLayout(startRow);
    // The tab order matters: Init, selectedPreset and UseStartFrom take index 0 for bullets and 1
    // for numbering.
    pcGallery->addTab(lstBullets, RvaQText(rvam::ListBullets));
    pcGallery->addTab(numberingPage, RvaQText(rvam::ListNumbering));

    auto *buttons = okCancel(this);
    for (QListWidget *page : {lstBullets, lstNumbering})
        connect(page, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(cbStart, &QCheckBox::toggled, this, &TfrmRVListGallery::updateStart);
    connect(lstNumbering, &QListWidget::currentRowChanged, this, &TfrmRVListGallery::updateStart);
    connect(pcGallery, &QTabWidget::currentChanged, this, &TfrmRVListGallery::updateStart);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcGallery);
    layout->addWidget(buttons);
    // The connections above react only to later changes, so the start controls get their first
    // state here.
    updateStart();
}

void TfrmRVListGallery::Init(RichEditor &editor)
{
    m_editorLists = editor.styles().ListStyles;
    const ListMarker marker = RichLists::marker(editor.textCursor().block());
    // A list number outside the editor's styles counts as no list, so m_caretList is either -1 or
    // a valid index into m_editorLists.
    m_caretList = marker.ListNo >= 0 && marker.ListNo < static_cast<int>(m_editorLists.size())
                      ? marker.ListNo
                      : -1;
    // Both pages go back to "none", so nothing from an earlier call stays selected on the page
    // that the caret's list does not use. The page in front is left as it is.
    lstBullets->setCurrentRow(0);
    lstNumbering->setCurrentRow(0);
    cbStart->setChecked(false);
    seStart->setValue(1);
    if (m_caretList < 0) {
        updateStart();
        return;
    }
    const ListStyle &current = m_editorLists[static_cast<std::size_t>(m_caretList)];
    // A list that equals no preset leaves "none" selected on both pages, but a numbered one still
    // brings the numbering page to the front.
    if (const int bullet = presetOf(BulletLists(), current); bullet >= 0) {
        lstBullets->setCurrentRow(bullet + 1);
        pcGallery->setCurrentIndex(0);
    } else if (const int numbered = presetOf(NumberedLists(), current); numbered >= 0) {
        lstNumbering->setCurrentRow(numbered + 1);
        pcGallery->setCurrentIndex(1);
    } else if (!current.Levels.empty() && current.Levels.front().ListType != ListKind::Bullet) {
        pcGallery->setCurrentIndex(1);
    }
    if (marker.UseStartFrom) {
        cbStart->setChecked(true);
        seStart->setValue(marker.StartFrom);
    }
    updateStart();
}

// Null for "none" or when no cell is current; otherwise a pointer into the static preset tables,
// which outlive the dialog.
const ListStyle *TfrmRVListGallery::selectedPreset() const
{
    const bool bullets = pcGallery->currentIndex() == 0;
    const QListWidget *page = bullets ? lstBullets : lstNumbering;
    const QListWidgetItem *item = page->currentItem();
    const int preset = item ? item->data(kPresetRole).toInt() : -1;
    if (preset < 0)
        return nullptr;
    return &(bullets ? BulletLists() : NumberedLists())[static_cast<std::size_t>(preset)];
}

std::optional<ListStyle> TfrmRVListGallery::ChosenList() const
{
    if (const ListStyle *preset = selectedPreset())
        return *preset;
    return std::nullopt;
}

// -1 stands both for "none" and for a preset without an equal editor style; ChosenList tells the
// two apart. The number is an index into the copy taken by Init, so it fits the editor only while
// its list styles keep their order.
int TfrmRVListGallery::ListNo() const
{
    const ListStyle *preset = selectedPreset();
    if (!preset)
        return -1;
    // the caret's own list first, so that a paragraph keeps counting with its neighbours
    if (m_caretList >= 0) {
        // The name is levelled on a copy, so only the rest of the style decides. If styles 2 and 5
        // both equal the preset and the caret is in 5, this returns 5, where the search below
        // would stop at 2.
        ListStyle caret = m_editorLists[static_cast<std::size_t>(m_caretList)];
        caret.StyleName = preset->StyleName;
        if (caret == *preset)
            return m_caretList;
    }
    for (std::size_t i = 0; i < m_editorLists.size(); ++i) {
        ListStyle style = m_editorLists[i];
        style.StyleName = preset->StyleName;
        if (style == *preset)
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the box's value even while it is disabled; UseStartFrom tells whether it counts.
int TfrmRVListGallery::StartFrom() const
{
    return seStart->value();
}

// Disabling the check box does not clear its tick: ticking it and then picking "none" leaves it
// checked. That is why the page and the preset are tested as well.
bool TfrmRVListGallery::UseStartFrom() const
{
    return pcGallery->currentIndex() == 1 && cbStart->isChecked() && selectedPreset() != nullptr;
}

void TfrmRVListGallery::updateStart()
{
    // Row 0 is "none" and -1 is no row, so a start value needs a row above 0. The numbering page's
    // row decides, whichever tab is in front.
    const bool numbered = lstNumbering->currentRow() > 0;
    cbStart->setEnabled(numbered);
    seStart->setEnabled(numbered && cbStart->isChecked());
}

} // namespace platform
