#pragma once

#include "platform/paint/CanvasColors.h"

#include <QDialog>

#include <string>

class QListWidget;
class QPushButton;

namespace platform {

class TColorCombo;
class TColorDialog;
class TRvSpinEdit;

// A rectangle of four side values, and the flags of which sides hold one value.
struct TRVRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRVRect &) const = default;
};

struct TRVBooleanRect
{
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    bool operator==(const TRVBooleanRect &) const = default;
};

// The padding of a paragraph background, side by side; a side whose flag is clear shows empty
// and, left so, is reported as not set.
class TfrmRVPadding final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVPadding(QWidget *parent = nullptr);

    void SetPadding(const TRVRect &padding, const TRVBooleanRect &sides);
    TRVRect Padding() const;
    TRVBooleanRect Sides() const;

    TRvSpinEdit *seLeft;
    TRvSpinEdit *seTop;
    TRvSpinEdit *seRight;
    TRvSpinEdit *seBottom;
};

// The fill colour dialog: where the colour goes (entries with tags), the colour, and for a
// paragraph the padding of its background.
class TfrmRVFillColor final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVFillColor(QWidget *parent = nullptr);

    void SetColorDialog(TColorDialog *dialog);
    // Adds a target entry; caption is Windows-1252.
    void AddTarget(int tag, const std::string &caption);
    int TargetCount() const;
    // Preselects the entry with the tag.
    void SelectTarget(int tag);
    // The tag of the selected entry, -1 without one.
    int ChosenTag() const;
    // The starting colour; without one the colour box is empty.
    void SetColor(TColor color);
    bool ColorChosen() const;
    TColor ChosenColor() const;
    void SetPadding(const TRVRect &padding, const TRVBooleanRect &sides);
    TRVRect Padding() const { return m_padding; }
    TRVBooleanRect PaddingSides() const { return m_sides; }
    // Opens the padding sub-dialog; its OK takes the sides it sets.
    void EditPadding();

    QListWidget *lstApplyTo;
    TColorCombo *cmbColor;
    QPushButton *btnPadding;

private:
    TRVRect m_padding;
    TRVBooleanRect m_sides;
};

} // namespace platform
