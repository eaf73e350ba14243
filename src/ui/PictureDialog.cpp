/*
 * Lets the user pick picture files in an open dialog that shows the current file's picture beside
 * the list. ExecutePictureOpenDialog sets up the dialog with a filter and start folder, runs it
 * and hands back the chosen paths. While it runs, SelectionChanged checks and decodes the current
 * file into m_picture, the one shared state. The paint box holds a pointer to that image and
 * ShowPreview passes it to a modal window, so code that changes m_picture must also bring the
 * label, the button and the paint box up to date.
 */
#include "ui/PictureDialog.h"
#include "core/UserMode.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PathNames.h"
#include "platform/picture/PictureCheck.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QBuffer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

using platform::Cp1252;

namespace {

constexpr int PreviewBorder = 5;
constexpr int PreviewMaximum = 800;
// Room for the title bar and borders the window system adds around the client area.
const QSize PreviewFrameAllowance(16, 40);

// The preview button's picture: a magnifying glass, drawn here rather than shipped.
QIcon PreviewGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(QColor(0xC8, 0xE0, 0xFF));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    // Painting ends before the pixmap is shared with the icon, since a pixmap should not be copied
    // while a painter is still active on it.
    p.end();
    return QIcon(pixmap);
}

QWidget *DialogOwner()
{
    // No window is active while another program has the focus; the main form is the owner then.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return MainForm();
}

// "Vorschau:": the picture stretched over a framed panel.
class TPreviewForm final : public QDialog
{
public:
    TPreviewForm(QWidget *parent, const QImage &picture)
        : QDialog(parent, Qt::Tool)
    {
        setObjectName(QStringLiteral("PreviewForm"));
        setWindowTitle(QStringLiteral("Vorschau:"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setFrameShape(QFrame::Box);
        panel->setLineWidth(1);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Base);
        auto *inner = new QVBoxLayout(panel);
        // The frame's own 1-pixel line is the fifth pixel of the border, so the margin inside it
        // is one less: 4 + 1 = 5.
        inner->setContentsMargins(
            PreviewBorder - 1, PreviewBorder - 1, PreviewBorder - 1, PreviewBorder - 1);
        auto *image = new QLabel(panel);
        image->setObjectName(QStringLiteral("Image"));
        image->setScaledContents(true);
        // Without an explicit minimum the label would ask for the pixmap's full size, and the
        // layout would keep the window from shrinking below a large picture.
        image->setMinimumSize(1, 1);
        image->setPixmap(QPixmap::fromImage(picture));
        inner->addWidget(image);
        layout->addWidget(panel);
        // An empty size means there is nothing to measure, and the window then keeps the size Qt
        // gives it.
        const QSize client = PreviewClientSize(picture.size());
        if (!client.isEmpty())
            resize(client);
    }
};

} // namespace

QSize PreviewClientSize(const QSize &picture)
{
    if (picture.isEmpty())
        return {};
    // Each side is capped on its own, so the proportions can change: 200x100 gives 210x110, but
    // 1000x300 gives 800x310.
    return {std::min(picture.width() + 2 * PreviewBorder, PreviewMaximum),
            std::min(picture.height() + 2 * PreviewBorder, PreviewMaximum)};
}

TPicturePaintBox::TPicturePaintBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox"));
    setAccessibleName(QStringLiteral("Grafik"));
}

QRect TPicturePaintBox::PictureRect(const QSize &box, const QSize &picture)
{
    // An empty picture or box yields an empty rectangle, which also keeps the divisions below away
    // from zero.
    if (picture.isEmpty() || box.isEmpty())
        return {};
    if (picture.width() > box.width() || picture.height() > box.height()) {
        if (picture.width() > picture.height()) {
            // Multiplies before dividing, in 64 bits so that large sizes cannot overflow, and
            // rounds down. A 200x50 picture in a 100x100 box becomes 100x25. A scaled picture
            // starts at the top left corner.
            const int height = static_cast<int>(static_cast<long long>(box.width())
                                                * picture.height() / picture.width());
            return {0, 0, box.width(), height};
        }
        const int width = static_cast<int>(static_cast<long long>(box.height()) * picture.width()
                                           / picture.height());
        return {0, 0, width, box.height()};
    }
    // Half of the free space goes before the picture on each axis: 40x20 in a 100x100 box lands at
    // (30, 40).
    return {(box.width() - picture.width()) / 2,
            (box.height() - picture.height()) / 2,
            picture.width(),
            picture.height()};
}

void TPicturePaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
    // m_picture points at an image someone else owns. A missing pointer and a null image both mean
    // that there is no picture.
    if (!m_picture || m_picture->isNull()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("(Leer)"));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(size(), m_picture->size()), *m_picture);
}

void TPicturePaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

TExOpenPictureDialog::TExOpenPictureDialog(QWidget *owner)
    : TDDFileDialog(owner, AcceptOpen)
{
    // The panel is built first and then placed in the layout that the base class has already made,
    // so the standard controls keep their places.
    PicturePanel = new QFrame(this);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    PicturePanel->setMinimumWidth(180);
    auto *panelLayout = new QVBoxLayout(PicturePanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->setSpacing(0);

    auto *labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 2, 0);
    PictureLabel = new QLabel(QStringLiteral("Grafik:"), PicturePanel);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setFixedHeight(23);
    PreviewButton = new QToolButton(PicturePanel);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PreviewButton->setFixedSize(23, 22);
    PreviewButton->setIcon(PreviewGlyph());
    PreviewButton->setAccessibleName(QStringLiteral("Vorschau"));
    // Stays off until SelectionChanged has a decoded picture to show.
    PreviewButton->setEnabled(false);
    labelRow->addWidget(PictureLabel, 1);
    labelRow->addWidget(PreviewButton);
    panelLayout->addLayout(labelRow);

    PaintPanel = new QFrame(PicturePanel);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PaintPanel->setLineWidth(2);
    auto *paintLayout = new QVBoxLayout(PaintPanel);
    paintLayout->setContentsMargins(2, 2, 2, 2);
    PaintBox = new TPicturePaintBox(PaintPanel);
    // The box gets the address of the dialog's own image, not a copy. Later selections only assign
    // to m_picture and ask the box to repaint.
    PaintBox->SetPicture(&m_picture);
    paintLayout->addWidget(PaintBox);
    panelLayout->addWidget(PaintPanel, 1);

    // Beside the standard controls, over all their rows.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // Column indexes start at 0, so columnCount() names a new column right of the existing
        // ones. The row span covers all rows present at this moment.
        grid->addWidget(PicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);
        // The panel comes in addition to the file list, which keeps its room.
        resize(width() + PicturePanel->minimumWidth() + grid->horizontalSpacing(), height());
    } else
        qCWarning(lcWidgets) << "picture dialog: the file dialog has no grid to extend";

    // -1 matches no case and so selects every readable type. ExecutePictureOpenDialog replaces
    // this filter with the one for its own kind.
    SetFilter(PictureDialogFilter(-1));
    connect(this, &QFileDialog::currentChanged, this, &TExOpenPictureDialog::SelectionChanged);
    connect(PreviewButton, &QToolButton::clicked, this, &TExOpenPictureDialog::ShowPreview);
    connect(PaintBox, &TPicturePaintBox::doubleClicked, this, &TExOpenPictureDialog::ShowPreview);
}

TExOpenPictureDialog::~TExOpenPictureDialog() = default;

void TExOpenPictureDialog::showEvent(QShowEvent *event)
{
    // Picture, label and button are reset together, so a dialog that is shown again does not start
    // with the picture from its last run.
    m_picture = QImage();
    PictureLabel->setText(QStringLiteral("Grafik:"));
    PreviewButton->setEnabled(false);
    TDDFileDialog::showEvent(event);
}

void TExOpenPictureDialog::SelectionChanged(const QString &path)
{
    // Stays null unless every step below succeeds. An empty path, a rejected file and a failed
    // decode therefore all end in the same "no picture" state.
    QImage loaded;
    QByteArray bytes;
    // The preview reads what a user points at: a bounded regular file whose container holds
    // what it claims, before any decoder sees it.
    if (!path.isEmpty()
        && platform::ReadRegularFile(path, platform::kMaxInputFileBytes, bytes)
               == platform::BoundedRead::Read
        && platform::picture::CheckPictureBytes(bytes)) {
        // The buffer reads from `bytes` without owning it, so `bytes` has to outlive both buffer
        // and reader. The reader gets no file name and tells the format from the content.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A failed read may leave a partly filled image behind, which must not count as a picture.
        if (!reader.read(&loaded))
            loaded = QImage();
    }
    m_picture = loaded;
    if (m_picture.isNull()) {
        PictureLabel->setText(QStringLiteral("Grafik:"));
        PreviewButton->setEnabled(false);
    } else {
        // A 640 by 480 picture gives " (640x480)".
        PictureLabel->setText(
            QStringLiteral(" (%1x%2)").arg(m_picture.width()).arg(m_picture.height()));
        PreviewButton->setEnabled(true);
    }
    // Needed in both cases: the box reads m_picture through its pointer and does not notice the
    // change by itself.
    PaintBox->update();
}

void TExOpenPictureDialog::ShowPreview()
{
    // A double click on the paint box gets here even while the button is disabled.
    if (m_picture.isNull())
        return;
    TPreviewForm preview(this, m_picture);
    // Centred on the monitor; on a small one the window stays inside its work area.
    SetFormPosition(&preview, FormPosition::ScreenCenter);
    // The allowance is taken off the work area first: on 1024x600 an 800x800 preview becomes
    // 800x560. An empty area leaves the size as it is.
    const QRect area = ControlMonitorWorkArea(this);
    if (!area.isEmpty())
        preview.resize(preview.size().boundedTo(area.size() - PreviewFrameAllowance));
    // Placed after the resize, so that the position is worked out for the final size.
    PlaceForm(&preview, true);
    preview.exec();
}

// Builds a list of "label|masks" pairs joined by "|". The first pair covers all types of the kind
// at once and the following ones name single types.
std::string PictureDialogFilter(int kind)
{
    static const std::string suitePictures
        = "*.umf;*.jpg;*.jpeg;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf";
    static const std::string suiteTypes
        = "UI Metafile (*.umf)|*.umf|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|"
          "*.jpeg|JPEG Bilddatei (*.jpg)|*.jpg|JPEG Bilddatei (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|"
          "*.bmp|Symbole (*.ico)|*.ico|Erweiterte Metadateien (*.emf)|*.emf|Metadateien "
          "(*.wmf)|*.wmf";
    switch (kind) {
    case 0:
        return "Alle Dateien (" + suitePictures + ")|" + suitePictures + "|" + suiteTypes;
    case 1:
        return "Alle Dateien (*.png;" + suitePictures + ")|*.png;" + suitePictures
               + "|Portable Network Graphics (*.png)|*.png|" + suiteTypes;
    case 2:
        return "Fax-Dateien (*.sff)|*.sff";
    default:
        break;
    }
    // Every type the installed image readers know.
    std::string all;
    // Every entry starts with its own "|", so the text can be appended directly to the first pair.
    // For the formats bmp and png, `all` is "*.bmp;*.png" and `each` is "|BMP (*.bmp)|*.bmp|PNG
    // (*.png)|*.png".
    std::string each;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const std::string mask = "*." + format.toStdString();
        all += (all.empty() ? "" : ";") + mask;
        each += "|" + format.toUpper().toStdString() + " (" + mask + ")|" + mask;
    }
    return "Alle Grafiken (" + all + ")|" + all + each;
}

void ExecutePictureOpenDialog(std::string_view sizeKey,
                              std::string_view folderKey,
                              bool multiSelect,
                              int kind,
                              std::string &fileNames)
{
    TDDOpenPictureDialog dialog(DialogOwner());
    dialog.SizeKey = std::string(sizeKey);
    dialog.ShowDetails = false;
    dialog.DlgPosition = TDlgPosition::dlgpoOwnerFormCenter;
    dialog.SetFilter(PictureDialogFilter(kind));
    // An empty key means that no folder is remembered: it is neither read here nor written at the
    // end.
    if (!folderKey.empty())
        dialog.SetInitialDir(core::UserModeReadString(FileDialogFolderKey(folderKey), ""));
    dialog.SetMultiSelect(multiSelect);
    if (!dialog.Execute())
        return;
    const std::vector<std::string> chosen = dialog.Files();
    if (chosen.empty())
        return;
    if (multiSelect) {
        // Cleared only now that files were really chosen. Each path ends with CR LF, the last one
        // too.
        fileNames.clear();
        for (const std::string &file : chosen)
            fileNames += file + "\r\n";
    } else {
        fileNames = chosen.front();
    }
    if (!folderKey.empty()) {
        // With several files the folder of the first one is remembered for the next call.
        const std::string folder = platform::ExtractFilePath(chosen.front());
        if (!folder.empty())
            core::UserModeWriteString(FileDialogFolderKey(folderKey), folder);
    }
}

} // namespace widgets
