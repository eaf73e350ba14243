#pragma once

#include "platform/richtext/RichEditor.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace platform {

// The hints the ruler shows for its marks; the command layer sets them in the user's language.
struct RulerTexts
{
    QString Ruler = QStringLiteral("Lineal");
    QString LeftMargin;
    QString RightMargin;
    QString TopMargin;
    QString BottomMargin;
    QString FirstIndent;
    QString LeftIndent;
    QString RightIndent;
};

// A ruler beside an editor, in centimetres: the horizontal one shows the page margins and the
// caret paragraph's first, left and right indents and tab stops, the vertical one the top and
// bottom margins. Dragging a margin changes the editor's margins, dragging an indent runs a
// paragraph conversion on the selected paragraphs; either is one undo step.
class RichRuler final : public QWidget
{
    Q_OBJECT

public:
    // The marks a user can drag.
    enum class Mark {
        None,
        LeftMargin,
        RightMargin,
        TopMargin,
        BottomMargin,
        FirstIndent,
        LeftIndent,
        RightIndent
    };

    // What the long-text editor uses: margins of 2.54 cm and a tab stop every 1.27 cm.
    static constexpr double kDefaultMarginCm = 2.54;
    static constexpr double kDefaultTabCm = 1.27;
    static int cmToPixels(double cm, int dpi);

    explicit RichRuler(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~RichRuler() override;

    // Shows the editor's state from now on; nullptr detaches.
    void attach(RichEditor *editor);
    RichEditor *editor() const { return m_editor; }
    // Reads the editor's margins and the caret paragraph again.
    void updateFromEditor();

    void setTexts(const RulerTexts &texts);
    const RulerTexts &texts() const { return m_texts; }

    // What it shows, in pixels.
    RVRect margins() const { return m_margins; }
    int firstIndent() const { return m_firstIndent; }
    int leftIndent() const { return m_leftIndent; }
    int rightIndent() const { return m_rightIndent; }
    const std::vector<int> &tabs() const { return m_tabs; }
    // Where a mark stands along the ruler (pixels from its start), -1 for a mark it lacks.
    int markPosition(Mark mark) const;
    // The same on the editor's page (pixels from the page's edge).
    int pagePosition(Mark mark) const;

    QSize sizeHint() const override;
    // As thick as sizeHint: a layout never squeezes the marks and numbers.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The mark at a page position.
    Mark markAt(int position) const;
    // Where the editor's page begins along the ruler.
    int offset() const;
    int length() const;
    void apply(Mark mark, int position);
    QString hintOf(Mark mark) const;

    Qt::Orientation m_orientation;
    QPointer<RichEditor> m_editor;
    std::vector<QMetaObject::Connection> m_connections;
    RulerTexts m_texts;
    RVRect m_margins;
    int m_firstIndent = 0;
    int m_leftIndent = 0;
    int m_rightIndent = 0;
    std::vector<int> m_tabs;
    Mark m_dragged = Mark::None;
    int m_dragPosition = 0;
};

} // namespace platform
