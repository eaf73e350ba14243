/*
 * Lets a drop of HTML end up as pasted rich text while a wait notice stands on the host form.
 * Attach puts a callback on the editor that passes its drop events to Drop, and Drop tells the
 * editor through doDefault whether to handle the data itself. The notice goes up before the paste
 * and comes down after it, also when the paste throws.
 */
#include "editor/import/RVOleDrop.h"

#include "editor/import/RVHtmlImport.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/RichEditor.h"
#include "sending/Logging.h"

#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QWidget>

namespace office {

using platform::ClipFormat;

THTMLOleDrop::THTMLOleDrop(QWidget *hostForm)
    : QObject(hostForm)
    , m_hostForm(hostForm)
{}

THTMLOleDrop::~THTMLOleDrop()
{
    removeNotice();
}

void THTMLOleDrop::Attach(platform::RichEditor &editor)
{
    // The callback is stored in the editor and can outlive this object, so it holds both by
    // guarded pointer. Once either is gone it leaves doDefault untouched.
    QPointer<platform::RichEditor> target(&editor);
    QPointer<THTMLOleDrop> self(this);
    editor.OnDrop = [target, self](const QMimeData &data, bool fromThisDocument, bool &doDefault) {
        if (target && self)
            self->Drop(*target, data, fromThisDocument, doDefault);
    };
}

bool THTMLOleDrop::HasFormat(const QMimeData &data, ClipFormat format)
{
    return data.hasFormat(platform::ClipMimeType(format));
}

std::optional<QByteArray> THTMLOleDrop::GetFormatStream(const QMimeData &data, ClipFormat format)
{
    if (!HasFormat(data, format))
        return std::nullopt;
    const QByteArray block = data.data(platform::ClipMimeType(format));
    if (format == ClipFormat::Native) {
        const std::string bytes = platform::UnpackNativeBlock(block);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    return block;
}

void THTMLOleDrop::Drop(platform::RichEditor &editor,
                        const QMimeData &data,
                        bool fromThisDocument,
                        bool &doDefault)
{
    // The editor's own drag and drop is its own business.
    if (fromThisDocument)
        return;
    doDefault = !HasFormat(data, ClipFormat::Html);
    if (doDefault)
        return;
    const std::optional<QByteArray> stream = GetFormatStream(data, ClipFormat::Html);
    if (!stream) {
        doDefault = true;
        return;
    }
    showNotice();
    try {
        // Installed unless the editor has its own handler; removed again in every case.
        TPictureImportScope pictures(editor, nullptr);
        PasteHTML(editor, std::string_view(stream->constData(), std::size_t(stream->size())));
    } catch (...) {
        // doDefault is still false here, so a failed paste is not followed by the editor's own
        // handling of the same data.
        qCWarning(lcOffice) << "Dropped HTML not inserted:" << platform::currentExceptionText();
    }
    removeNotice();
}

void THTMLOleDrop::showNotice()
{
    if (m_waitPanel || !m_hostForm)
        return;
    auto *panel = new QLabel(QStringLiteral("Download der Daten.."), m_hostForm);
    panel->setObjectName(QStringLiteral("WaitPanel"));
    panel->setAlignment(Qt::AlignCenter);
    QFont font(QString::fromLatin1(platform::DefaultFontName));
    font.setPointSize(8);
    font.setBold(true);
    panel->setFont(font);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xE1, 0x79));
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    panel->setPalette(palette);
    panel->setFixedSize(185, 41);
    // Integer halves centre the label: a host of 670 x 520 puts it at 335 - 92 = 243 and 260 - 20
    // = 240.
    panel->move(m_hostForm->width() / 2 - panel->width() / 2,
                m_hostForm->height() / 2 - panel->height() / 2);
    panel->raise();
    panel->show();
    m_waitPanel = panel;
}

void THTMLOleDrop::removeNotice()
{
    // The label is a child of the host form. If the form has already deleted it, the guarded
    // pointer is null and the delete does nothing.
    delete m_waitPanel.data();
    m_waitPanel = nullptr;
}

} // namespace office
