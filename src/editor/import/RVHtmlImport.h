#pragma once

#include "editor/pictures/RVPictureDownload.h"
#include "platform/richtext/RichEditor.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace office {

// The download receiver of the picture import: every status text goes to the control panel's
// OnDownload with the importing command.
class TOnHTTPDownloadA final : public TOnHTTPDownload
{
public:
    explicit TOnHTTPDownloadA(QObject *command)
        : m_command(command)
    {}
    void Download(const std::string &text) override;

private:
    QPointer<QObject> m_command;
};

// The picture cache of one command: each web picture is fetched once between these two calls.
// `command` is what OnDownload reports (nullptr: none, as for a drop).
void BeginPictureImport(QObject *command);
void EndPictureImport();
// Whether a cache exists (between the two calls).
bool PictureImportActive();

// The address a web picture is fetched from: the address embedded after "?" of a forwarding
// address (from its "http://" or "https://" on), else the location as it stands.
QString PictureFetchAddress(const QString &location);

// Fills the graphic of a picture an import names: a web address is downloaded (once per cache),
// a local path read when it names a regular file of at most 64 MiB; what cannot be had becomes
// the invalid-picture sign of `invalidSign`, framed to width x height when both are given, and
// `invalid` is set. Every picture passes the registered picture resizer.
void ImportPicture(const QImage &invalidSign,
                   const QString &location,
                   int width,
                   int height,
                   std::shared_ptr<const platform::Graphic> &graphic,
                   bool &invalid);

// The handler that ImportPicture gives an editor (its style sheet's invalid-picture sign).
platform::RichEditor::ImportPictureHandler PictureImportFor(platform::RichEditor &editor);

// How a command installs the picture import for the time it loads or inserts: an editor
// without its own picture-import handler gets ImportPicture and a picture cache for `command`;
// both go with the scope, also on failure. An editor with its own handler keeps it.
class TPictureImportScope final
{
public:
    TPictureImportScope(platform::RichEditor &editor, QObject *command);
    ~TPictureImportScope();
    TPictureImportScope(const TPictureImportScope &) = delete;
    TPictureImportScope &operator=(const TPictureImportScope &) = delete;

    bool installed() const { return m_installed; }

private:
    QPointer<platform::RichEditor> m_editor;
    bool m_installed = false;
};

// Inserts HTML in the clipboard's HTML form at the editor's caret as one undoable step, through
// the control panel's HTML importer; without `htmlText` the clipboard's HTML is read. Nothing
// happens without an importer, and a failure inserts nothing and reports nothing.
void PasteHTML(platform::RichEditor &editor,
               const std::optional<std::string_view> &htmlText = std::nullopt);

} // namespace office
