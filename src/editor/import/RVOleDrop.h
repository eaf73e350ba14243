#pragma once

#include "platform/richtext/RichClipboard.h"

#include <QByteArray>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <optional>

class QMimeData;
class QWidget;

namespace platform {
class RichEditor;
}

namespace office {

// Takes HTML dropped on the editor (a selection dragged from a web browser) with its pictures:
// a notice "Download der Daten.." stands on the host form while the pictures are fetched and
// the HTML is pasted. Other drops are left to the editor.
class THTMLOleDrop final : public QObject
{
    Q_OBJECT

public:
    explicit THTMLOleDrop(QWidget *hostForm);
    ~THTMLOleDrop() override;

    // Hooks the handler to the editor's drop event.
    void Attach(platform::RichEditor &editor);

    // The drop event: `doDefault` stays set for everything but HTML read here.
    void Drop(platform::RichEditor &editor,
              const QMimeData &data,
              bool fromThisDocument,
              bool &doDefault);

    // The data offers the format.
    static bool HasFormat(const QMimeData &data, platform::ClipFormat format);
    // The data of the format; for the own format the bytes its length prefix names (bounded
    // by the block), for every other format the whole block. Nothing when it is not offered.
    static std::optional<QByteArray> GetFormatStream(const QMimeData &data,
                                                     platform::ClipFormat format);

    QWidget *HostForm() const { return m_hostForm; }
    // The notice while a drop is processed, else nullptr.
    QLabel *WaitPanel() const { return m_waitPanel; }

private:
    void showNotice();
    void removeNotice();

    QPointer<QWidget> m_hostForm;
    QPointer<QLabel> m_waitPanel;
};

} // namespace office
