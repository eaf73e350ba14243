#pragma once

#include "editor/commands/RVActions.h"
#include "platform/richtext/RichImport.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace platform {
class TOpenDialog;
class TSaveDialog;
} // namespace platform

namespace office {

// The formats a file command reads; a set of them has bit n for value n.
enum TrvFileImportFilter : int {
    ffiRVF = 0,
    ffiRTF = 1,
    ffiTextANSI = 2,
    ffiTextUnicode = 3,
    ffiTextAuto = 4,
    ffiCustom = 5,
    ffiHTML = 6,
    ffiOfficeConverters = 7,
};
// The formats a file command writes.
enum TrvFileExportFilter : int {
    ffeRVF = 0,
    ffeRTF = 1,
    ffeTextANSI = 2,
    ffeTextUnicode = 3,
    ffeCustom = 4,
    ffeHTMLCSS = 5,
    ffeHTML = 6,
    ffeOfficeConverters = 7,
};
using TrvFileFilterSet = unsigned;
constexpr TrvFileFilterSet FilterBit(int format)
{
    return 1u << format;
}

// The dialog filter ("description|mask|...") of the formats in `filter`, and one entry of
// `formats` per filter entry in entry order: the format number, -k for the k-th custom entry.
// `converterFilter` is the office converters' filter (nullptr: no converter object); its
// entries get no element of `formats`.
std::string BuildOpenFilter(TrvFileFilterSet filter,
                            std::vector<int> &formats,
                            const std::string &rvfText,
                            const std::string *converterFilter,
                            const std::string &customFilter);
std::string BuildSaveFilter(TrvFileFilterSet filter,
                            std::vector<int> &formats,
                            const std::string &rvfText,
                            const std::string *converterFilter,
                            const std::string &customFilter);
// A 0-based dialog filter index back to a format: past the list the converter range (the
// converter's own index), a negative element a custom index, else the format itself.
void OpenIndexToFormat(const std::vector<int> &formats, int index, int &format, int &customIndex);
void SaveIndexToFormat(const std::vector<int> &formats, int index, int &format, int &customIndex);
// The caption without "&" and without a final "..." (when more than two characters remain).
std::string DialogTitleFromCaption(const std::string &caption);

// The file commands' message box: the text and caption (Windows-1252), icon and buttons; the
// button the user chose.
QMessageBox::StandardButton RvaMessageBox(const std::string &text,
                                          const std::string &caption,
                                          QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons);
// Message `number` in the file commands' error box.
void ShowFileError(int number);
// The failed-open box: the load error's first line, then the file's name and the reason it
// was not opened (German, Windows-1252); without a reason the whole load error text with its
// possible causes.
void ShowLoadError(const std::string &fileName, const std::string &reason);

// The file dialog of a file command, for saving when it is a TSaveDialog: the filter of the
// formats in `filter` (`formats` as BuildSaveFilter or BuildOpenFilter gives it), the default
// extension, the options and the title (`title`, else the caption of message `captionNumber`).
void PrepareFileDialog(platform::TOpenDialog &dialog,
                       TrvFileFilterSet filter,
                       const std::string &customFilter,
                       const std::string &title,
                       int captionNumber,
                       std::vector<int> &formats);

// Shows a dialog PrepareFileDialog set up; true on OK, with the format and custom filter index
// of the chosen entry.
bool ExecuteFileDialog(platform::TOpenDialog &dialog,
                       const std::vector<int> &formats,
                       int &format,
                       int &customIndex);

// The busy cursor for the lifetime of the object.
class TBusyCursorScope
{
public:
    TBusyCursorScope();
    ~TBusyCursorScope();
    TBusyCursorScope(const TBusyCursorScope &) = delete;
    TBusyCursorScope &operator=(const TBusyCursorScope &) = delete;
};

// How the file commands read RTF and HTML into an editor: the editor's read mode, its
// read-hyperlink event for every link and the picture import every named picture goes
// through. `docFormat` is the format the hyperlink event reports.
platform::ImportOptions FileImportOptions(platform::RichEditor &editor, int docFormat);

// The file an editor's document belongs to, as the save command remembers it.
struct TrvaDocumentInfo
{
    QPointer<platform::RichEditor> Editor;
    std::string FileName;
    int FileFormat = ffeRVF;
    int CustomFilterIndex = 0;
    // True once the document was loaded from or saved to a file of its own.
    bool Defined = false;
};

class TrvActionSave;
class TrvActionSaveAs;

// New: replaces the document with an empty one once the old one may go.
class TrvActionNew : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionNew(QObject *owner = nullptr);

    QPointer<TrvActionSave> ActionSave;
    std::function<void(QObject *sender)> OnNew;

    void ExecuteTarget(QObject *target) override;

protected:
    // ActionSave, else the first save command of the owner; raises without one.
    TrvActionSave &saveAction();
    // The target's editor once its document may go (saved or given up), else nullptr; a
    // read-only editor's never goes.
    platform::RichEditor *editorToReplace(QObject *target);
    // Colour, margins and background from the panel's defaults, then OnNew.
    void resetDocument(platform::RichEditor &editor);
    // After content was replaced: formatting, the panel's margins event, unused styles.
    void afterReplace(platform::RichEditor &editor);
};

// Open: asks for a file and loads it into the editor in the chosen format.
class TrvActionOpen : public TrvActionNew
{
    Q_OBJECT

public:
    explicit TrvActionOpen(QObject *owner = nullptr);

    std::string DialogTitle;
    TrvFileFilterSet Filter = 0x3F;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string CustomFilter;
    std::function<void(QObject *sender,
                       platform::RichEditor *editor,
                       const std::string &fileName,
                       int fileFormat,
                       int customFilterIndex)>
        OnOpenFile;

    void ExecuteTarget(QObject *target) override;
    // Loads the file (a TrvFileImportFilter format) and records it with the save command;
    // a read-only editor keeps its document.
    void LoadFile(platform::RichEditor &editor,
                  const std::string &fileName,
                  int customFilterIndex,
                  int fileFormat);
};

// Save: writes the document to the file it belongs to; remembers that file per editor.
class TrvActionSave : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionSave(QObject *owner = nullptr);

    QPointer<TrvActionSaveAs> ActionSaveAs;
    std::function<void(QObject *sender,
                       platform::RichEditor *editor,
                       const std::string &fileName,
                       int fileFormat,
                       bool isNew)>
        OnDocumentFileChange;
    TrvFileFilterSet LostFormatWarning = 0x1E;

    int DocumentCount() const { return static_cast<int>(m_documents.size()); }
    const TrvaDocumentInfo &Documents(int index) const;

    // Saving leaves the document as it is.
    bool ChangesDocument() const override { return false; }

    int FindDocument(platform::RichEditor *editor) const;
    int SetDocumentInfo(platform::RichEditor *editor,
                        const std::string &fileName,
                        int fileFormat,
                        int customFilterIndex,
                        bool defined,
                        bool saveNow,
                        bool noWarning);
    bool SaveDocument(int index, bool noWarning);
    bool CanCloseDocument(platform::RichEditor *editor);

    void ExecuteTarget(QObject *target) override;

    // The lost-format question for a file name; true when the user goes on.
    static bool ConfirmFormat(const std::string &fileName);

private:
    TrvActionSaveAs &saveAsAction();
    void ensureRecord(platform::RichEditor *editor);
    bool writeDocument(TrvaDocumentInfo &info);

    std::vector<TrvaDocumentInfo> m_documents;
};

// Base of the file commands that remember their own dialog state.
class TrvActionCustomIO : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionCustomIO(QObject *owner = nullptr);

    std::string DialogTitle;
    int FilterIndex = 1;
    // The file name of the last successful run (export and insert file).
    std::string FileName;
    bool AutoUpdateFileName = true;
    std::string InitialDir;
};

// Base of save as, export and insert file.
class TrvActionCustomFileIO : public TrvActionCustomIO
{
    Q_OBJECT

public:
    using TrvActionCustomIO::TrvActionCustomIO;

protected:
    // Shows the dialog (set up by PrepareFileDialog); once the user chose a file, remembers the
    // filter index and runs `use` with the file, its custom filter index and format. The file
    // name is remembered when `use` succeeded and AutoUpdateFileName holds.
    void runFileDialog(
        platform::TOpenDialog &dialog,
        const std::vector<int> &formats,
        const std::function<bool(const std::string &fileName, int customIndex, int format)> &use);
};

// Save as: asks for a name and format and saves the document as that file.
class TrvActionSaveAs : public TrvActionCustomFileIO
{
    Q_OBJECT

public:
    explicit TrvActionSaveAs(QObject *owner = nullptr);

    std::string CustomFilter;
    QPointer<TrvActionSave> ActionSave;
    TrvFileFilterSet Filter = 0x1F;

    bool ChangesDocument() const override { return false; }
    void ExecuteTarget(QObject *target) override;
};

// The file name without its folder.
std::string FileNameOnly(const std::string &fileName);
// The file name without its extension (the folder stays).
std::string FileNameWithoutExt(const std::string &fileName);

// The bytes of a file a command reads, within the bound for input files; false (`error` says
// why) when it is no regular file, too large or unreadable.
bool ReadDocumentBytes(const std::string &fileName, std::string &bytes, QString &error);
// Writes the bytes of a document to `fileName` through a temporary file beside it that is
// renamed over the target only when the whole write worked.
bool WriteDocumentFile(const std::string &fileName, std::string_view bytes);
// Writes the document in a format that both save and export write (native, RTF, text) or,
// for ffeCustom, through the panel's custom file operation `operation` with the custom filter
// index; false for any other format and when the write failed.
bool WriteDocumentAs(QObject *sender,
                     platform::RichEditor &editor,
                     const std::string &fileName,
                     int format,
                     int customIndex,
                     int operation);
// Lets `produce` write a file under a temporary name beside `fileName` (same extension) and
// renames it over the target when it reported success; the temporary file never stays.
// The file gets the permission bits of the file it replaces, or those of a new file.
bool ProduceDocumentFile(const std::string &fileName,
                         const std::function<bool(const std::string &tempName)> &produce);
// Runs `use` with the name under which a file a producer just wrote as `producedName` is
// found: for a temporary name of ProduceDocumentFile once that renamed it into place (never
// when that fails), for any other name at once. A producer that shows its result calls it.
void WhenDocumentFileInPlace(const std::string &producedName,
                             std::function<void(const std::string &finalName)> use);

} // namespace office
