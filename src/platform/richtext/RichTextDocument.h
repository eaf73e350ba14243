#pragma once

#include <QTextDocument>

namespace platform {

// The engine's document for this system's rich text: its lists take and give up paragraphs in
// time that does not grow with the list, so numbering, loading or undoing a long list stays
// linear in its paragraphs.
class RichTextDocument final : public QTextDocument
{
public:
    explicit RichTextDocument(QObject *parent = nullptr);

protected:
    QTextObject *createObject(const QTextFormat &format) override;
};

} // namespace platform
