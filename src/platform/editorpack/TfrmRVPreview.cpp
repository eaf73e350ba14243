/*
 * Shows the pages of a print component as a column of images in a scroll area. SetPrint leads to
 * rebuildPages, which makes one label per page, and then to renderPages, which draws each page at
 * the percentage from ZoomPercent. A change of zoom, or a resize of the view under a fitting zoom,
 * repeats only the drawing; the page setup formats the pages again and rebuilds the labels.
 * m_pages and m_images run in parallel, with page n at index n - 1. Scrolling only updates the
 * current page and its label.
 */
#include "platform/editorpack/TfrmRVPreview.h"

#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The combo's data for the two fitting zooms; fixed percentages are stored as themselves.
constexpr int kWholePage = -1;
// Both fitting values are negative, which is how ZoomPercent and eventFilter tell them from a
// percentage.
constexpr int kPageWidth = -2;
// Used for the spacing and margins of the page column as well as in the sums of ZoomPercent and
// updateCurrentPage, which would drift from the layout if the two differed.
constexpr int kPageGap = 12;

QString withoutAccelerator(int text)
{
    return RvaQText(text).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

} // namespace

// m_pagesHost is created without a parent; the scroll area takes ownership of it in setWidget.
// Print stays disabled until SetPrintEnabled, and page setup stays hidden until SetPageSetup
// supplies a callback.
TfrmRVPreview::TfrmRVPreview(QWidget *parent)
    : QDialog(parent)
    , m_zoom(new QComboBox(this))
    , m_firstPage(new QPushButton(RvaQText(rvam::PreviewFirstPage), this))
    , m_printButton(new QPushButton(RvaQText(rvam::FilePrint), this))
    , m_pageSetupButton(new QPushButton(RvaQText(rvam::FilePageSetup), this))
    , m_pageLabel(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_pagesHost(new QWidget)
    , m_pagesLayout(new QVBoxLayout(m_pagesHost))
{
    setObjectName(QStringLiteral("frmRVPreview"));
    setWindowTitle(RvaQText(rvam::PreviewTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_zoom->setObjectName(QStringLiteral("cmbZoom"));
    m_zoom->setAccessibleName(withoutAccelerator(rvam::PreviewZoom));
    m_firstPage->setObjectName(QStringLiteral("btnFirst"));
    m_printButton->setObjectName(QStringLiteral("btnPrint"));
    m_pageSetupButton->setObjectName(QStringLiteral("btnPageSetup"));
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_scroll->setObjectName(QStringLiteral("sbPages"));
    m_scroll->setAccessibleName(RvaQText(rvam::PreviewTitle));
    m_printButton->setEnabled(false);
    m_pageSetupButton->setVisible(false);

    for (int percent : {25, 50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    m_zoom->addItem(RvaQText(rvam::PreviewWholePage), kWholePage);
    m_zoom->addItem(RvaQText(rvam::PreviewPageWidth), kPageWidth);
    // Chosen before the signal is connected, so this doesn't trigger a drawing.
    m_zoom->setCurrentIndex(m_zoom->findData(kWholePage));

    auto *zoomLabel = new QLabel(RvaQText(rvam::PreviewZoom), this);
    zoomLabel->setBuddy(m_zoom);
    auto *close = new QPushButton(RvaQText(rvam::PreviewClose), this);
    close->setObjectName(QStringLiteral("btnClose"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_printButton);
    bar->addWidget(m_pageSetupButton);
    bar->addWidget(m_firstPage);
    bar->addSpacing(12);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    bar->addSpacing(12);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    bar->addWidget(close);

    m_pagesLayout->setSpacing(kPageGap);
    m_pagesLayout->setContentsMargins(kPageGap, kPageGap, kPageGap, kPageGap);
    m_pagesLayout->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(m_pagesHost);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    // the paper is shown on the dark background of a viewer, in either palette
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // a usable size that still fits a small screen
    QSize size(760, 640);
    // With 1024 x 600 available, the height is limited to 540 and the width stays 760.
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
    // A resize of the viewport doesn't reach this dialog's own events, so it is watched through
    // eventFilter.
    m_scroll->viewport()->installEventFilter(this);

    // Nothing is printed here: the button closes the dialog as accepted, and the caller acts on
    // that.
    connect(m_printButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_firstPage, &QPushButton::clicked, this, &TfrmRVPreview::FirstPage);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &TfrmRVPreview::renderPages);
    connect(m_pageSetupButton, &QPushButton::clicked, this, [this] {
        if (!m_pageSetup)
            return;
        // The callback may change paper or margins and with them the number of pages. Hence the
        // order: settings, then formatting, then new labels.
        m_pageSetup();
        if (m_print)
            m_print->FormatPages();
        rebuildPages();
    });
    connect(m_scroll->verticalScrollBar(),
            &QScrollBar::valueChanged,
            this,
            &TfrmRVPreview::updateCurrentPage);
    updateCurrentPage();
}

// The pointer is kept but not owned, so the component must outlive its use here or be replaced;
// null empties the view. FormatPages is not called on this path.
void TfrmRVPreview::SetPrint(TRVPrint *print)
{
    m_print = print;
    rebuildPages();
}

// The explicit update is needed because the scroll bar sends no signal if it already stands at 0.
void TfrmRVPreview::FirstPage()
{
    m_scroll->verticalScrollBar()->setValue(0);
    m_current = m_pages.empty() ? 0 : 1;
    updateCurrentPage();
}

void TfrmRVPreview::SetPrintEnabled(bool enabled)
{
    m_printButton->setEnabled(enabled);
}

// An empty function hides the button again.
void TfrmRVPreview::SetPageSetup(std::function<void()> pageSetup)
{
    m_pageSetup = std::move(pageSetup);
    m_pageSetupButton->setVisible(static_cast<bool>(m_pageSetup));
}

// A fixed zoom is returned as it is; without pages or a usable paper size a fitting zoom counts as
// 100. Otherwise the paper is fitted into the viewport less a gap on each side: a viewport of 724
// x 824 leaves 700 x 800, so paper of 800 x 1000 gives 87 for page width and 80 for whole page.
int TfrmRVPreview::ZoomPercent() const
{
    const int chosen = m_zoom->currentData().toInt();
    if (chosen > 0)
        return chosen;
    if (!m_print || m_print->PagesCount() == 0)
        return 100;
    const QSizeF paper = m_print->pagination().pageSize();
    if (paper.isEmpty())
        return 100;
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    double factor = room.width() / paper.width();
    if (chosen == kWholePage)
        factor = std::min(factor, room.height() / paper.height());
    // Rounding down keeps the page from exceeding the room. The lower bound also catches a
    // viewport smaller than its gaps, where the factor would be negative.
    return std::clamp(static_cast<int>(std::floor(factor * 100)), 10, 400);
}

// Pages count from 1; a number outside the drawn pages gives a null image.
QImage TfrmRVPreview::PageImage(int pageNo) const
{
    if (pageNo < 1 || pageNo > static_cast<int>(m_images.size()))
        return {};
    return m_images[static_cast<std::size_t>(pageNo - 1)];
}

bool TfrmRVPreview::eventFilter(QObject *watched, QEvent *event)
{
    // the fitting zooms follow the room the view has, which is known only after the layout
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize
        && m_zoom->currentData().toInt() < 0 && ZoomPercent() != m_renderedPercent)
        renderPages();
    // The event is only observed, so it is passed on in each case. Comparing with
    // m_renderedPercent above spares a drawing of all pages when the resize doesn't change the
    // whole percentage.
    return QDialog::eventFilter(watched, event);
}

void TfrmRVPreview::rebuildPages()
{
    // Deleting a label also removes it from the layout.
    for (QLabel *page : m_pages)
        delete page;
    m_pages.clear();
    const int count = m_print ? m_print->PagesCount() : 0;
    for (int i = 1; i <= count; ++i) {
        auto *page = new QLabel(m_pagesHost);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        page->setAccessibleName(RvaQText(rvam::PreviewPageOf).arg(i).arg(count));
        m_pagesLayout->addWidget(page, 0, Qt::AlignHCenter);
        m_pages.push_back(page);
    }
    m_current = count > 0 ? 1 : 0;
    renderPages();
}

// Draws all pages again at the current zoom. The old images go first, so PageImage returns nothing
// stale when there is no component or page.
void TfrmRVPreview::renderPages()
{
    m_images.clear();
    if (!m_print || m_pages.empty()) {
        updateCurrentPage();
        return;
    }
    m_renderedPercent = ZoomPercent();
    const double factor = m_renderedPercent / 100.0;
    const QSizeF paper = m_print->pagination().pageSize();
    // The images are made in device pixels: paper 800 wide at 50 % on a screen with ratio 2 gives
    // 800 pixels, shown 400 wide.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(paper.width() * factor * ratio),
                       qRound(paper.height() * factor * ratio));
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // the paper is white whatever the palette, as it will be printed
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is copied and converted.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // With this scale DrawPage works in the units of the paper size, whatever the zoom or
            // screen.
            painter.scale(factor * ratio, factor * ratio);
            m_print->DrawPage(static_cast<int>(i) + 1, painter, true);
        }
        m_images.push_back(image);
        QPixmap pixmap = QPixmap::fromImage(image);
        // Without the ratio the label would treat device pixels as logical ones and show the page
        // too large on a dense screen.
        pixmap.setDevicePixelRatio(ratio);
        m_pages[i]->setPixmap(pixmap);
        m_pages[i]->setFixedSize(pixmap.deviceIndependentSize().toSize());
    }
    updateCurrentPage();
}

// Derives the page from the scroll position each time and discards the earlier m_current. With
// pages but no images yet it settles on page 1.
void TfrmRVPreview::updateCurrentPage()
{
    const int count = PageCount();
    m_current = 0;
    if (count > 0 && !m_images.empty()) {
        // the current page is the one at the top of the view; the pages are all the same height
        // and stacked with the layout's gaps, which holds before the layout has run as well
        const int pageHeight = qRound(m_images.front().height() / devicePixelRatioF()) + kPageGap;
        const int top = m_scroll->verticalScrollBar()->value();
        // With pages 800 high and a gap of 12, a scroll value of 900 gives 900 / 812 + 1 = 2. The
        // clamp holds the result within the existing pages.
        m_current = std::clamp(top / std::max(pageHeight, 1) + 1, 1, count);
    } else if (count > 0) {
        m_current = 1;
    }
    m_pageLabel->setText(count > 0 ? RvaQText(rvam::PreviewPageOf).arg(m_current).arg(count)
                                   : QString());
    m_firstPage->setEnabled(count > 0);
}

} // namespace platform
