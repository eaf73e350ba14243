/*
 * Checks the marks that an address edit draws around its addresses, and what becomes of text on
 * its way into the field. A fixture joins the edit and its painter on a panel; its render() waits
 * until no marks are pending and then paints into an image. The tests compare three views of the
 * same marks: the pixels of that image, the red columns of the edit's background brush and the
 * positions the painter reports. After a change of text or size these views are to be read only
 * once render() has run, since typing hides the marks until a pause has passed.
 */
#include "sending/AddressEdit.h"

#include "support/WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using office::TAddressEditPainter;
using office::TDCChoiceEdit;

// The match is exact, so a blended shade of red is not counted as a mark.
bool isRed(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
}

bool isBlue(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 255;
}

// All three channels must be dark. That takes in the core of a letter but leaves out its pale
// smoothed edge and the marks, as pure red and pure blue each have one channel at 255.
bool isInk(QRgb c)
{
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

// An address edit with a large fixed font, so a blank is several pixels wide.
struct EditFixture
{
    QWidget panel;
    // The panel owns the edit as its Qt parent, so it is not deleted here. Members are destroyed
    // in reverse order, which means the painter goes first and the edit later, together with the
    // panel.
    TDCChoiceEdit *edit = new TDCChoiceEdit(&panel);
    std::unique_ptr<TAddressEditPainter> painter;

    explicit EditFixture(const QString &text, int width = 360)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels keeps the letter widths independent of the screen's resolution.
        font.setPixelSize(20);
        edit->setFont(font);
        edit->setGeometry(0, 0, width, 34);
        painter = std::make_unique<TAddressEditPainter>(&panel, edit);
        edit->setPainter(painter.get());
        // Set with the painter already attached, so the marks come from a change of text and not
        // from a text found at the start.
        edit->setText(text);
        panel.resize(width + 10, 40);
        panel.show();
    }
    // The painter is destroyed before the edit, so the edit has to let go of it first or it would
    // keep a dangling pointer.
    ~EditFixture() { edit->setPainter(nullptr); }

    // Renders once the typing pause has passed and the marks have settled (the edit scrolls
    // while it paints).
    QImage render()
    {
        // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return
        // void.
        EXPECT_TRUE(testsupport::waitFor([this] { return !painter->MarksPending(); }));
        QImage image;
        // A paint may scroll the text and so shift the marks. The pending events run before each
        // pass so that updates asked for by the previous one take effect, and only the image of
        // the last pass is kept.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
            image = QImage(edit->size(), QImage::Format_RGB32);
            // A new QImage has undefined pixels; the white ground keeps chance red or dark spots
            // out of the counts.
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
        // The texture is asked for as an image first and as a pixmap second. Without any texture
        // the bitmap has width 0 and the set stays empty.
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
        // A line belongs two pixels left of each span's X1 and X2, except at the start of address
        // 0, which has none before it. Spans 3 to 90 and 97 to 180 with indexes 0 and 1 give the
        // columns 88, 95 and 178.
        std::set<int> columns;
        // A single address gets no marks at all, so nothing is expected for it.
        if (painter->SpanCount() < 2)
            return columns;
        for (const office::TAddressSpanPos &span : painter->SpanPositions()) {
            if (span.Index > 0)
                columns.insert(span.X1 - 2);
            columns.insert(span.X2 - 2);
        }
        // Lines outside the edit cannot show in its brush: a span that starts at X1 = 1 would ask
        // for column -1.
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
        // Neighbouring red pixels extend the current run, and both ends are inclusive: red at 3,
        // 4, 5 and 9 gives {3, 5} and {9, 9}.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

bool columnHasInk(const QImage &image, int x)
{
    // Columns outside the image count as free of ink, so callers may probe close to the edges.
    if (x < 0 || x >= image.width())
        return false;
    // Four rows at the top and at the bottom are left out so that lines along the border are not
    // taken for letters.
    for (int y = 4; y < image.height() - 4; ++y) {
        if (isInk(image.pixel(x, y)))
            return true;
    }
    return false;
}

// The mark before the address at x1 lies in the blank, and the address's ink right after it.
void expectMarkInTheBlankBefore(const QImage &image, int x1)
{
    EXPECT_FALSE(columnHasInk(image, x1 - 2));
    bool ink = false;
    // Five columns are searched because a letter's ink may start a little to the right of its
    // position.
    for (int x = x1; x <= x1 + 4; ++x)
        ink = ink || columnHasInk(image, x);
    EXPECT_TRUE(ink);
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
        // The blue frame is sampled at the middle of the left and right edges, and both must be
        // blue. It belongs to text without any address, the empty text included.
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
    expectMarkInTheBlankBefore(image, spans[1].X1);
    const auto runs = redRunsInTopRow(image);
    // The frame after a separator starts one pixel earlier than the first one, at X1 - 1 and so
    // right beside the separator's column X1 - 2. The runs are inclusive, which is why both end at
    // X2 - 1.
    EXPECT_EQ(runs,
              (std::vector<std::pair<int, int>>{{spans[0].X1, spans[0].X2 - 1},
                                                {spans[1].X1 - 1, spans[1].X2 - 1}}));
}

TEST(AddressEdit, DeleteWithoutSelectionRemovesOneCharacterAndTheMarksFollow)
{
    EditFixture f(QStringLiteral("mm@nn xmm@nn"));
    f.render();
    f.edit->setFocus();
    // Position 6 lies between the blank and the x, after the five characters of mm@nn and the
    // blank, so Delete takes the x away.
    f.edit->setCursorPosition(6);
    const auto before = f.painter->SpanPositions();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.edit, &press);
    EXPECT_EQ(f.edit->text(), QStringLiteral("mm@nn mm@nn"));
    // Waits out the pause after the key, so that the positions read next belong to the shortened
    // text.
    f.render();
    const auto after = f.painter->SpanPositions();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_LT(after[1].X2, before[1].X2);
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}

TEST(AddressEdit, ResizingRecomputesThePositions)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    // Right alignment ties the positions to the width; a short text aligned left would stay where
    // it is when the edit grows.
    f.edit->setAlignment(Qt::AlignRight);
    f.render();
    const std::string before = f.painter->PositionKey();
    f.edit->resize(500, f.edit->height());
    f.render();
    EXPECT_NE(f.painter->PositionKey(), before);
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
    // The set is sorted, so its first element is the leftmost mark. Beyond 250 in an edit 500
    // wide, the whole text hangs in the right half.
    EXPECT_GT(*f.backgroundRedColumns().begin(), 250); // right-aligned in the wider edit
}

TEST(AddressEdit, MarksStayUnderTheirCharactersInAScrolledText)
{
    EditFixture f(QStringLiteral("mmmmmmmmmmmm@nnnnnnnnnn mmmm@nnnn mmm@nn"), 260);
    f.edit->setFocus();
    // Moves the caret to the end without selecting, which scrolls the overlong text to its last
    // address.
    f.edit->end(false);
    const QImage image = f.render();
    const auto spans = f.painter->SpanPositions();
    EXPECT_EQ(f.painter->SpanCount(), 3);
    // The first address is scrolled out to the left: only those in view have positions.
    ASSERT_EQ(spans.size(), 2u);
    // Index counts through the whole text and not through the view, so the first visible address
    // is number 1 and still has a separator on its left.
    EXPECT_EQ(spans[0].Index, 1);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        SCOPED_TRACE(k);
        expectMarkInTheBlankBefore(image, spans[k].X1);
    }
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}

TEST(AddressEdit, UnchangedPositionsCauseNoRepaintOnFocusChange)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    f.render();
    // Read after render(), so that the first drawing does not count.
    const int redraws = f.painter->RedrawCount();
    f.painter->Update(TAddressEditPainter::FocusChanged);
    EXPECT_EQ(f.painter->RedrawCount(), redraws);
    // A change of text redraws even at unchanged positions, while a change of focus does not.
    // Called directly, Update acts at once, without the pause that follows a key.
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
    // An index past the end is treated as the end: 5 in a text of two characters gives the same
    // point as 2.
    EXPECT_EQ(f.painter->CharPos(5, text), end);
    const QFontMetrics metrics(f.edit->font());
    // The step over the last letter is what a second w adds to the first, that is the width of
    // "ww" less that of "w".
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
            // An empty edit also has its blue frame, so pure blue is left out and only other
            // pixels with red below 200 count as part of the cue.
            cue += (qRed(c) < 200 && !isBlue(c)) ? 1 : 0;
        }
    EXPECT_GT(cue, 20);
}

namespace {

// Addresses "user0@example.org user1@example.org ..." as a pasted list gives them.
QString addressList(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("user%1@example.org ").arg(i);
    // Each address was written with a blank behind it; trimming drops the last one, so that the
    // text ends in an address.
    return text.trimmed();
}

int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += isRed(image.pixel(x, y)) ? 1 : 0;
    return red;
}

// How text reaches an address field: set by the program, pasted with Ctrl+V, dropped.
enum class Way { Set, Paste, Drop };

void bring(TDCChoiceEdit &edit, Way way, const QString &text)
{
    switch (way) {
    case Way::Set:
        edit.setText(text);
        break;
    case Way::Paste: {
        // Uses the application's real clipboard and so replaces whatever was in it.
        QGuiApplication::clipboard()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&edit, &press);
        break;
    }
    case Way::Drop: {
        // May live on the stack, because sendEvent delivers both events before it returns.
        QMimeData data;
        data.setText(text);
        // Qt hands a drop to the widget the drag entered.
        const QPoint at(edit.width() - 2, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&edit, &drop);
        break;
    }
    }
}

} // namespace

// Line breaks, tabs and Unicode spaces become one separator; an invisible character separates
// two whole addresses and goes anywhere else.
TEST(AddressEdit, SpacesAndInvisibleCharactersHoweverTheyComeIn)
{
    const struct
    {
        QString in;
        QString field;
    } cases[] = {
        {QStringLiteral("a@b.de\r\nbcc=x@y.de"), QStringLiteral("a@b.de bcc=x@y.de")},
        {QStringLiteral("a@b.de\tc@d.de\r\n"), QStringLiteral("a@b.de c@d.de ")},
        {QStringLiteral("x@y.de\n\n\t\rz@y.de"), QStringLiteral("x@y.de z@y.de")},
        {QStringLiteral("a@b.de\u2028c@d.de\u0085e@f.de"), QStringLiteral("a@b.de c@d.de e@f.de")},
        {QStringLiteral("a@b.de c@d.de"), QStringLiteral("a@b.de c@d.de")},
        // Spaces of a web page or an HTML mail: one blank between two addresses.
        {QStringLiteral("a@b.de\u00a0c@d.de"), QStringLiteral("a@b.de c@d.de")},
        {QStringLiteral("\u00a0a@b.de\u00a0\u00a0"), QStringLiteral(" a@b.de ")},
        {QStringLiteral("Eva\u202fe@f.de\u2009x@y.de\u3000z@y.de"),
         QStringLiteral("Eva e@f.de x@y.de z@y.de")},
        // A soft hyphen, zero-width space or byte-order mark of a web page.
        {QStringLiteral("a@b.de\u00adc@d.de"), QStringLiteral("a@b.de c@d.de")},
        {QStringLiteral("a@b.de\u200b\u200bc@d.de\ufeff"), QStringLiteral("a@b.de c@d.de")},
        {QStringLiteral("info@versand\u00adabteilung.de"),
         QStringLiteral("info@versandabteilung.de")},
        {QStringLiteral("M\u00fcl\u00adler m\u00fcl\u200bler@x.de"),
         QStringLiteral("M\u00fcller m\u00fcller@x.de")},
        {QStringLiteral("a@b.de\u00adc@d\u00ad.de"), QStringLiteral("a@b.dec@d.de")},
    };
    for (Way way : {Way::Set, Way::Paste, Way::Drop}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(static_cast<int>(way));
            SCOPED_TRACE(c.in.toStdString());
            EditFixture f{QString()};
            // Has to come before the text, as the cleaning applies to what arrives afterwards. The
            // plain edit at the end leaves this call out and keeps its tab.
            f.edit->setAddressField();
            bring(*f.edit, way, c.in);
            EXPECT_EQ(f.edit->text(), c.field);
            if (way != Way::Set) { // typed in, the caret stands after what came
                // The length is that of the cleaned text, which can be shorter than what was
                // pasted or dropped.
                EXPECT_EQ(f.edit->cursorPosition(), c.field.size());
            }
        }
    }
    // The subject is no address field: its own line edit keeps what it gets.
    EditFixture plain{QString()};
    plain.edit->setText(QStringLiteral("a\tb"));
    EXPECT_EQ(plain.edit->text(), QStringLiteral("a\tb"));
}

TEST(AddressEdit, AnAddressFieldHoldsMoreThanTheLineEditsDefaultLimit)
{
    const QString list = addressList(2500);
    // A QLineEdit holds 32767 characters unless told otherwise. The list has 51389, and a shorter
    // one would prove nothing.
    ASSERT_GT(list.size(), 32767);
    EditFixture f{QString()};
    // Comes before setText because a line edit cuts a text to its limit at the moment it is set.
    f.edit->setAddressField();
    f.edit->setText(list);
    EXPECT_EQ(f.edit->text(), list);
}

TEST(AddressEdit, TypingHidesTheMarksUntilThePauseAndWorksThemOutOnce)
{
    EditFixture f(QStringLiteral("mm@nn mm@nn"));
    EXPECT_GT(redPixels(f.render()), 0);
    const int redraws = f.painter->RedrawCount();
    f.edit->setFocus();
    f.edit->end(false);
    for (const char *key : {"x", "y", "z"}) {
        // All three events carry the same key code; the text passed along is what the edit
        // inserts, so y and z arrive as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(f.edit, &press);
        // Right after the key the old marks would stand beside their characters.
        EXPECT_TRUE(f.painter->MarksPending());
        EXPECT_FALSE(f.painter->HasBrush());
        QImage now(f.edit->size(), QImage::Format_RGB32);
        // Painted directly, since the fixture's render() would wait for the pause and bring the
        // marks back.
        f.edit->render(&now);
        EXPECT_EQ(redPixels(now), 0);
    }
    EXPECT_EQ(f.painter->RedrawCount(), redraws);
    const QImage settled = f.render();
    EXPECT_GT(redPixels(settled), 0);
    EXPECT_EQ(f.painter->RedrawCount(), redraws + 1) << "one renewal for the three keys";
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}

TEST(AddressEdit, InALongFieldOnlyTheAddressesInViewGetPositions)
{
    EditFixture f(addressList(1000), 300);
    f.edit->setFocus();
    f.edit->end(false);
    const QImage image = f.render();
    const auto spans = f.painter->SpanPositions();
    EXPECT_EQ(f.painter->SpanCount(), 1000);
    ASSERT_FALSE(spans.empty());
    // All 1000 addresses are counted, but only the few that fit into 300 pixels are measured. The
    // caret stands at the end, so the last of them is number 999.
    EXPECT_LT(spans.size(), 20u);
    EXPECT_EQ(spans.back().Index, 999);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            EXPECT_EQ(spans[k].Index, spans[k - 1].Index + 1);
        }
        // An address is in view as long as the separator before it lies left of the right edge and
        // its end has not passed the left one.
        EXPECT_LT(spans[k].X1 - 2, f.edit->width());
        EXPECT_GE(spans[k].X2, 0);
        // With X1 below 2 the separator would fall outside the image, and there is no blank to
        // look at.
        if (spans[k].X1 >= 2)
            expectMarkInTheBlankBefore(image, spans[k].X1);
    }
    EXPECT_EQ(f.backgroundRedColumns(), f.expectedBackgroundColumns());
}
