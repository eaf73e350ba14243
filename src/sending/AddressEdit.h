#pragma once

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;

namespace office {

class TAddressEditPainter;

// The address edit of the send dialog: a line edit that lets its painter mark the addresses.
// A text change only marks the marks out of date; they are worked out once the typing pauses,
// so a key press costs the same in a field of one address as in one of thousands.
class TDCChoiceEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDCChoiceEdit(QWidget *parent = nullptr);

    // Not owned; nullptr gives the plain edit.
    void setPainter(TAddressEditPainter *painter);
    TAddressEditPainter *Painter() const { return m_painter; }

    // Makes the edit an address field: no length limit below what a job stores (a job keeps
    // every address), and line breaks, tabs and Unicode spaces that come in, by typing, pasting,
    // dropping or setting the text, become the blank that separates addresses; invisible
    // characters separate two addresses or go (ResolveInvisibleCharacters).
    void setAddressField();

    // Works out marks that are out of date now instead of after the pause.
    void SettleMarks();

    // The x of the caret in widget coordinates, the horizontal scroll included.
    int caretX() const;
    int textTop() const;

    // How long the typing pauses before the marks are worked out again.
    static constexpr int kSettleMs = 200;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void textEdited();
    void followView();

    TAddressEditPainter *m_painter = nullptr;
    QTimer m_settle;
};

// Turns each run of line breaks and tabs into one blank, the separator of an address field,
// so a pasted spreadsheet column or a dropped list gives one address after another and never
// a line of its own in the job; resolves invisible characters the same way.
class TAddressLineValidator final : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// One address span in view with its two pixel positions in the edit.
struct TAddressSpanPos
{
    int X1 = 0;    // the left edge of its first character
    int X2 = 0;    // the left edge of the character after it, plus 2
    int Index = 0; // its place among all spans of the field
};

// Marks the addresses of an address edit: red separator lines in the edit's background, red
// frames around the addresses after the edit has painted, a blue frame when there is none.
// The text is parsed and laid out once per change; only the spans in view get positions.
class TAddressEditPainter final
{
public:
    TAddressEditPainter(QWidget *panel, TDCChoiceEdit *edit);
    ~TAddressEditPainter();
    TAddressEditPainter(const TAddressEditPainter &) = delete;
    TAddressEditPainter &operator=(const TAddressEditPainter &) = delete;

    enum Mode { FocusChanged = 0, TextChanged = 1, Painted = 2 };
    // Mode 1 parses and lays out the edit's text and renews the background; mode 0 renews it
    // when the addresses moved in view; mode 2 draws the frames with `painter` (the edit's own
    // painter during its paint event).
    void Update(int mode, QPainter *painter = nullptr);
    // The text changed: the marks are out of date until the next Update(TextChanged), and
    // the red ones are hidden until then rather than shown beside their characters.
    void TextEdited();
    bool MarksPending() const { return m_pending; }

    // The position of character `index`; at or past the end, the last character's position
    // moved right by its width. Index 0 of an empty text gives (0, 0).
    QPoint CharPos(int index, const QString &text) const;

    // The spans that reach into view, left to right, and the number of all spans.
    std::vector<TAddressSpanPos> SpanPositions() const;
    int SpanCount() const { return static_cast<int>(m_spans.size()); }
    const std::string &PositionKey() const { return m_positionKey; }
    bool HasBrush() const { return m_hasBrush; }
    // Counts the background renewals that redrew the edit.
    int RedrawCount() const { return m_redraws; }

private:
    void parse();
    // The widget x of the laid-out text's left end, the scroll included.
    int origin(const QTextLayout &layout) const;
    // The widget x of position `index` of `text` laid out in `layout`, the end rule applied.
    int xOf(const QTextLayout &layout, const QString &text, int index, int left) const;
    void renewBackground(const std::vector<TAddressSpanPos> &spans, const std::string &key);
    void showPlainBackground();

    QPixmap Bitmap;
    QPointer<TDCChoiceEdit> Edit;
    QPointer<QWidget> Panel; // kept for the dialog; not used here
    std::string m_positionKey;
    QColor m_editColor;
    bool m_hasBrush = false;
    bool m_pending = false;
    int m_redraws = 0;
    // The text as last parsed, its spans and its one layout.
    QString m_text;
    std::vector<std::pair<int, int>> m_spans;
    std::unique_ptr<QTextLayout> m_layout;
};

} // namespace office
