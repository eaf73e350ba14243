#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace platform {

class TRVPrint;

// Shows the formatted pages of a print component one below the other at a zoom. Printing
// from it closes it with Accepted, so the caller starts the print job; closing otherwise
// gives Rejected.
class TfrmRVPreview final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRVPreview(QWidget *parent = nullptr);

    // The component whose pages are shown; it must be formatted and may go away first.
    void SetPrint(TRVPrint *print);
    // Scrolls to the first page and makes it the current one.
    void FirstPage();
    // The print button works only when the caller has a print command to run on OK.
    void SetPrintEnabled(bool enabled);
    // Shows a page-setup button that runs this; the pages are formatted again afterwards,
    // since the setup may change paper and margins. An empty function hides the button.
    void SetPageSetup(std::function<void()> pageSetup);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int CurrentPage() const { return m_current; }
    // The zoom in percent that the pages are drawn at.
    int ZoomPercent() const;
    // The drawn picture of a page (1-based); a null image outside the pages.
    QImage PageImage(int pageNo) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildPages();
    void renderPages();
    void updateCurrentPage();

    QPointer<TRVPrint> m_print;
    std::function<void()> m_pageSetup;
    QComboBox *m_zoom;
    QPushButton *m_firstPage;
    QPushButton *m_printButton;
    QPushButton *m_pageSetupButton;
    QLabel *m_pageLabel;
    QScrollArea *m_scroll;
    QWidget *m_pagesHost;
    QVBoxLayout *m_pagesLayout;
    std::vector<QLabel *> m_pages;
    std::vector<QImage> m_images;
    int m_current = 0;
    int m_renderedPercent = 0;
};

} // namespace platform
