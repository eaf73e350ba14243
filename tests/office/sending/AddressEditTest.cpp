#include "sending/AddressEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using office::TAddressEditPainter;
using office::TDCChoiceEdit;

bool isRed(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
}

bool isBlue(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 255;
}

bool isInk(QRgb c)
{
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

// An address edit with a large fixed font, so a blank is several pixels wide.
struct EditFixture
{
    QWidget panel;
    TDCChoiceEdit *edit = new TDCChoiceEdit(&panel);
    std::unique_ptr<TAddressEditPainter> painter;

    explicit EditFixture(const QString &text, int width = 360)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        edit->setFont(font);
        edit->setGeometry(0, 0, width, 34);
        painter = std::make_unique<TAddressEditPainter>(&panel, edit);
        edit->setPainter(painter.get());
        edit->setText(text);
        panel.resize(width + 10, 40);
        panel.show();
    }
    ~EditFixture() { edit->setPainter(nullptr); }

    // Renders until the marks have settled (the edit scrolls while it paints).
    QImage render()
    {
        QImage image;
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
            image = QImage(edit->size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            edit->render(&image);
        }
        return image;
    }

    // The red columns of the background brush.
    std::set<int> backgroundRedColumns() const
    {
        std::set<int> columns;
        const QBrush brush = edit->palette().brush(QPalette::Base);
        const QImage bitmap
            = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
        for (int x = 0; x < bitmap.width(); ++x) {
            if (isRed(bitmap.pixel(x, bitmap.height() / 2)))
                columns.insert(x);
        }
        return columns;
    }

    std::set<int> expectedBackgroundColumns() const
    {
        std::set<int> columns;
        const auto spans = painter->SpanPositions();
        if (spans.size() < 2)
            return columns;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            if (k > 0)
                columns.insert(spans[k].X1 - 2);
            columns.insert(spans[k].X2 - 2);
        }
        std::erase_if(columns, [&](int x) { return x < 0 || x >= edit->width(); });
        return columns;
    }
};

// Runs of red pixels in the image's top row: the frames' upper edges.
std::vector<std::pair<int, int>> redRunsInTopRow(const QImage &image)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (!isRed(image.pixel(x, 0)))
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

bool columnHasInk(const QImage &image, int x)
{
    if (x < 0 || x >= image.width())
        return false;
    for (int y = 4; y < image.height() - 4; ++y) {
        if (isInk(image.pixel(x, y)))
            return true;
    }
    return false;
}

} // namespace

TEST(AddressEdit, MarksByContent)
{
    const struct
    {
        const char *text;
        bool red;
        bool blue;
    } cases[] = {
        {"hans@firma.de", false, false},
        {"Hans Meier hans@firma.de", false, false},
        {"a@b c@d", true, false},
        {"0711 123456", false, true},
        {"", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EditFixture f(QString::fromLatin1(c.text));
        const QImage image = f.render();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += isRed(image.pixel(x, y)) ? 1 : 0;
        EXPECT_EQ(red > 0, c.red);
        EXPECT_EQ(f.painter->HasBrush(), c.red);
        const int mid = image.height() / 2;
        EXPECT_EQ(isBlue(image.pixel(0, mid)) && isBlue(image.pixel(image.width() - 1, mid)),
                  c.blue);
    }
}

TEST(AddressEdit, TwoAddressesGiveASeparatorAndTwoFramesAtTheirCharacters)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    const QImage image = f.render();
    const auto spans = f.painter->SpanPositions();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
    // The separator between the addresses lies in the blank, not across a letter.
    EXPECT_FALSE(columnHasInk(image, spans[1].X1 - 2));
    bool inkAtSecondStart = false;
    for (int x = spans[1].X1; x <= spans[1].X1 + 4; ++x)
        inkAtSecondStart = inkAtSecondStart || columnHasInk(image, x);
    EXPECT_TRUE(inkAtSecondStart);
    const auto runs = redRunsInTopRow(image);
    EXPECT_EQ(runs,
              (std::vector<std::pair<int, int>>{{spans[0].X1, spans[0].X2 - 1},
                                                {spans[1].X1 - 1, spans[1].X2 - 1}}));
}

TEST(AddressEdit, DeleteWithoutSelectionRemovesOneCharacterAndTheMarksFollow)
{
    EditFixture f(QStringLiteral("mm@nn xmm@nn"));
    f.render();
    f.edit->setFocus();
    f.edit->setCursorPosition(6);
    const auto before = f.painter->SpanPositions();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.edit, &press);
    EXPECT_EQ(f.edit->text(), QStringLiteral("mm@nn mm@nn"));
    f.render();
    const auto after = f.painter->SpanPositions();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_LT(after[1].X2, before[1].X2);
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}

TEST(AddressEdit, ResizingRecomputesThePositions)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    f.edit->setAlignment(Qt::AlignRight);
    f.render();
    const std::string before = f.painter->PositionKey();
    f.edit->resize(500, f.edit->height());
    f.render();
    EXPECT_NE(f.painter->PositionKey(), before);
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
    EXPECT_GT(*f.backgroundRedColumns().begin(), 250); // right-aligned in the wider edit
}

TEST(AddressEdit, MarksStayUnderTheirCharactersInAScrolledText)
{
    EditFixture f(QStringLiteral("mmmmmmmmmmmm@nnnnnnnnnn mmmm@nnnn mmm@nn"), 260);
    f.edit->setFocus();
    f.edit->end(false);
    const QImage image = f.render();
    const auto spans = f.painter->SpanPositions();
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_LT(spans[0].X1, 0); // the first address is scrolled out to the left
    for (std::size_t k = 1; k < spans.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(columnHasInk(image, spans[k].X1 - 2));
        bool ink = false;
        for (int x = spans[k].X1; x <= spans[k].X1 + 4; ++x)
            ink = ink || columnHasInk(image, x);
        EXPECT_TRUE(ink);
    }
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}

TEST(AddressEdit, UnchangedPositionsCauseNoRepaintOnFocusChange)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    f.render();
    const int redraws = f.painter->RedrawCount();
    f.painter->Update(TAddressEditPainter::FocusChanged);
    EXPECT_EQ(f.painter->RedrawCount(), redraws);
    f.painter->Update(TAddressEditPainter::TextChanged);
    EXPECT_EQ(f.painter->RedrawCount(), redraws + 1);
}

TEST(AddressEdit, CharPosAtAndPastTheEnd)
{
    EditFixture f(QStringLiteral("mw"));
    f.render();
    const QString text = f.edit->text();
    EXPECT_EQ(f.painter->CharPos(0, QString()), QPoint(0, 0));
    const QPoint last = f.painter->CharPos(1, text);
    const QPoint end = f.painter->CharPos(2, text);
    EXPECT_EQ(f.painter->CharPos(5, text), end);
    const QFontMetrics metrics(f.edit->font());
    EXPECT_EQ(end.x() - last.x(),
              metrics.horizontalAdvance(QStringLiteral("ww"))
                  - metrics.horizontalAdvance(QStringLiteral("w")));
    EXPECT_GT(last.x(), f.painter->CharPos(0, text).x());
}

TEST(AddressEdit, TheCueShowsOnAnEmptyEdit)
{
    EditFixture f{QString()};
    f.edit->setPlaceholderText(QStringLiteral("E-Mail-Adresse"));
    const QImage image = f.render();
    int cue = 0;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x) {
            const QRgb c = image.pixel(x, y);
            cue += (qRed(c) < 200 && !isBlue(c)) ? 1 : 0;
        }
    EXPECT_GT(cue, 20);
}
