#pragma once

#include "platform/richtext/RichDocument.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace platform {

class RichEditor;
class TColorCombo;
class TColorDialog;

// The properties of the editor's current item: a picture, a horizontal line or the table the
// caret is in. It loads the item, shows the page of its kind and, on OK, applies what the user
// changed as one undo step.
class TfrmRVItemProp final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVItemProp(QWidget *parent = nullptr);

    void SetColorDialog(TColorDialog *dialog);
    // "description|mask|..." filters of the pictures offered for the picture and the table
    // background.
    std::string GraphicFilter;
    std::string BackgroundGraphicFilter;

    // Loads the current item of the editor's caret; false when it is no picture, line or table.
    bool SetItem(RichEditor &editor);
    // Applies the changed values to the loaded item; false when nothing could be applied (the
    // editor is read-only or the item is gone).
    bool ApplyToEditor(RichEditor &editor);

    // Chosen through the picture buttons (or set directly); nullptr keeps what there is.
    void SetNewPicture(std::shared_ptr<const Graphic> graphic);
    void SetNewTableBackground(std::shared_ptr<const Graphic> graphic);
    void RemoveTableBackground();

    QTabWidget *pages;
    // picture
    QSpinBox *sePictureWidth;
    QSpinBox *sePictureHeight;
    QComboBox *cmbVAlign;
    QSpinBox *seSpacing;
    QPushButton *btnPicture;
    // line
    QSpinBox *seLineWidth;
    TColorCombo *cmbLineColor;
    // table
    QComboBox *cmbTableWidthKind; // automatic, percent, pixels
    QSpinBox *seTableWidth;
    TColorCombo *cmbTableColor;
    QSpinBox *seBorderWidth;
    TColorCombo *cmbBorderColor;
    QSpinBox *seCellBorderWidth;
    TColorCombo *cmbCellBorderColor;
    QSpinBox *seBorderSpacing;
    QSpinBox *seCellSpacing;
    QSpinBox *seCellPadding;
    QPushButton *btnBackPicture;
    QPushButton *btnNoBackPicture;

private:
    std::shared_ptr<const Graphic> choosePicture(const std::string &filter);
    void updateWidthEdit();

    int m_kind = 0; // the loaded item's kind; 0: none
    DocumentPart m_part;
    int m_item = -1;
    QTextTable *m_table = nullptr;
    RichItem m_loaded;
    TableProperties m_tableLoaded;
    std::shared_ptr<const Graphic> m_newPicture;
    std::shared_ptr<const Graphic> m_backLoaded;
    std::shared_ptr<const Graphic> m_back;
};

} // namespace platform
