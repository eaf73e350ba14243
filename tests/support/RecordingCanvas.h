/*
 * Keeps a log of drawing calls while the base canvas still does the work. The overrides append
 * their entry first and then forward the call, so an entry holds the state before the base class
 * acts. The lists grow in call order and nothing here clears them, so a canvas used for two runs
 * holds both.
 */
#pragma once

#include "platform/paint/Canvas.h"

#include <QImage>
#include <QPoint>

#include <string>
#include <vector>

namespace testsupport {

// Test double of the canvas: records every text piece, fill, line and picture drawn, with the
// font in effect, and measures like the real canvas (a painter is optional).
class RecordingCanvas final : public platform::Canvas
{
public:
    struct Text
    {
        std::string text;
        platform::Rect rect;
        unsigned format = 0;
        std::string fontName;
        int fontSize = 0;
        unsigned style = 0;
        platform::TColor color = 0;
        bool bold() const { return style & platform::fsBold; }
    };
    struct Fill
    {
        platform::Rect rect;
        platform::TColor color = 0;
    };
    struct Line
    {
        QPoint from;
        QPoint to;
        platform::TColor color = 0;
    };
    struct Picture
    {
        QPoint at;
        QSize size;
    };

    RecordingCanvas() = default;
    explicit RecordingCanvas(QPainter *painter)
        : platform::Canvas(painter)
    {}

    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<Line> lines;
    std::vector<Picture> pictures;
    // The lines as laid out and painted (after word breaks and ellipses), and where.
    std::vector<QString> painted;
    std::vector<QPoint> paintedAt;

    // All drawn text pieces joined, for quick checks.
    std::string joinedText() const
    {
        std::string all;
        // No separator goes between pieces: "Net" and "10" give "Net10".
        for (const Text &t : texts)
            all += t.text;
        return all;
    }

    int DrawText(std::string_view text, platform::Rect &rect, unsigned format) override
    {
        // A DT_CALCRECT call only measures, so it leaves no entry. The rectangle is copied before
        // the base call, which may change it.
        if (!(format & platform::DT_CALCRECT))
            texts.push_back(record(text, rect, format));
        return platform::Canvas::DrawText(text, rect, format);
    }
    void TextOut(int x, int y, std::string_view text) override
    {
        // There is only a point here, so the rectangle is empty: x 10, y 20 gives (10, 20, 10,
        // 20).
        texts.push_back(record(text, platform::Rect(x, y, x, y), 0));
        platform::Canvas::TextOut(x, y, text);
    }
    void FillRect(const platform::Rect &rect) override
    {
        // Fills with another brush style are forwarded but not recorded.
        if (brush().Style == platform::BrushStyle::Solid)
            fills.push_back({rect, brush().Color});
        platform::Canvas::FillRect(rect);
    }
    void LineTo(int x, int y) override
    {
        // PenPos() is the start of the line only until the base call moves the pen.
        lines.push_back({PenPos(), QPoint(x, y), pen().Color});
        platform::Canvas::LineTo(x, y);
    }
    void Draw(int x, int y, const QImage &image) override
    {
        pictures.push_back({QPoint(x, y), image.size()});
        platform::Canvas::Draw(x, y, image);
    }

protected:
    void paintTextLine(int x, int y, const QString &line, const platform::Rect *clip) override
    {
        // Both lists grow together, so one index fits both.
        painted.push_back(line);
        paintedAt.push_back(QPoint(x, y));
        platform::Canvas::paintTextLine(x, y, line, clip);
    }

private:
    Text record(std::string_view text, const platform::Rect &rect, unsigned format)
    {
        // Copies the characters, since the view may not outlive the call.
        return Text{std::string(text),
                    rect,
                    format,
                    font().Name(),
                    font().Size(),
                    font().Style(),
                    font().Color()};
    }
};

} // namespace testsupport
