#pragma once

#include <QTextDocument>

#include <memory>

namespace platform {

// The engine's document for this system's rich text: its lists take and give up paragraphs in
// time that does not grow with the list, so numbering, loading or undoing a long list stays
// linear in its paragraphs.
class RichTextDocument final : public QTextDocument
{
public:
    explicit RichTextDocument(QObject *parent = nullptr);

    // The content and settings clone() copies, in a document of this kind: clone() makes the
    // engine's own kind, whose lists would take the copied paragraphs one walk each. Resources
    // added with addResource() are not copied (the editor's pictures are item properties).
    std::unique_ptr<RichTextDocument> copy() const;

    // Whether an edit block is open. The engine holds contentsChange back until the block
    // ends, so values kept up to date by that signal may be out of date meanwhile.
    bool inEditBlock() const;

protected:
    QTextObject *createObject(const QTextFormat &format) override;

private:
    void copyInPieces(RichTextDocument &out) const;
};

} // namespace platform
