/*
 * Shows a dialog in which the user ticks, reorders, aligns and resizes the columns of a grid,
 * switches its lines and automatic widths, and saves or loads the layout. The controls write to
 * the grid at once, so the list and the grid have to stay in step throughout. Each list item
 * carries the index of its column, and m_selected is the ticked item that the width and alignment
 * controls act on. Two flags, m_filling and m_updatingControls, stop values set by the code from
 * being written back as if the user had entered them. Grid has to be set before the dialog is
 * shown, because showEvent fills the list from it.
 */
#include "controls/dbgrid/ColSelectFrm.h"

#include "controls/dbgrid/ColumnLayoutFiles.h"
#include "controls/dbgrid/DBGridColumn.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "core/FormPlacement.h"
#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "platform/FlagScope.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/FormSetup.h"
#include "ui/Logging.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

namespace {

// Shared by all instances: set when a dialog is shown and cleared by Escape. ApplyVisibility
// writes no visibility while it is false.
bool g_accepting = false;
// Item data role for the column's index in Grid->Columns(). The list row cannot serve for this,
// since some columns are not listed.
constexpr int IndexRole = Qt::UserRole + 1;

std::string withoutBold(std::string caption)
{
    // Each search starts again at the front, so a pair that forms when another is removed goes
    // too: "//bb" becomes "/b" and then an empty caption.
    for (std::size_t at = caption.find("/b"); at != std::string::npos; at = caption.find("/b"))
        caption.erase(at, 2);
    return caption;
}

} // namespace

TFColSelectFrm::TFColSelectFrm(QWidget *parent)
    : TColSelectBase(parent)
{
    setObjectName("FColSelectFrm");
    setWindowTitle(platform::Cp1252::toQString("Spalten ausw\xE4hlen"));
    setWindowFlag(Qt::Tool, true);
    QFont f = font();
    f.setFamily(QString::fromStdString(platform::substituteFontFamily(platform::DefaultFontName)));
    setFont(f);
    setMinimumSize(264, 278);
    setMaximumSize(272, 288);
    resize(256 + 8, 253 + 27);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *middle = new QHBoxLayout;
    root->addLayout(middle, 1);
    Lb = new QListWidget(this);
    Lb->setObjectName("Lb");
    middle->addWidget(Lb, 1);

    auto *side = new QVBoxLayout;
    middle->addLayout(side);
    auto make = [](auto *widget, const char *name) {
        widget->setObjectName(name);
        return widget;
    };
    Label3 = make(new QLabel(platform::Cp1252::toQString("Tauschen:"), this), "Label3");
    ftop = make(new QToolButton(this), "ftop");
    ftop->setArrowType(Qt::UpArrow);
    fbottom = make(new QToolButton(this), "fbottom");
    fbottom->setArrowType(Qt::DownArrow);
    auto *swap = new QHBoxLayout;
    swap->addWidget(Label3);
    swap->addWidget(ftop);
    swap->addWidget(fbottom);
    side->addLayout(swap);
    // The order matters: the combo box index is cast straight to TAlignment and set from it, so
    // these entries must follow the enum's values.
    const QStringList alignments = {platform::Cp1252::toQString("links"),
                                    platform::Cp1252::toQString("rechts"),
                                    platform::Cp1252::toQString("zentriert")};
    Label1 = make(new QLabel(platform::Cp1252::toQString("Ausrichtung Titel:"), this), "Label1");
    alt = make(new QComboBox(this), "alt");
    alt->addItems(alignments);
    alt->setToolTip(platform::Cp1252::toQString("Ausrichtung des Spaltentitels"));
    Label2 = make(new QLabel(platform::Cp1252::toQString("Ausrichtung Daten:"), this), "Label2");
    ald = make(new QComboBox(this), "ald");
    ald->addItems(alignments);
    ald->setToolTip(platform::Cp1252::toQString("Ausrichtung der Daten"));
    side->addWidget(Label1);
    side->addWidget(alt);
    side->addWidget(Label2);
    side->addWidget(ald);
    lbpixel = make(new QLabel(platform::Cp1252::toQString("Breite:"), this), "lbpixel");
    fdec = make(new QToolButton(this), "fdec");
    fdec->setText("<");
    fdec->setToolTip(platform::Cp1252::toQString("punktweise \xE4ndern"));
    finc = make(new QToolButton(this), "finc");
    finc->setText(">");
    finc->setToolTip(platform::Cp1252::toQString("punktweise \xE4ndern"));
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(lbpixel, 1);
    widthRow->addWidget(fdec);
    widthRow->addWidget(finc);
    side->addLayout(widthRow);
    wc = make(new QSlider(Qt::Horizontal, this), "wc");
    // The minimum of 20 stays for good; SetupWidthBar later changes just the maximum.
    wc->setRange(20, 300);
    wc->setTickInterval(5);
    wc->setTickPosition(QSlider::TicksBelow);
    side->addWidget(wc);
    fpx = make(new QFrame(this), "fpx");
    auto *px = new QVBoxLayout(fpx);
    px->setContentsMargins(0, 0, 0, 0);
    chcolsl = make(new QCheckBox(platform::Cp1252::toQString("senkrechte Linien"), fpx), "chcolsl");
    scrowsl
        = make(new QCheckBox(platform::Cp1252::toQString("waagerechte Linien"), fpx), "scrowsl");
    scautosize = make(new QCheckBox(platform::Cp1252::toQString("AutoSize"), fpx), "scautosize");
    FlatSpeedButton3
        = make(new QPushButton(platform::Cp1252::toQString("Alle Spalten gleich"), fpx),
               "FlatSpeedButton3");
    px->addWidget(chcolsl);
    px->addWidget(scrowsl);
    px->addWidget(scautosize);
    px->addWidget(FlatSpeedButton3);
    side->addWidget(fpx);
    side->addStretch(1);

    bottomPanel = make(new QFrame(this), "bottom");
    auto *bottom = new QHBoxLayout(bottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    FlatSpeedButton1
        = make(new QPushButton(platform::Cp1252::toQString("Layout &sichern"), bottomPanel),
               "FlatSpeedButton1");
    FlatSpeedButton2
        = make(new QPushButton(platform::Cp1252::toQString("Layout &laden"), bottomPanel),
               "FlatSpeedButton2");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "en" would otherwise become part of it.
    B_OK = make(new QPushButton(platform::Cp1252::toQString("Schl&ie\xDF"
                                                            "en"),
                                bottomPanel),
                "B_OK");
    for (QPushButton *b : {FlatSpeedButton1, FlatSpeedButton2, B_OK}) {
        // Without this, Enter in the dialog could press one of these buttons.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    root->addWidget(bottomPanel);

    connect(
        Lb, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { ItemChanged(item); });
    // Needed beside currentRowChanged, which stays silent when the item clicked is already the
    // current one.
    connect(Lb, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        SelectItem(Lb->row(item));
    });
    connect(Lb, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            SelectItem(row);
    });
    connect(wc, &QSlider::valueChanged, this, [this](int v) { WidthChanged(v); });
    // The arrow buttons only nudge the slider, so a step takes the same path through WidthChanged
    // as dragging does, and the slider's range limits it.
    connect(fdec, &QToolButton::clicked, this, [this] { wc->setValue(wc->value() - 1); });
    connect(finc, &QToolButton::clicked, this, [this] { wc->setValue(wc->value() + 1); });
    connect(alt, &QComboBox::currentIndexChanged, this, [this](int index) {
        // SelectItem sets this box to show the column's present alignment; the flags keep that
        // from counting as a choice by the user.
        if (m_filling || m_updatingControls || !m_selected || index < 0)
            return;
        if (TColumn *c = ItemColumn(Lb->row(m_selected)))
            c->Title().setAlignment(static_cast<TAlignment>(index));
    });
    connect(ald, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || m_updatingControls || !m_selected || index < 0)
            return;
        if (TColumn *c = ItemColumn(Lb->row(m_selected)))
            c->SetAlignment(static_cast<TAlignment>(index));
    });
    connect(chcolsl, &QCheckBox::toggled, this, [this](bool on) { SwitchOption(dgColLines, on); });
    connect(scrowsl, &QCheckBox::toggled, this, [this](bool on) { SwitchOption(dgRowLines, on); });
    connect(scautosize, &QCheckBox::toggled, this, [this](bool on) {
        SwitchOption(dgAutoSize, on);
        if (!m_filling && Grid) {
            Grid->ApplyScrollBarStyles();
            // The slider's maximum depends on dgAutoSize, so it is worked out again once the
            // option has changed.
            if (m_selected)
                SetupWidthBar(ItemColumn(Lb->row(m_selected)));
        }
    });
    connect(FlatSpeedButton3, &QPushButton::clicked, this, [this] {
        if (Grid)
            Grid->SetEqualColumnWidths();
    });
    connect(ftop, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(fbottom, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(FlatSpeedButton1, &QPushButton::clicked, this, [this] { SaveLayout(); });
    connect(FlatSpeedButton2, &QPushButton::clicked, this, [this] { LoadLayout(); });
    connect(B_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    // Key presses in the list reach the list before the dialog, so eventFilter watches for Escape
    // there.
    Lb->installEventFilter(this);

    // The designed limits, widened to what the contents need in the font at hand.
    const QSize need = root->sizeHint();
    setMinimumSize(std::max(264, need.width()), std::max(278, need.height()));
    setMaximumSize(std::max(272, need.width()), std::max(288, need.height()));
    resize(minimumSize());

    SetupForm(this, true);
    FixModalWndParent(this);
}

TFColSelectFrm::~TFColSelectFrm() = default;

bool TFColSelectFrm::Accepting()
{
    return g_accepting;
}

// Takes away more than the two layout buttons: fpx also holds the line and AutoSize boxes and the
// button for equal widths.
void TFColSelectFrm::HideLayoutButtons()
{
    FlatSpeedButton1->hide();
    FlatSpeedButton2->hide();
    fpx->hide();
}

// Translates a list row into its grid column through the stored index; null without a grid or for
// a row outside the list.
TColumn *TFColSelectFrm::ItemColumn(int row) const
{
    if (!Grid || row < 0 || row >= Lb->count())
        return nullptr;
    return Grid->Columns().Items(Lb->item(row)->data(IndexRole).toInt());
}

void TFColSelectFrm::showEvent(QShowEvent *event)
{
    TColSelectBase::showEvent(event);
    move(QCursor::pos() + QPoint(10, 30));
    core::PlaceBorderedForm(this);
    BringFormToFront(this);
    // Held during Fill, so that ticking items and setting the check boxes does not change the
    // grid.
    platform::FlagScope filling(m_filling);
    // Set anew on each showing, or an Escape in an earlier dialog would still block
    // ApplyVisibility.
    g_accepting = true;
    Fill();
}

void TFColSelectFrm::Fill()
{
    Lb->clear();
    Lb->setEnabled(false);
    if (Grid) {
        try {
            TDBGridColumns &columns = Grid->Columns();
            for (int i = 0; i < columns.Count(); ++i) {
                TColumn *column = columns.Items(i);
                // Skipped columns make rows and column indexes drift apart: if column 1 is left
                // out, list row 1 stands for column 2.
                if (column->Tag() == -1 || Grid->IsSlideColumn(*column, true))
                    continue;
                auto *item = new QListWidgetItem(
                    platform::Cp1252::toQString(withoutBold(column->Title().Caption())), Lb);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setData(IndexRole, i);
                item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
            }
        } catch (...) {
            // the list shows what could be read
            qCWarning(lcWidgets) << "Listing the columns of grid" << Grid->objectName()
                                 << "failed:" << platform::currentExceptionText();
        }
    }
    Lb->setEnabled(true);
    if (Lb->count() > 0) {
        Lb->setCurrentRow(0);
        // Called directly because the currentRowChanged handler ignores the line above while
        // m_filling is set.
        SelectItem(0);
    }
    if (Grid) {
        chcolsl->setChecked(Grid->Options() & dgColLines);
        scrowsl->setChecked(Grid->Options() & dgRowLines);
        scautosize->setChecked(Grid->Options() & dgAutoSize);
        chcolsl->setEnabled(!Grid->OnDrawSlideText);
    }
}

// Fits the slider to the selected column: its maximum is the width the column can take, its value
// the width it has now. Without a grid or a column the slider stays as it is.
void TFColSelectFrm::SetupWidthBar(TColumn *selected)
{
    if (!Grid || !selected)
        return;
    int sum = 0;
    int left = 0;
    int after = 0;
    bool seen = false;
    TDBGridColumns &columns = Grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumn *c = columns.Items(i);
        if (!c->Visible())
            continue;
        const int w = c->Width();
        sum += w;
        if (c == selected)
            seen = true;
        else if (!seen)
            left += w;
        else
            ++after;
    }
    // With automatic widths the columns to the left keep their width and each visible one to the
    // right can shrink to 20. For widths 100, 80, 60 and 60 with the second selected, that gives
    // 300 - 100 - 2 * 20 = 160. The lower bound of 20 keeps the maximum from falling below the
    // slider's minimum.
    const int maximum
        = (Grid->Options() & dgAutoSize) ? std::max(20, sum - left - after * 20) : 300;
    // Lowering the maximum can itself change the slider's value, so the flag must be up before
    // that or WidthChanged would resize the column.
    platform::FlagScope updating(m_updatingControls);
    wc->setMaximum(maximum);
    wc->setValue(selected->Width());
    wc->setTickInterval(std::max(1, maximum / 10));
    wc->setPageStep(std::max(1, maximum / 5));
}

// Points the side controls at the given row. A hidden column gets them disabled and leaves
// m_selected null, so the width, alignment and move handlers then do nothing.
void TFColSelectFrm::SelectItem(int row)
{
    if (row < 0 || row >= Lb->count())
        return;
    platform::FlagScope updating(m_updatingControls);
    QListWidgetItem *item = Lb->item(row);
    const bool checked = item->checkState() == Qt::Checked;
    for (QWidget *w : std::initializer_list<QWidget *>{wc, alt, ald, fdec, finc})
        w->setEnabled(checked);
    if (checked) {
        m_selected = item;
        TColumn *column = ItemColumn(row);
        SetupWidthBar(column);
        if (column) {
            lbpixel->setText(QString::number(column->Width())
                             + platform::Cp1252::toQString(" Punkte"));
            alt->setCurrentIndex(column->Title().Alignment());
            ald->setCurrentIndex(column->Alignment());
        }
    } else {
        lbpixel->setText(platform::Cp1252::toQString("Versteckt"));
        m_selected = nullptr;
    }
}

// Copies the ticks to the columns' visibility. False means that fewer than two items were ticked
// or that something threw; after Escape or without a grid no visibility is written and the result
// is still true.
bool TFColSelectFrm::ApplyVisibility()
{
    bool applied = true;
    try {
        if (g_accepting && Grid) {
            int checked = 0;
            for (int i = 0; i < Lb->count(); ++i)
                if (Lb->item(i)->checkState() == Qt::Checked)
                    ++checked;
            // Checked before any column is touched, so a refused choice leaves the visibility as
            // it was.
            if (checked >= 2) {
                Grid->Columns().BeginUpdate();
                for (int i = 0; i < Lb->count(); ++i)
                    if (TColumn *c = ItemColumn(i))
                        c->setVisible(Lb->item(i)->checkState() == Qt::Checked);
                Grid->Columns().EndUpdate();
            } else {
                applied = false;
            }
        }
        if (Grid)
            Grid->LayoutChanged();
    } catch (...) {
        qCWarning(lcWidgets) << "Applying the chosen columns to grid"
                             << (Grid ? Grid->objectName() : QString())
                             << "failed:" << platform::currentExceptionText();
        applied = false;
    }
    return applied;
}

// Applies a tick at once. If two items are ticked and one of them is cleared, the count of 1 is
// refused, the item gets its tick back and the second ApplyVisibility call writes the restored
// state.
void TFColSelectFrm::ItemChanged(QListWidgetItem *item)
{
    if (m_filling || m_updatingControls)
        return;
    if (!ApplyVisibility()) {
        // at least two listed columns stay visible
        {
            // Restoring the tick raises itemChanged again; the flag ends that nested call at the
            // top of this method.
            platform::FlagScope updating(m_updatingControls);
            item->setCheckState(Qt::Checked);
        }
        ApplyVisibility();
    }
    SelectItem(Lb->row(item));
}

void TFColSelectFrm::WidthChanged(int position)
{
    if (m_filling || m_updatingControls || !m_selected || !Grid)
        return;
    TColumn *column = ItemColumn(Lb->row(m_selected));
    if (!column)
        return;
    lbpixel->setText(QString::number(position) + platform::Cp1252::toQString(" Punkte"));
    column->SetWidth(position);
    Grid->LayoutChanged();
    // automatic widths may have given the column another width
    platform::FlagScope updating(m_updatingControls);
    // Reads the width back after the layout has run, so the slider shows what the column really
    // got. The flag keeps this from starting another resize.
    wc->setValue(column->Width());
}

void TFColSelectFrm::SwitchOption(unsigned option, bool on)
{
    // Fill sets the check boxes from the grid's options, and those toggles must not be written
    // back.
    if (m_filling || !Grid)
        return;
    TDBGridOptions options = Grid->Options();
    // Changes the one bit and keeps the grid's other options.
    options = on ? (options | option) : (options & ~option);
    Grid->setOptions(options);
}

// Moves the selected item one place up (-1) or down (1) in the list and its column to the
// neighbour's position in the grid. At either end of the list nothing happens.
void TFColSelectFrm::MoveSelected(int direction)
{
    if (!m_selected || !Grid)
        return;
    const int row = Lb->row(m_selected);
    const int other = row + direction;
    if (other < 0 || other >= Lb->count())
        return;
    try {
        QListWidgetItem *a = Lb->item(row);
        QListWidgetItem *b = Lb->item(other);
        // The distance can exceed one when unlisted columns lie between the two items, so the grid
        // gets the stored indexes rather than the list rows.
        const int from = a->data(IndexRole).toInt();
        const int to = b->data(IndexRole).toInt();
        Grid->Columns().Move(from, to);
        // both items take their columns' new positions, then swap places
        const int step = from < to ? -1 : 1;
        // Columns between the two positions shift by one towards the gap. With items at 0, 2 and
        // 3, moving the first one down gives from 0 and to 2: the item at 2 becomes 1, the moved
        // one becomes 2, and the item at 3 stays.
        for (int i = 0; i < Lb->count(); ++i) {
            const int index = Lb->item(i)->data(IndexRole).toInt();
            if (Lb->item(i) == a)
                continue;
            if ((from < to && index > from && index <= to)
                || (from > to && index >= to && index < from))
                Lb->item(i)->setData(IndexRole, index + step);
        }
        a->setData(IndexRole, to);
        Grid->LayoutChanged();
        // Taking the item out and putting it back changes the current row on the way; the flag
        // keeps those steps from reaching SelectItem.
        m_filling = true;
        // takeItem hands the item over without deleting it, so the same object, with its tick and
        // index, goes back in at the new place.
        QListWidgetItem *taken = Lb->takeItem(row);
        Lb->insertItem(other, taken);
        Lb->setCurrentRow(other);
        m_filling = false;
        // The selection follows the moved item, so pressing the button again carries it further.
        m_selected = taken;
    } catch (...) {
        // a refused move leaves the order as it was
        qCWarning(lcWidgets) << "Moving a column of grid" << Grid->objectName()
                             << "failed:" << platform::currentExceptionText();
        m_filling = false;
    }
}

void TFColSelectFrm::SaveLayout()
{
    // The ticks go to the grid first, so the file describes what the list shows. With fewer than
    // two ticked the dialog stays open and nothing is saved.
    if (!ApplyVisibility() || !Grid)
        return;
    std::string file;
    try {
        file = ColumnsFileName(*Grid, false);
        Grid->Columns().SaveToFile(file);
        platform::DataSetField *field = Grid->SelectedField();
        // The settings go to a file of their own, named after the column file; without a selected
        // field an empty name is stored.
        WriteColumnSettingsFile(ColumnsSettingsFileName(file),
                                Grid->Options() & dgColLines,
                                Grid->Options() & dgRowLines,
                                field ? field->fieldName() : std::string(),
                                Grid->Options() & dgAutoSize);
    } catch (...) {
        // a layout that cannot be written leaves the old files
        qCWarning(lcWidgets) << "Saving the column layout" << platform::Cp1252::toQString(file)
                             << "of grid" << Grid->objectName()
                             << "failed:" << platform::currentExceptionText();
    }
    // mrCancel because the ticks have been applied above; done would apply them again for mrOk.
    // The dialog also closes when saving failed.
    done(mrCancel);
}

void TFColSelectFrm::LoadLayout()
{
    if (Grid) {
        try {
            Grid->Columns().LoadUserLayout(true);
        } catch (...) {
            qCWarning(lcWidgets) << "Loading the column layout of grid" << Grid->objectName()
                                 << "failed:" << platform::currentExceptionText();
        }
    }
    // With mrOk, done would write the list's old ticks over the layout just loaded.
    done(mrCancel);
}

void TFColSelectFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Has to come before the dialog closes, so that Accepting() tells callers it was left with
        // Escape.
        g_accepting = false;
        done(mrCancel);
        return;
    }
    TColSelectBase::keyPressEvent(event);
}

bool TFColSelectFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Lb && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        g_accepting = false;
        done(mrCancel);
        // Ends the event here, so the list does not handle the key as well.
        return true;
    }
    return TColSelectBase::eventFilter(watched, event);
}

// Applies the ticks one last time for mrOk. The result is not looked at, so the dialog closes even
// with fewer than two items ticked.
void TFColSelectFrm::done(int result)
{
    if (result == mrOk)
        ApplyVisibility();
    TColSelectBase::done(result);
}

// Creates the dialog by its registered class name and runs it modally. The class has to be
// registered first, otherwise a message appears and no dialog opens.
void ShowColumnSelector(TI_CustomDBGrid &grid,
                        const std::string &layoutName,
                        bool hideLayoutButtons)
{
    auto registered = platform::ClassRegistry::find("TFColSelectFrm");
    if (!registered || !registered->descendsFrom(TColSelectBase::staticMetaObject)) {
        core::ShowInfoBox("Missing Class \"TFColSelectFrm\"");
        return;
    }
    // Owns the dialog, which has no parent set here, and frees it when the function returns after
    // exec.
    std::unique_ptr<QObject> object = registered->create();
    auto *form = qobject_cast<TColSelectBase *>(object.get());
    if (!form)
        return;
    // Must precede exec, since showing the dialog fills the list from Grid.
    form->Grid = &grid;
    if (hideLayoutButtons)
        form->HideLayoutButtons();
    form->LayoutName = layoutName;
    form->exec();
}

void RegisterColSelectFrm()
{
    platform::ClassRegistry::registerClass<TFColSelectFrm>("TFColSelectFrm");
}

} // namespace widgets
