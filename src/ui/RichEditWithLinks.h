#pragma once

#include "platform/richtext/TextLinks.h"

#include <QTextEdit>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;

namespace platform {
class Stream;
}

namespace widgets {

// The suite's rich edit. Embedded objects of other programs do not exist here; what remains
// of them is whether pictures may come in by the clipboard or a drop (`AllowObjects`) and
// whether the control takes drops at all (`OLEDragDrop`).
class TOLECustomRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit TOLECustomRichEdit(QWidget *parent = nullptr);

    bool AllowObjects() const { return m_allowObjects; }
    void setAllowObjects(bool value) { m_allowObjects = value; }
    bool OLEDragDrop() const { return m_oleDragDrop; }
    void setOLEDragDrop(bool value);

    // Empties the text and its modified flag.
    void Clear();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_allowObjects = false;
    bool m_oleDragDrop = true;
};

// A rich edit that shows web and file addresses as links and reports a click on one, paints a
// grey cue text while it is blank, reports the block keys, and takes Tab only with Ctrl.
class TRichEditWithLinks : public TOLECustomRichEdit
{
    Q_OBJECT

public:
    // Sender, first character, the character after the link, the link's text (Windows-1252).
    using TLinkClicked
        = std::function<void(TRichEditWithLinks *, int cpMin, int cpMax, const std::string &)>;
    // Sender and the key that moved the caret (PgUp, PgDn or End).
    using TOnBlockKeyDown = std::function<void(TRichEditWithLinks *, QKeyEvent &)>;

    explicit TRichEditWithLinks(QWidget *parent = nullptr);

    TLinkClicked OnHyperlinkClicked;
    TOnBlockKeyDown OnBlockKeyDown;

    QString CueText() const { return m_cueText; }
    void setCueText(const QString &text);

    // The links of the text as document positions.
    const std::vector<platform::TextLink> &Links() const { return m_links; }
    // The link at a document position (-1 when none).
    int LinkIndexAt(int position) const;
    // The colour the cue text is painted in.
    QColor CueColor() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void textChangedHere();
    void findLinks();
    int linkUnder(QPoint viewportPos) const;

    QString m_cueText;
    bool m_hasText = false;
    std::vector<platform::TextLink> m_links;
};

// Replaces the selection of an edit by the RTF in a stream, read from its start whatever its
// position. False when the stream holds no RTF (nothing changes then).
bool StreamRtfIntoSelection(QTextEdit &edit, platform::Stream &stream);

} // namespace widgets
