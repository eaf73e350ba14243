#pragma once

#include <QDialog>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QSplitter;

namespace widgets {
class TFlatButton;
class TSizeGrip;
} // namespace widgets

namespace office {

// Draws a list's file entries with the middle of a long path replaced by "..." (the file name
// stays readable), `inset` pixels in from each side, rows 1.2 text heights high; entries are
// never wider than the list, so it needs no horizontal scrolling.
class TPathItemDelegate final : public QStyledItemDelegate
{
public:
    TPathItemDelegate(QObject *parent, int inset);
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_inset;
};

// The attachment picker: the mail's files, files added from the file dialog, the clipboard or
// a drop, and the document's internal documents to check. Closes with 1 (Enter, "Weiter") or
// 2 (Esc).
class TFAttachmentsForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TFAttachmentsForm(QWidget *owner = nullptr);
    ~TFAttachmentsForm() override;

    // The file links of `text` that name existing files become the internal documents; the
    // panel shows only when there are any.
    void SetInternalLinks(const std::string &text);

    std::vector<std::string> Files() const;
    void SetFiles(const std::vector<std::string> &files);
    std::vector<std::string> CheckedInternalDocuments() const;

    // The two folder buttons (also Insert with or without a modifier).
    void PickFromFolder(int button);
    // Removes the selected files.
    void DeleteSelected();
    void PasteFiles();
    void Preview();
    void CheckAllInternal();

    // The keys under which the two buttons keep their folders, and their standard folders.
    static std::string FolderKey(int button);
    static std::string StandardFolder(int button);

    QLabel *LabelTop = nullptr;
    widgets::TFlatButton *fatt1 = nullptr;
    widgets::TFlatButton *fatt2 = nullptr;
    QListWidget *attachlist = nullptr;
    QSplitter *SplitterInt = nullptr;
    QFrame *PITATT = nullptr;
    widgets::TFlatButton *CheckAll = nullptr;
    QListWidget *IntAtt = nullptr;
    QFrame *PBottom = nullptr;
    widgets::TFlatButton *FDelete = nullptr;
    widgets::TFlatButton *fclip = nullptr;
    widgets::TFlatButton *attprev = nullptr;
    widgets::TFlatButton *FlatButton_change_faxnumber = nullptr;

    // How often each folder button was clicked in this picker.
    int ClickCount[2] = {0, 0};

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateListColours();
    void updateHint();

    widgets::TSizeGrip *m_grip = nullptr;
};

// The picker while it is open (set by whoever shows it), or nullptr.
TFAttachmentsForm *&OpenAttachmentsForm();

} // namespace office
