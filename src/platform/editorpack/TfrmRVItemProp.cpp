/*
 * Edits the object at the caret, which is a picture, a separator line or the table around it, on
 * one of three tab pages of which a single one is shown. SetItem must come first: it decides the
 * kind, keeps a copy of the loaded properties as the baseline and fills the controls. The buttons
 * for pictures only put graphics aside in members; nothing reaches the document until
 * ApplyToEditor compares controls and members with the baseline and writes the differences. Its
 * edits are bracketed by undo group calls, and a failed step stops the ones after it.
 */
#include "platform/editorpack/TfrmRVItemProp.h"

#include "platform/Logging.h"
#include "platform/editorpack/FormParts.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TColorCombo.h"
#include "platform/editorpack/TOpenDialog.h"
#include "platform/files/BoundedRead.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichTable.h"
#include "platform/text/Cp1252.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextTable>
#include <QVBoxLayout>

#include <optional>

namespace platform {

namespace {

// Undo group kind of table changes.
constexpr int kTableUndoGroup = 13;

QSpinBox *spinEdit(QWidget *parent, const char *name, int maximum, int label)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(0, maximum);
    // Screen readers get the caption without its mnemonic mark and colon.
    edit->setAccessibleName(RvaQText(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return edit;
}

TColorCombo *colorCombo(QWidget *parent, const char *name, TColor autoColor, int label)
{
    auto *combo = new TColorCombo(autoColor, parent);
    combo->setObjectName(QLatin1String(name));
    combo->setAccessibleName(RvaQText(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return combo;
}

} // namespace

TfrmRVItemProp::TfrmRVItemProp(QWidget *parent)
    : QDialog(parent)
    , pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmRVItemProp"));
    setWindowTitle(RvaQText(rvam::ItemPropTitle));

    auto *picturePage = new QWidget(pages);
    sePictureWidth = spinEdit(picturePage, "sePictureWidth", 10000, rvam::ItemWidth);
    sePictureHeight = spinEdit(picturePage, "sePictureHeight", 10000, rvam::ItemHeight);
    // The special text replaces the number at the minimum, so a size of 0 reads as the picture's
    // own size.
    for (QSpinBox *size : {sePictureWidth, sePictureHeight}) {
        size->setSpecialValueText(RvaQText(rvam::OwnSize));
        size->setSuffix(QStringLiteral(" px"));
    }
    cmbVAlign = new QComboBox(picturePage);
    cmbVAlign->setObjectName(QStringLiteral("cmbVAlign"));
    cmbVAlign->setAccessibleName(
        RvaQText(rvam::ItemVAlign).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // in the order of the alignment's values
    for (int text : {rvam::VAlignBaseline,
                     rvam::VAlignMiddle,
                     rvam::VAlignTop,
                     rvam::VAlignBottom,
                     rvam::VAlignCentre})
        cmbVAlign->addItem(RvaQText(text));
    seSpacing = spinEdit(picturePage, "seSpacing", 1000, rvam::ItemSpacing);
    btnPicture = new QPushButton(RvaQText(rvam::ChangePicture), picturePage);
    btnPicture->setObjectName(QStringLiteral("btnPicture"));
    auto *pictureForm = new QFormLayout(picturePage);
    pictureForm->addRow(RvaQText(rvam::ItemWidth), sePictureWidth);
    pictureForm->addRow(RvaQText(rvam::ItemHeight), sePictureHeight);
    pictureForm->addRow(RvaQText(rvam::ItemVAlign), cmbVAlign);
    pictureForm->addRow(RvaQText(rvam::ItemSpacing), seSpacing);
    pictureForm->addRow(btnPicture);

    auto *linePage = new QWidget(pages);
    seLineWidth = spinEdit(linePage, "seLineWidth", 1000, rvam::ItemWidth);
    // Raises the minimum that spinEdit set to 0, so a line cannot be given no width.
    seLineWidth->setMinimum(1);
    cmbLineColor = colorCombo(linePage, "cmbLineColor", clWindowText, rvam::ItemColor);
    auto *lineForm = new QFormLayout(linePage);
    lineForm->addRow(RvaQText(rvam::ItemWidth), seLineWidth);
    lineForm->addRow(RvaQText(rvam::ItemColor), cmbLineColor);

    auto *tablePage = new QWidget(pages);
    cmbTableWidthKind = new QComboBox(tablePage);
    cmbTableWidthKind->setObjectName(QStringLiteral("cmbTableWidthKind"));
    cmbTableWidthKind->setAccessibleName(RvaQText(rvam::TableWidth));
    // Row 0 is automatic, 1 is per cent and 2 is pixels; SetItem, ApplyToEditor and
    // updateWidthEdit all rely on these positions.
    for (int text : {rvam::WidthAuto, rvam::WidthPercent, rvam::WidthPixels})
        cmbTableWidthKind->addItem(
            RvaQText(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    seTableWidth = spinEdit(tablePage, "seTableWidth", 10000, rvam::TableWidth);
    // Automatic width is expressed by the kind box alone, so this number never needs to be 0.
    seTableWidth->setMinimum(1);
    cmbTableColor = colorCombo(tablePage, "cmbTableColor", clNone, rvam::TableBackColor);
    seBorderWidth = spinEdit(tablePage, "seBorderWidth", 100, rvam::BorderWidth);
    cmbBorderColor = colorCombo(tablePage, "cmbBorderColor", clWindowText, rvam::BorderColor);
    seCellBorderWidth = spinEdit(tablePage, "seCellBorderWidth", 100, rvam::CellBorderWidth);
    cmbCellBorderColor
        = colorCombo(tablePage, "cmbCellBorderColor", clWindowText, rvam::CellBorderColor);
    seBorderSpacing = spinEdit(tablePage, "seBorderSpacing", 1000, rvam::BorderSpacing);
    seCellSpacing = spinEdit(tablePage, "seCellSpacing", 1000, rvam::CellSpacing);
    seCellPadding = spinEdit(tablePage, "seCellPadding", 1000, rvam::CellPadding);
    btnBackPicture = new QPushButton(RvaQText(rvam::TableBackPicture), tablePage);
    btnBackPicture->setObjectName(QStringLiteral("btnBackPicture"));
    btnNoBackPicture = new QPushButton(RvaQText(rvam::NoTableBackPicture), tablePage);
    btnNoBackPicture->setObjectName(QStringLiteral("btnNoBackPicture"));
    auto *tableForm = new QFormLayout(tablePage);
    tableForm->addRow(RvaQText(rvam::TableWidth), cmbTableWidthKind);
    tableForm->addRow(QString(), seTableWidth);
    tableForm->addRow(RvaQText(rvam::BorderWidth), seBorderWidth);
    tableForm->addRow(RvaQText(rvam::BorderColor), cmbBorderColor);
    tableForm->addRow(RvaQText(rvam::CellBorderWidth), seCellBorderWidth);
    tableForm->addRow(RvaQText(rvam::CellBorderColor), cmbCellBorderColor);
    tableForm->addRow(RvaQText(rvam::BorderSpacing), seBorderSpacing);
    tableForm->addRow(RvaQText(rvam::CellSpacing), seCellSpacing);
    tableForm->addRow(RvaQText(rvam::CellPadding), seCellPadding);
    tableForm->addRow(RvaQText(rvam::TableBackColor), cmbTableColor);
    tableForm->addRow(btnBackPicture, btnNoBackPicture);

    pages->addTab(picturePage, RvaQText(rvam::ItemPicture));
    pages->addTab(linePage, RvaQText(rvam::ItemLine));
    pages->addTab(tablePage, RvaQText(rvam::ItemTable));

    auto *buttons = okCancel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(
        cmbTableWidthKind, &QComboBox::currentIndexChanged, this, &TfrmRVItemProp::updateWidthEdit);
    connect(btnPicture, &QPushButton::clicked, this, [this] {
        // A null result means a cancelled or failed choice, and a picture chosen earlier then
        // stays in place.
        if (auto graphic = choosePicture(GraphicFilter))
            SetNewPicture(std::move(graphic));
    });
    connect(btnBackPicture, &QPushButton::clicked, this, [this] {
        // The null check matters here, because passing null on would remove the background instead
        // of keeping it.
        if (auto graphic = choosePicture(BackgroundGraphicFilter))
            SetNewTableBackground(std::move(graphic));
    });
    connect(btnNoBackPicture, &QPushButton::clicked, this, &TfrmRVItemProp::RemoveTableBackground);
}

void TfrmRVItemProp::SetColorDialog(TColorDialog *dialog)
{
    for (TColorCombo *combo : {cmbLineColor, cmbTableColor, cmbBorderColor, cmbCellBorderColor})
        combo->SetColorDialog(dialog);
}

// Returns false when the caret is neither on a picture or line nor inside a table cell; the kind
// is then 0 and ApplyToEditor refuses to run. Call it again before the dialog is used for another
// object.
bool TfrmRVItemProp::SetItem(RichEditor &editor)
{
    // Cleared before the lookup, so that neither a failed call nor a new object inherits the
    // previous object's kind, table or chosen picture.
    m_kind = 0;
    m_table = nullptr;
    m_newPicture.reset();
    const ItemPosition at = editor.caretPosition();
    const std::optional<RichItem> found = editor.richDocument().item(at.part, at.item);
    // Points into the local optional, so it is valid only within this call; what must outlast it
    // is copied to m_loaded.
    const RichItem *item = found ? &*found : nullptr;
    // a picture or line at the caret wins over the table around it
    if (item && (item->isPicture() || item->StyleNo == rvsBreak)) {
        m_kind = item->StyleNo == rvsBreak ? rvsBreak : rvsPicture;
        m_part = at.part;
        m_item = at.item;
        m_loaded = *item;
    } else if (at.part.isCell()) {
        // The whole table is the target here, so m_part and m_item are not set and the table
        // branches must not use them.
        m_kind = rvsTable;
        m_table = at.part.table;
    } else {
        return false;
    }

    if (m_kind == rvsPicture) {
        sePictureWidth->setValue(m_loaded.Picture.Width);
        sePictureHeight->setValue(m_loaded.Picture.Height);
        // Works because the rows were added in the order of the enum values; ApplyToEditor casts
        // the row back in the same way.
        cmbVAlign->setCurrentIndex(static_cast<int>(m_loaded.Picture.VAlign));
        seSpacing->setValue(m_loaded.Picture.Spacing);
    } else if (m_kind == rvsBreak) {
        seLineWidth->setValue(m_loaded.Line.Width);
        cmbLineColor->SetColor(m_loaded.Line.Color);
    } else {
        RichDocument &doc = editor.richDocument();
        m_tableLoaded = doc.tableProperties(m_table);
        m_backLoaded = doc.tableBackground(m_table);
        // m_back is the copy the buttons change, while m_backLoaded stays as the baseline that
        // shows whether it changed.
        m_back = m_backLoaded;
        const TableProperties &p = m_tableLoaded;
        // The sign of BestWidth carries the unit: -50 selects per cent and shows 50, 300 selects
        // pixels and shows 300, and 0 selects automatic with 100 as a proposal. The kind must be
        // set before the number, because its change signal sets the range: with the range still at
        // 100 from a per cent table, 300 would be cut to 100.
        cmbTableWidthKind->setCurrentIndex(p.BestWidth < 0 ? 1 : p.BestWidth > 0 ? 2 : 0);
        seTableWidth->setValue(p.BestWidth < 0   ? -p.BestWidth
                               : p.BestWidth > 0 ? p.BestWidth
                                                 : 100);
        cmbTableColor->SetColor(p.Color);
        seBorderWidth->setValue(p.BorderWidth);
        cmbBorderColor->SetColor(p.BorderColor);
        seCellBorderWidth->setValue(p.CellBorderWidth);
        cmbCellBorderColor->SetColor(p.CellBorderColor);
        // The form has one box for both directions and shows the horizontal value; ApplyToEditor
        // takes care of a vertical value that differs.
        seBorderSpacing->setValue(p.BorderHSpacing);
        seCellSpacing->setValue(p.CellHSpacing);
        seCellPadding->setValue(p.CellPadding);
        btnNoBackPicture->setEnabled(m_back != nullptr);
    }
    const int page = m_kind == rvsPicture ? 0 : m_kind == rvsBreak ? 1 : 2;
    // Hiding the other tabs leaves the user no way to a page whose controls were not filled for
    // this object.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, i == page);
    pages->setCurrentIndex(page);
    // Needed when the kind row did not change and so sent no signal, as with an automatic table on
    // the first use, whose width box would otherwise stay enabled.
    updateWidthEdit();
    return true;
}

// Writes only what differs from the state SetItem loaded. Returns false when nothing is loaded,
// when the editor is read-only or when a step fails. The baseline is not renewed here, so call
// SetItem again before applying a second time.
bool TfrmRVItemProp::ApplyToEditor(RichEditor &editor)
{
    if (m_kind == 0 || editor.isReadOnly())
        return false;
    bool ok = true;
    // The group mode is switched on here and off at the end, so the code between must not return
    // early; failures are carried in ok instead.
    editor.beginUndoGroup(kTableUndoGroup);
    editor.setUndoGroupMode(true);
    if (m_kind == rvsPicture) {
        const PictureInfo &was = m_loaded.Picture;
        if (m_newPicture) {
            // the replacement works at the caret: put it on the loaded picture
            editor.selectItem(m_part, m_item);
            // The loaded name, alignment and tag are passed along, so that a new image keeps what
            // belongs to the old one.
            ok = editor.replaceCurrentPicture(
                m_loaded.Name, m_newPicture, was.VAlign, m_loaded.Tag);
        }
        // The size, alignment and spacing steps each run only if the earlier ones succeeded and
        // the value differs from the loaded one.
        if (ok && (sePictureWidth->value() != was.Width || sePictureHeight->value() != was.Height))
            ok = editor.setPictureSize(
                m_part, m_item, sePictureWidth->value(), sePictureHeight->value());
        const auto valign = static_cast<PictureVAlign>(cmbVAlign->currentIndex());
        if (ok && valign != was.VAlign)
            ok = editor.setPictureVAlign(m_part, m_item, valign);
        if (ok && seSpacing->value() != was.Spacing)
            ok = editor.setPictureSpacing(m_part, m_item, seSpacing->value());
    } else if (m_kind == rvsBreak) {
        const LineInfo &was = m_loaded.Line;
        // An indeterminate colour box means no choice, so the loaded colour stays.
        const TColor color = cmbLineColor->isIndeterminate() ? was.Color : cmbLineColor->Color();
        if (seLineWidth->value() != was.Width || color != was.Color)
            ok = editor.setLineProperties(m_part, m_item, seLineWidth->value(), color);
    } else if (!m_table) {
        // Without a table there is nothing to write; the failure still passes through the end of
        // the group mode below.
        ok = false;
    } else {
        // Starting from the loaded set carries over the properties that have no control on the
        // page.
        TableProperties p = m_tableLoaded;
        const int kind = cmbTableWidthKind->currentIndex();
        // Builds the signed form that SetItem takes apart: 50 per cent becomes -50, 300 pixels
        // stays 300 and automatic becomes 0. A percentage is held to 100 at most.
        p.BestWidth = kind == 1   ? -std::min(seTableWidth->value(), 100)
                      : kind == 2 ? seTableWidth->value()
                                  : 0;
        auto colorOf = [](const TColorCombo *combo, TColor was) {
            return combo->isIndeterminate() ? was : combo->Color();
        };
        p.Color = colorOf(cmbTableColor, p.Color);
        p.BorderWidth = seBorderWidth->value();
        p.BorderColor = colorOf(cmbBorderColor, p.BorderColor);
        p.CellBorderWidth = seCellBorderWidth->value();
        p.CellBorderColor = colorOf(cmbCellBorderColor, p.CellBorderColor);
        // one value each for both directions, as the form shows them
        p.BorderHSpacing = p.BorderVSpacing = seBorderSpacing->value();
        // An untouched box must not level two different spacings: loaded as 2 across and 5 down it
        // shows 2, and leaving it keeps 2 and 5, while entering 4 makes both 4.
        if (seBorderSpacing->value() == m_tableLoaded.BorderHSpacing)
            p.BorderVSpacing = m_tableLoaded.BorderVSpacing;
        p.CellHSpacing = p.CellVSpacing = seCellSpacing->value();
        // The same rule for the cell spacing: the vertical value is kept as long as the shown
        // horizontal one is unchanged.
        if (seCellSpacing->value() == m_tableLoaded.CellHSpacing)
            p.CellVSpacing = m_tableLoaded.CellVSpacing;
        p.CellPadding = seCellPadding->value();
        // Skips the write when no property differs, for instance when only the background picture
        // was changed.
        if (!(p == m_tableLoaded)) {
            RichTable table(editor, m_table);
            ok = table.setTableProperties(p);
        }
        // Compares the pointers and not the image contents. A null m_back differs from a loaded
        // background and so removes it.
        if (ok && m_back != m_backLoaded)
            ok = editor.setTableBackground(m_table, m_back);
    }
    editor.setUndoGroupMode(false);
    // ok starts as true, so the change is also reported when no value differed.
    if (ok)
        editor.reportChange();
    return ok;
}

// Only keeps the graphic for ApplyToEditor; null there means the present picture stays.
void TfrmRVItemProp::SetNewPicture(std::shared_ptr<const Graphic> graphic)
{
    m_newPicture = std::move(graphic);
}

// Unlike the item's picture, null here stands for no background at all, and the remove button is
// enabled only while there is one to remove.
void TfrmRVItemProp::SetNewTableBackground(std::shared_ptr<const Graphic> graphic)
{
    m_back = std::move(graphic);
    btnNoBackPicture->setEnabled(m_back != nullptr);
}

void TfrmRVItemProp::RemoveTableBackground()
{
    SetNewTableBackground(nullptr);
}

// Gives null both on cancel, silently, and on a file that cannot be used, after a warning to the
// user. The filter is the only difference between the two buttons that call it.
std::shared_ptr<const Graphic> TfrmRVItemProp::choosePicture(const std::string &filter)
{
    TOpenDialog dialog;
    dialog.Filter = filter;
    dialog.Options |= ofFileMustExist;
    if (!dialog.Execute(this))
        return nullptr;
    const QString fileName = Cp1252::toQString(dialog.FileName);
    QByteArray bytes;
    QString error;
    std::shared_ptr<const Graphic> graphic;
    // The read is limited to kMaxInputFileBytes; any outcome other than Read leaves graphic null.
    if (ReadRegularFile(fileName, kMaxInputFileBytes, bytes, &error) == BoundedRead::Read)
        graphic = Graphic::fromBytes(GraphicKind::Bitmap, bytes);
    // Catches a failed read and bytes that did not decode to a valid image in one place.
    if (!graphic || !graphic->isValid()) {
        qCWarning(lcPlatform) << "picture not readable:" << fileName << error;
        QMessageBox::warning(this, windowTitle(), RvaQText(rvam::PictureUnreadable));
        return nullptr;
    }
    return graphic;
}

// Fits the width box to the kind: disabled for automatic, up to 100 with a per cent sign, or up to
// 10000 pixels.
void TfrmRVItemProp::updateWidthEdit()
{
    seTableWidth->setEnabled(cmbTableWidthKind->currentIndex() != 0);
    // Lowering the maximum makes the spin box cut its value: 300 pixels turns into 100 on the
    // switch to per cent, and switching back leaves 100.
    seTableWidth->setMaximum(cmbTableWidthKind->currentIndex() == 1 ? 100 : 10000);
    seTableWidth->setSuffix(cmbTableWidthKind->currentIndex() == 1 ? QStringLiteral(" %")
                                                                   : QStringLiteral(" px"));
}

} // namespace platform
