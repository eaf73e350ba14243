/*
 * Three dialogs that resize, turn or split a picture, together with the view that paints it. The
 * resize and turn dialogs keep the input in one TImage32 and leave the outcome in ResultImage,
 * whose bitmap matters after mrOk; the split dialog writes JPEG files and leaves their names in
 * PartFiles and their sizes in PartSizes. Source pictures have to be in place before the turn
 * dialog is shown and before the split dialog draws its preview. Keys pass through a common base
 * class that offers each key press to the dialog's handleKey before normal handling.
 */
#include "editor/pictures/RVPictureDialogs.h"

#include "core/ProgramFolders.h"
#include "core/UserMode.h"
#include "editor/pictures/RVPictureResizer.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/paint/PaintPump.h"
#include "platform/picture/Graphic.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"
#include "ui/Monitors.h"
#include "ui/ProgressWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>

namespace office {

using platform::picture::Bitmap32;
using platform::picture::PictureError;
using platform::picture::ResampleFilter;

namespace {

// Shared by the resize and turn dialogs. The split dialog passes its own flags, which leave out
// staying on top.
constexpr Qt::WindowFlags kDialogFlags
    = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;

widgets::TFlatButton *flatButton(QWidget *parent, const char *name, const std::string &caption)
{
    auto *b = new widgets::TFlatButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setMinimumSize(90, 26);
    return b;
}

// Texts are single-byte code page 1252 and are decoded here, so literals must use escapes such as
// \xF6 and not UTF-8. The format is fixed to rich text so that tags are always interpreted.
QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(platform::Cp1252::toQString(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::RichText);
    return l;
}

bool isReturn(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Modifiers are not looked at, so F3 counts together with Shift or Ctrl too.
bool isF3(const QKeyEvent *e)
{
    return e->key() == Qt::Key_F3;
}

void placeCentred(QWidget *form)
{
    widgets::CenterFormOnDesktop(form);
    widgets::PlaceForm(form, false);
}

// Removes the file, if any; a file that cannot go is logged.
void removeFile(const std::string &name)
{
    if (::unlink(platform::osPath(name).c_str()) != 0 && errno != ENOENT)
        qCWarning(lcOffice) << "part file not deleted:" << platform::Cp1252::toQString(name);
}

} // namespace

// ---- the image view --------------------------------------------------------------------------

TImage32::TImage32(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(50, 50);
}

// Scale is used by BitmapRect in Scale mode only; in the other modes a new value changes nothing
// on screen.
void TImage32::setScale(double scale)
{
    Scale = scale;
    update();
}

// Gives the bitmap's place in view coordinates. Besides painting, TResizeDlg::FertigClick takes
// the size of the finished picture from it, so a change here changes the output as well. In Scale
// mode the rectangle may be far larger than the widget: 400 x 300 at 1.5 gives 600 x 450.
QRect TImage32::BitmapRect() const
{
    const int w = Bitmap.Width();
    const int h = Bitmap.Height();
    switch (ScaleMode) {
    case TScaleMode::Scale:
        return QRect(0, 0, int(std::lround(w * Scale)), int(std::lround(h * Scale)));
    case TScaleMode::Fit: {
        if (w == 0 || h == 0)
            return {};
        QSize size(w, h);
        // Fit shrinks but does not enlarge. An 800 x 600 bitmap in a 400 x 400 view becomes 400 x
        // 300 at (0, 50), while a 100 x 100 one keeps its size and sits at (150, 150).
        if (w > width() || h > height())
            size = size.scaled(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    case TScaleMode::Normal:
        break;
    }
    return QRect(0, 0, w, h);
}

void TImage32::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (Bitmap.Width() == 0)
        return;
    const QRect r = BitmapRect();
    // Only what the view shows is drawn, however large the scaled bitmap is.
    const QRect visible = r.intersected(rect());
    if (visible.isEmpty())
        return;
    // Bitmap pixels per view pixel. A bitmap 400 wide drawn 1000 wide gives 0.4, so a view showing
    // 500 of those pixels needs a source strip 200 wide. The divisions cannot meet zero, since an
    // empty r leaves visible empty and has returned above.
    const double sx = double(Bitmap.Width()) / r.width();
    const double sy = double(Bitmap.Height()) / r.height();
    const QRectF source((visible.left() - r.left()) * sx,
                        (visible.top() - r.top()) * sy,
                        visible.width() * sx,
                        visible.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(visible), Bitmap.Image(), source);
}

// ---- key preview -----------------------------------------------------------------------------

bool TPictureKeyDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the watched widget. A key that handleKey refuses goes on
    // to that widget and, if ignored there, can bubble up to keyPressEvent and be offered again,
    // so handleKey must change nothing when it returns false.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TPictureKeyDialog::keyPressEvent(QKeyEvent *event)
{
    // Reached by keys sent to the dialog itself or passed up by a child. QDialog then handles the
    // rest, such as Esc.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

// ---- resize ----------------------------------------------------------------------------------

TResizeDlg::TResizeDlg(QWidget *parent)
    : TPictureKeyDialog(parent, kDialogFlags)
    , Image(new TImage32(this))
    , ResultImage(new TImage32(this))
    , sbScale(new QScrollBar(Qt::Vertical, this))
    , rgStretchFilter(new QGroupBox(QStringLiteral("Filter"), this))
    , Label1(label(this, "Label1", "+ . -.. Enter"))
    , FCancel(flatButton(this, "FCancel", "Abbruch"))
    , FOk(flatButton(this, "FOk", "Fertig"))
{
    setObjectName(QStringLiteral("ResizeDlg"));
    setWindowTitle(platform::Cp1252::toQString("Gr\xF6\xDF"
                                               "e \xE4ndern"));
    Image->setObjectName(QStringLiteral("Image"));
    Image->ScaleMode = TImage32::TScaleMode::Scale;
    ResultImage->setObjectName(QStringLiteral("ResultImage"));
    // ResultImage is never laid out or displayed here; it only carries the resampled bitmap.
    ResultImage->hide();
    sbScale->setObjectName(QStringLiteral("sbScale"));
    // The bar counts in percent: 25 means a scale of 0.25 and 1000 a scale of 10. The range also
    // bounds the keypad steps, as QScrollBar clamps what setValue receives.
    sbScale->setRange(25, 1000);
    sbScale->setValue(100);
    sbScale->setPageStep(25);
    rgStretchFilter->setObjectName(QStringLiteral("rgStretchFilter"));
    auto *filters = new QVBoxLayout(rgStretchFilter);
    // The order must match the table in StretchFilter and the index stored under
    // kResizeDlgFilterKey. Inserting a name in the middle would give stored choices another
    // meaning.
    const char *names[] = {"Nearest", "Linear", "Spline", "Lanczos", "Mitchell"};
    for (std::size_t i = 0; i < FilterItems.size(); ++i) {
        FilterItems[i] = new QRadioButton(platform::Cp1252::toQString(names[i]), rgStretchFilter);
        filters->addWidget(FilterItems[i]);
    }

    auto *side = new QVBoxLayout;
    auto *gauge = new QHBoxLayout;
    gauge->addWidget(sbScale);
    gauge->addWidget(rgStretchFilter, 0, Qt::AlignTop);
    side->addLayout(gauge, 1);
    side->addWidget(Label1, 0, Qt::AlignHCenter);
    side->addWidget(FCancel);
    side->addWidget(FOk);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Image, 1);
    layout->addLayout(side);
    resize(720, 480);

    connect(sbScale, &QScrollBar::valueChanged, this, [this](int value) {
        Image->setScale(value / 100.0);
    });
    FCancel->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrCancel); };
    FOk->OnClick = [this](widgets::TFlatButton *) { FertigClick(); };
    // Restores the last choice; without a stored one the default is 3, Lanczos.
    SetFilterIndex(core::UserModeReadInteger(kResizeDlgFilterKey, 3));
    widgets::SetupForm(this);
    widgets::InstallKeyPreview(this);
}

// Returns -1 when no button is checked, a case that StretchFilter and SetFilterIndex both turn
// into Lanczos.
int TResizeDlg::FilterIndex() const
{
    for (std::size_t i = 0; i < FilterItems.size(); ++i)
        if (FilterItems[i]->isChecked())
            return int(i);
    return -1;
}

void TResizeDlg::SetFilterIndex(int index)
{
    // The index may come from storage, so anything outside 0 to 4 falls back to 3 before it is
    // used as an array index.
    if (index < 0 || index >= int(FilterItems.size()))
        index = 3;
    FilterItems[std::size_t(index)]->setChecked(true);
}

ResampleFilter TResizeDlg::StretchFilter() const
{
    static constexpr ResampleFilter mapped[] = {ResampleFilter::Nearest,
                                                ResampleFilter::Linear,
                                                ResampleFilter::Spline,
                                                ResampleFilter::Lanczos,
                                                ResampleFilter::Mitchell};
    const int i = FilterIndex();
    return i < 0 ? ResampleFilter::Lanczos : mapped[i];
}

// Resamples the untouched source to the size shown on screen and closes only if that worked. At a
// scale of 10 a 3000 x 2000 picture would become 30000 x 20000, so running out of memory is an
// expected outcome: the user gets a message and the dialog stays open for a smaller scale.
void TResizeDlg::FertigClick()
{
    const QRect r = Image->BitmapRect();
    try {
        ResultImage->Bitmap.SetSize(r.width(), r.height());
        ResultImage->Bitmap.StretchFrom(Image->Bitmap, StretchFilter());
    } catch (const PictureError &e) {
        // Drops a result that may be half made, so that the failed attempt leaves no bitmap behind
        // and its memory is released before the message appears.
        ResultImage->Bitmap = Bitmap32();
        widgets::ShowInfoBox(widgets::ErrorMessagePrefix() + e.what()
                             + "<br>W\xE4hlen Sie eine kleinere Gr\xF6\xDF"
                               "e.");
        return;
    } catch (const std::bad_alloc &) {
        ResultImage->Bitmap = Bitmap32();
        widgets::ShowInfoBox(widgets::ErrorMessagePrefix()
                             + "F\xFCr diese Bildgr\xF6\xDF"
                               "e fehlt der Speicher.<br>W\xE4hlen Sie eine kleinere Gr\xF6\xDF"
                               "e.");
        return;
    }
    done(widgets::mrOk);
}

// The buttons, the keys and QDialog::reject, which Esc and the close box use, all end here. The
// filter choice is therefore remembered even when the resizing is cancelled.
void TResizeDlg::done(int result)
{
    core::UserModeWriteInteger(kResizeDlgFilterKey, FilterIndex());
    QDialog::done(result);
}

void TResizeDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeCentred(this);
}

bool TResizeDlg::handleKey(QKeyEvent *e)
{
    if (isReturn(e) || isF3(e)) {
        FertigClick();
        return true;
    }
    // Only the keypad's plus and minus step the scale, one percent at a time: 100 becomes 101 and
    // the scale 1.01 by way of valueChanged. The same characters on the main keys are left alone.
    if (e->modifiers().testFlag(Qt::KeypadModifier)) {
        if (e->key() == Qt::Key_Plus) {
            sbScale->setValue(sbScale->value() + 1);
            return true;
        }
        if (e->key() == Qt::Key_Minus) {
            sbScale->setValue(sbScale->value() - 1);
            return true;
        }
    }
    return false;
}

// ---- rotate ----------------------------------------------------------------------------------

TRotateDlg::TRotateDlg(QWidget *parent)
    : TPictureKeyDialog(parent, kDialogFlags)
    , PL(new QWidget(this))
    , PR(new QWidget(this))
    , BottomPanel(new QWidget(this))
    , SourceImage(new TImage32(PL))
    , ResultImage(new TImage32(PR))
    , Angel(flatButton(BottomPanel, "Angel", "Drehen"))
    , Label1(label(BottomPanel, "Label1", "D . D.. Enter"))
    , FCancel(flatButton(BottomPanel, "FCancel", "Abbruch"))
    , FOk(flatButton(BottomPanel, "FOk", "Fertig"))
{
    setObjectName(QStringLiteral("RotateDlg"));
    setWindowTitle(QStringLiteral("Drehen"));
    PL->setObjectName(QStringLiteral("PL"));
    PR->setObjectName(QStringLiteral("PR"));
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    SourceImage->setObjectName(QStringLiteral("SourceImage"));
    ResultImage->setObjectName(QStringLiteral("ResultImage"));
    // Both views fit the picture to their panel, so the scale on screen says nothing about the
    // size of the result.
    SourceImage->ScaleMode = TImage32::TScaleMode::Fit;
    ResultImage->ScaleMode = TImage32::TScaleMode::Fit;
    for (auto [panel, image] : {std::pair{PL, SourceImage}, std::pair{PR, ResultImage}}) {
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(image);
    }
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->addWidget(Angel);
    bottom->addWidget(Label1);
    bottom->addStretch();
    bottom->addWidget(FCancel);
    bottom->addWidget(FOk);
    auto *panels = new QHBoxLayout;
    // Equal stretch keeps PL at half the client width.
    panels->addWidget(PL, 1);
    panels->addWidget(PR, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(panels, 1);
    layout->addWidget(BottomPanel);

    Angel->OnClick = [this](widgets::TFlatButton *) { AngelClick(); };
    FCancel->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrCancel); };
    // Nothing is computed on accepting, because ResultImage already holds the latest turn.
    FOk->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrOk); };
    widgets::SetupForm(this);
    widgets::InstallKeyPreview(this);
}

// Steps through 90, 180, 270 and 360 and then back to 90 instead of reaching 450. The upright
// position is thus 360, not 0.
void TRotateDlg::AngelClick()
{
    Angle += 90;
    if (Angle > 360)
        Angle = 90;
    RotateBy(Angle);
}

// Draws the source turned about its centre into a bitmap of the source's own size. It starts from
// SourceImage each time, not from the last result, so repeated turns do not add up resampling
// losses. An empty source leaves the result as it is.
void TRotateDlg::RotateBy(int degrees)
{
    const Bitmap32 &source = SourceImage->Bitmap;
    const int w = source.Width();
    const int h = source.Height();
    if (w == 0 || h == 0)
        return;
    // Distances run from the first to the last pixel centre, so a width of 400 spans 399.
    const double r = w - 1;
    const double b = h - 1;
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(a));
    const double s = std::abs(std::sin(a));
    const double spanW = r * c + b * s;
    const double spanH = r * s + b * c;
    // The largest scale at which the turned picture still fits the old size. For 400 x 200 turned
    // by 90 degrees the spans are 199 and 399, the ratios 400/199 = 2.01 and 200/399 = 0.501, and
    // the smaller one wins. A picture one pixel wide or high can have a span of 0, for which 1.0
    // stands in to avoid dividing by zero.
    const double scale = std::min(spanW > 0 ? w / spanW : 1.0, spanH > 0 ? h / spanH : 1.0);
    // Turned counter-clockwise on screen (y grows downward, so the angle is negated).
    const QTransform transform
        = QTransform::fromTranslate(-r / 2, -b / 2) * QTransform().rotate(-degrees)
          * QTransform::fromScale(scale, scale) * QTransform::fromTranslate(r / 2, b / 2);
    // Reached after the transform is built: centre to the origin, turn, scale, and back, since Qt
    // applies the left factor first. The target is resized only when its size differs.
    if (ResultImage->Bitmap.Width() != w || ResultImage->Bitmap.Height() != h)
        ResultImage->Bitmap.SetSize(w, h);
    ResultImage->Bitmap.DrawTransformed(source, transform, 0x7FFFFFFFu);
    ResultImage->update();
}

// Prepares size, source and first result before the base class handles the event. It needs
// SourceImage's bitmap to be set; with an empty one only the placing happens. The source itself is
// altered here, not a copy.
void TRotateDlg::showEvent(QShowEvent *event)
{
    Bitmap32 &source = SourceImage->Bitmap;
    const int w = source.Width();
    const int h = source.Height();
    if (w > 0 && h > 0) {
        ResultImage->Bitmap.SetSize(w, h);
        const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
        // Each panel gets about the longer side of the picture as its width, within 300 and the
        // screen width less 100. An 800 x 600 picture on a 1920 wide screen asks for 1600 and gets
        // it; on a 1024 wide screen it gets 924.
        const int clientW = std::min(screen.width() - 100, std::max(300, 2 * std::max(w, h)));
        const int clientH = std::min(screen.height() - 100,
                                     std::max(200, BottomPanel->sizeHint().height() + h + 5));
        resize(clientW, clientH);
        // The border pixels turn transparent so that the turned edges blend.
        for (int y = 0; y < h; ++y) {
            // The mask clears the top byte, which is alpha, and keeps the colour. The first and
            // last rows lose it along their whole length, the others at both ends only. Doing it
            // again on a later showing changes nothing more.
            std::uint32_t *line = source.ScanLine(y);
            if (y == 0 || y == h - 1) {
                for (int x = 0; x < w; ++x)
                    line[x] &= 0x00FFFFFFu;
            } else {
                line[0] &= 0x00FFFFFFu;
                line[w - 1] &= 0x00FFFFFFu;
            }
        }
        // Fills ResultImage at once, so accepting without a turn still yields a picture.
        RotateBy(0);
    }
    QDialog::showEvent(event);
    placeCentred(this);
}

bool TRotateDlg::handleKey(QKeyEvent *e)
{
    // Must come before the other keys are tried and return true, otherwise Enter would also travel
    // on to the focused control.
    if (isReturn(e) || isF3(e)) {
        done(widgets::mrOk);
        return true;
    }
    // D and the keypad's 4.
    if ((e->key() == Qt::Key_D && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        || (e->key() == Qt::Key_4 && e->modifiers().testFlag(Qt::KeypadModifier))) {
        AngelClick();
        return true;
    }
    return false;
}

// ---- split -----------------------------------------------------------------------------------

TPictureSchredderDlg::TPictureSchredderDlg(QWidget *parent)
    : TPictureKeyDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , HTMLabel(label(this,
                     "HTMLabel",
                     "Sehr <B>hohe Bilder</B> k\xF6nnen mit dieser Funktion<br>in mehrere "
                     "kleinere Bilder aufgeteilt werden. "))
    , ImgPic(new QLabel(this))
    , Label1(label(this, "Label1", "Anzahl der Bilder:"))
    , Forg(flatButton(this, "Forg", "Mindestens"))
    , Fhalf(flatButton(this, "Fhalf", "Mehr Bilder"))
    , Fthree(flatButton(this, "Fthree", "Viele Bilder"))
    , FCancel(flatButton(this, "FCancel", "Abbruch"))
    , FOk(flatButton(this, "FOk", "Fertig"))
{
    setObjectName(QStringLiteral("PictureSchredderDlg"));
    setWindowTitle(QStringLiteral("Bild vertikal aufteilen"));
    ImgPic->setObjectName(QStringLiteral("ImgPic"));
    // The fixed size also makes ImgPic->size() valid in SetSource, which may run before any layout
    // has taken place.
    ImgPic->setFixedSize(240, 280);
    ImgPic->setAlignment(Qt::AlignCenter);
    ImgPic->setAutoFillBackground(true);
    int multiple = 1;
    for (widgets::TFlatButton *b : {Forg, Fhalf, Fthree}) {
        b->setGroupIndex(1);
        // multiple is captured by value, so the three buttons keep 1, 2 and 3; the local variable
        // is gone by the time a click arrives.
        b->OnClick = [this, multiple](widgets::TFlatButton *) { SetParts(multiple); };
        ++multiple;
    }
    Forg->setDown(true);

    auto *parts = new QVBoxLayout;
    parts->addWidget(Label1);
    parts->addWidget(Forg);
    parts->addWidget(Fhalf);
    parts->addWidget(Fthree);
    parts->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(ImgPic);
    middle->addLayout(parts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    buttons->addWidget(FOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HTMLabel);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    FCancel->OnClick = [this](widgets::TFlatButton *) { done(widgets::mrCancel); };
    FOk->OnClick = [this](widgets::TFlatButton *) { FertigClick(); };
    widgets::SetupForm(this);
    widgets::InstallKeyPreview(this);
}

// Takes the picture, works out the smallest sensible number of parts and builds the preview.
// PartCount is multiplied in place, so it must still hold a plain multiple on entry.
void TPictureSchredderDlg::SetSource(const QImage &graphic)
{
    SourceBitmap = graphic;
    // Whole-number division with a floor of 1: a height of 4900 gives 4, and anything below 2400
    // gives 1.
    Factor = std::max(1, graphic.height() / 1200);
    PartCount *= Factor;
    const QSize box = ImgPic->size();
    QSize size = graphic.size();
    if (size.width() > box.width() || size.height() > box.height()) {
        // The side that overshoots the box more sets the ratio. For 1000 x 4900 in 240 x 280 the
        // ratios are 4.17 and 17.5, so the preview becomes 57 x 280. The lower bound of 1 keeps
        // very narrow pictures from vanishing, and smaller ones are not enlarged.
        const double rw = double(size.width()) / box.width();
        const double rh = double(size.height()) / box.height();
        size = rw > rh ? QSize(box.width(), std::max(1, int(size.height() / rw)))
                       : QSize(std::max(1, int(size.width() / rh)), box.height());
    }
    // The conversion matters because QPainter cannot draw on palette images, and drawPreview
    // paints lines on a copy of this one.
    PreviewBitmap = graphic.isNull()
                        ? QImage()
                        : graphic.convertToFormat(QImage::Format_RGB888)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawPreview();
}

// With a Factor of 4 the three buttons give 4, 8 and 12 parts. The clamp protects the button index
// only; PartCount takes multiple as given.
void TPictureSchredderDlg::SetParts(int multiple)
{
    PartCount = multiple * Factor;
    widgets::TFlatButton *buttons[] = {Forg, Fhalf, Fthree};
    buttons[std::clamp(multiple, 1, 3) - 1]->setDown(true);
    drawPreview();
}

void TPictureSchredderDlg::drawPreview()
{
    if (PreviewBitmap.isNull()) {
        ImgPic->clear();
        return;
    }
    // The copy shares its pixels until the painter starts, then detaches, so PreviewBitmap stays
    // free of lines and the next choice starts afresh.
    QImage shown = PreviewBitmap;
    QPainter painter(&shown);
    painter.setPen(Qt::red);
    const int h = shown.height();
    for (int i = 1; i <= PartCount; ++i) {
        // Marks the lower edge of each part. A preview 280 high with 4 parts gets lines at 70,
        // 140, 210 and 279, the last one pulled in from 280 to stay inside the image.
        const int y = std::min(h - 1, int(std::lround(double(h) / PartCount * i)));
        painter.drawLine(1, y, shown.width(), y);
    }
    painter.end();
    ImgPic->setPixmap(QPixmap::fromImage(shown));
}

void TPictureSchredderDlg::FertigClick()
{
    // Files of an earlier attempt that failed are not parts of this one.
    for (const std::string &f : PartFiles)
        removeFile(f);
    PartFiles.clear();
    PartSizes.clear();
    // If the split fails, the dialog stays open and the names gathered so far remain listed for
    // the next attempt to delete.
    if (Split(SourceBitmap, PartCount, 100, core::TempFolder(), "tmp" + WorkingFileTag()))
        done(widgets::mrOk);
}

bool TPictureSchredderDlg::Split(
    const QImage &bitmap, int n, int quality, const std::string &folder, const std::string &prefix)
{
    // A local object, so that its destructor hides the progress window on the success and the
    // failure return alike.
    struct Progress
    {
        Progress(int parts) { widgets::ShowProgress("<b>Bilder aufteilen..", 1, parts, 1); }
        ~Progress() { widgets::HideProgress(); }
    } progress(n);
    const int height = bitmap.height();
    int top = 0;
    try {
        if (bitmap.isNull() || n < 1)
            throw PictureError("Kein Bild zum Aufteilen.");
        for (int i = 1; i <= n; ++i) {
            // Rounds each edge from the top instead of adding up a rounded strip height, so strips
            // leave no gap and the last edge is the full height. A height of 1000 in 3 parts gives
            // edges 333, 667 and 1000, hence strips of 333, 334 and 333.
            const int bottom = int(std::lround(double(height) / n * i));
            const QImage strip = bitmap.copy(0, top, bitmap.width(), bottom - top);
            if (strip.isNull())
                throw PictureError("Der Streifen kann nicht angelegt werden.");
            // Encoding comes before the file is opened, so a failure here creates no file.
            const QByteArray jpeg = platform::picture::EncodeJpeg(strip, quality);
            PartSizes.push_back(strip.size());
            const std::string name = platform::AddTrailingBackslash(folder) + prefix + "_"
                                     + std::to_string(i) + ".jpg";
            PartFiles.push_back(name);
            // A new file only: another program's file of the same name is never touched.
            const int fd = ::open(
                platform::osPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                // The name was listed before opening; it must come off again, because an existing
                // file of that name is not ours and FertigClick would delete whatever is listed.
                PartFiles.pop_back();
                throw PictureError("Die Datei " + name + " kann nicht angelegt werden.");
            }
            qsizetype written = 0;
            // write may take fewer bytes than asked or be interrupted by a signal, so the loop
            // continues from what has been written. Any other failure ends it, and the count tells
            // afterwards.
            while (written < jpeg.size()) {
                const ssize_t k
                    = ::write(fd, jpeg.constData() + written, std::size_t(jpeg.size() - written));
                if (k < 0 && errno == EINTR)
                    continue;
                if (k <= 0)
                    break;
                written += k;
            }
            ::close(fd);
            // Checked after closing, so the descriptor is released in this case too. The name
            // stays in PartFiles, which lets the next attempt remove the incomplete file.
            if (written != jpeg.size())
                throw PictureError("Die Datei " + name + " kann nicht geschrieben werden.");
            widgets::UpdateProgress({}, i);
            platform::processPaintEvents();
            top = bottom;
        }
    } catch (const std::exception &e) {
        // The log gets the actual reason, while the user sees one general message for every
        // failure, lack of memory included.
        qCWarning(lcOffice) << "split failed:" << platform::Cp1252::toQString(e.what());
        widgets::ShowInfoBox("<b>Dieses Bild ist zu gro\xDF zum konvertieren.</b><br>\xC4ndern "
                             "besser zuerst die Gr\xF6\xDF"
                             "e.");
        return false;
    }
    return true;
}

void TPictureSchredderDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres within the area free of task bars, without the placing helper that the other two
    // dialogs use.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TPictureSchredderDlg::handleKey(QKeyEvent *e)
{
    // Enter and F3 start the split; if it fails the key still counts as handled.
    if (isReturn(e) || isF3(e)) {
        FertigClick();
        return true;
    }
    return false;
}

} // namespace office
