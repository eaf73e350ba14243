#pragma once

#include "editor/commands/RVActionFiles.h"

#include <QString>

#include <string>

namespace office {

// The folder for the pictures of an HTML export of `fileName` ("<name>.files", numbered when
// a file of that name is in the way), relative to the file's folder; empty (the file's own
// folder) without `create` or when it cannot be made. `created` tells whether this call made
// it.
std::string ImagesFolder(const std::string &fileName, bool create, bool &created);

// Export: writes the document as a file of any format without changing which file it belongs
// to; HTML with a folder for its pictures, the host's formats (PDF) through the panel's custom
// file operation.
class TrvActionExport : public TrvActionCustomFileIO
{
    Q_OBJECT

public:
    explicit TrvActionExport(QObject *owner = nullptr);

    TrvFileFilterSet Filter = 0xFF;
    // The HTML title (empty: the file name without folder).
    std::string FileTitle;
    std::string ImagePrefix = "img";
    bool CreateDirectoryForHTMLImages = true;
    std::string CustomFilter;

    // Exporting writes a copy and leaves the document as it is.
    bool ChangesDocument() const override { return false; }
    void ExecuteTarget(QObject *target) override;
    // Writes the document in the format (TrvFileExportFilter); false, after message 225, when
    // it failed.
    bool ExportFile(platform::RichEditor &editor,
                    const std::string &fileName,
                    int customIndex,
                    int format);

private:
    bool writeFormat(platform::RichEditor &editor,
                     const std::string &fileName,
                     int customIndex,
                     int format);
};

// Insert file: inserts the contents of a file at the caret as one undoable step.
class TrvActionInsertFile : public TrvActionCustomFileIO
{
    Q_OBJECT

public:
    explicit TrvActionInsertFile(QObject *owner = nullptr);

    TrvFileFilterSet Filter = 0xFF;
    std::string CustomFilter;

    void ExecuteTarget(QObject *target) override;
    // Disabled while a block of table cells is selected.
    void UpdateTarget(QObject *target) override;
    // Inserts the file in the format (TrvFileImportFilter); false, after message 223, when it
    // could not be read; false at once, without a message, on a read-only editor.
    bool InsertFile(platform::RichEditor &editor,
                    const std::string &fileName,
                    int customIndex,
                    int format);

private:
    bool insertFormat(platform::RichEditor &editor,
                      const std::string &fileName,
                      int customIndex,
                      int format);
};

// Inserts an HTML file at the editor's caret through the panel's HTML importer, relative
// picture locations resolved against the file's folder; false when nothing could be read.
bool InsertHtmlFile(platform::RichEditor &editor, const std::string &fileName);

} // namespace office
