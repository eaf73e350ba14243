#pragma once

#include "platform/richtext/StyleSheet.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace platform {

class RichEditor;

// The bullets and numbering gallery: a page of bullet lists and one of numbered lists, each
// with "none" first. It starts on the list of the caret's paragraph and gives the chosen list
// description, the number of an equal list style of the editor, and a start value.
class TfrmRVListGallery final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVListGallery(QWidget *parent = nullptr);

    // The preset descriptions of each page, in the order shown after "none".
    static const std::vector<ListStyle> &BulletLists();
    static const std::vector<ListStyle> &NumberedLists();

    // Takes the editor's list styles and selects the caret paragraph's list where a page has it.
    void Init(RichEditor &editor);
    // The chosen description; none when the user chose "none".
    std::optional<ListStyle> ChosenList() const;
    // The number of the editor's list style equal to the choice, -1 when there is none.
    int ListNo() const;
    // The start value on the numbering page, and whether the user set it.
    int StartFrom() const;
    bool UseStartFrom() const;

    QTabWidget *pcGallery;
    QListWidget *lstBullets;
    QListWidget *lstNumbering;
    QCheckBox *cbStart;
    QSpinBox *seStart;

private:
    const ListStyle *selectedPreset() const;
    void updateStart();

    std::vector<ListStyle> m_editorLists;
    int m_caretList = -1;
};

} // namespace platform
