#pragma once

#include <QDialog>

#include <string>
#include <string_view>

class QLabel;

namespace widgets {
class TFlatButton;
class TI_FloatEdit;
class TsCheckBox;
} // namespace widgets

namespace office {

// The picture and table defaults of a letter or long-text editor: user-mode keys whose names
// begin with a prefix naming the editor kind, so that each kind keeps its own values. Every
// read writes the value back, so the key exists afterwards.

struct TPictureLimits
{
    int X = 0;
    int Y = 0;
};

// Both limits held between 0 and 1000.
TPictureLimits ReadPictureLimits(std::string_view prefix, int defaultX, int defaultY);
// Clamps and writes both limits; the default column width becomes round(1.1 x the height
// limit), since pictures in table cells follow the height.
void WritePictureLimits(TPictureLimits limits, std::string_view prefix);
// Held between 50 and 500 on reading; written as given.
int ReadDefaultColWidth(std::string_view prefix);
void WriteDefaultColWidth(int value, std::string_view prefix);
bool ReadTablesBorderless(std::string_view prefix);
void WriteTablesBorderless(bool value, std::string_view prefix);
bool ReadPictureSharpen(std::string_view prefix);
void WritePictureSharpen(bool value, std::string_view prefix);

// The key names after the prefix.
inline constexpr const char *kSetupKeyPicturesX = "TSetupDlg.LetterEditor.Pictures.Dim.X";
inline constexpr const char *kSetupKeyPicturesY = "TSetupDlg.LetterEditor.Pictures.Dim.Y";
inline constexpr const char *kSetupKeySharpen = "TSetupDlg.LetterEditor.Pictures.Sharpen";
inline constexpr const char *kSetupKeyColWidth = "TSetupDlg.LetterEditor.Tables.DefaultColWidth";
inline constexpr const char *kSetupKeyBorderless = "TSetupDlg.LetterEditor.Tables.Borderless";

// "Vorgaben": the user edits the picture and table defaults of one editor kind. Nothing is
// written on cancelling; showing it reads (and so creates) every key.
class TSetupDlg final : public QDialog
{
    Q_OBJECT

public:
    explicit TSetupDlg(QWidget *parent = nullptr);

    // Set by the caller before showing.
    std::string KeyPrefix;
    int DefaultX = 0;
    int DefaultY = 0;

    QLabel *LabelPictures;
    QLabel *LabelX;
    QLabel *LabelY;
    widgets::TI_FloatEdit *DCFloatEditX;
    widgets::TI_FloatEdit *DCFloatEditY;
    widgets::TsCheckBox *sCheckBoxSharpen;
    QLabel *LabelTables;
    widgets::TsCheckBox *sCheckBoxTablesBorderLess;
    QLabel *LabelCtrl;
    QLabel *LabelHint;
    widgets::TFlatButton *FCancel;
    widgets::TFlatButton *fok;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fokClick();
};

} // namespace office
