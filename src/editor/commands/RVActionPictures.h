#pragma once

#include "editor/commands/RVActionFiles.h"
#include "editor/commands/RVActions.h"
#include "platform/richtext/RichDocument.h"

#include <QObject>

#include <string>

namespace office {

// The undo group kind of the picture commands.
inline constexpr int kPictureUndoGroup = 13;

// The picture commands of the editor popup menu ("Bild drehen..", "Bildgröße ändern..",
// "Bild schreddern.."): each works on the picture at the caret of the control panel's default
// editor and ends silently when there is none.
class TPictureRotate final : public QObject
{
    Q_OBJECT
public:
    // Replaces the picture by the one the rotate dialog turned (one undo step).
    void Click(QObject *sender);
};

class TPictureSingleResize final : public QObject
{
    Q_OBJECT
public:
    // Replaces the picture by the one the resize dialog scaled (one undo step).
    void Click(QObject *sender);
};

class TPictureSchredder final : public QObject
{
    Q_OBJECT
public:
    // Replaces the picture by its top strip and inserts the other strips below it, each in a
    // paragraph of its own, unshrunk; the strip files are deleted on every path.
    void Click(QObject *sender);
};

// The one handler of each kind while the command layer runs (InitRVActions to DoneRVActions);
// nullptr outside.
TPictureRotate *PictureRotate();
TPictureSingleResize *PictureSingleResize();
TPictureSchredder *PictureSchredder();
// Called by the start and the end of the command layer.
void CreatePictureHandlers();
void FreePictureHandlers();

// The user-mode keys of the picture dialog of the insert command: its size and last folder.
inline constexpr const char *kInsertPictureSizeKey = "PartPictures.Template";
inline constexpr const char *kInsertPictureFolderKey = "Part.Pictures.Dir";

// The enabling rule of the insert commands: the framework's, and no block of selected table
// cells in the editor.
bool InsertCommandEnabled(TrvAction &action, QObject *target);

class TrvCustomInsertAction : public TrvAction
{
    Q_OBJECT
public:
    using TrvAction::TrvAction;
    void UpdateTarget(QObject *target) override;
};

// "&Grafik...": a picture chosen in the picture dialog, inserted at the caret.
class TrvActionInsertPicture final : public TrvActionCustomIO
{
    Q_OBJECT
public:
    explicit TrvActionInsertPicture(QObject *owner = nullptr);

    // Settings the picture dialog does not use (nor the inherited DialogTitle and InitialDir);
    // kept for the code that sets them.
    std::string Filter;
    std::string DefaultExt = "bmp";
    platform::PictureVAlign VAlign = platform::PictureVAlign::Baseline;
    // The item is named by the picture's full file name.
    bool StoreFileName = false;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// "&Horizontale Linie": a line of Width (as a byte) in Color.
class TrvActionInsertHLine final : public TrvCustomInsertAction
{
    Q_OBJECT
public:
    explicit TrvActionInsertHLine(QObject *owner = nullptr);

    platform::TColor Color = platform::clWindowText;
    int Width = 1;

    void ExecuteTarget(QObject *target) override;
};

enum class TRVInsertSymbolType { rvisBoth = 0, rvisUnicode = 1, rvisSingleByte = 2 };

// "&Symbol...": caption, hint and enabled state only; executing it does nothing here.
class TrvActionInsertSymbol final : public TrvCustomInsertAction
{
    Q_OBJECT
public:
    explicit TrvActionInsertSymbol(QObject *owner = nullptr);

    TRVInsertSymbolType SymbolType = TRVInsertSymbolType::rvisBoth;
    bool AlwaysInsertUnicode = false;
    bool DisplayUnicodeBlocks = true;
    std::string FontName = "Symbol";

    void ExecuteTarget(QObject *target) override;
};

} // namespace office
