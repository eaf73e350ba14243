#pragma once

#include "output/ListJob.h"

#include <QPageLayout>

class QPdfWriter;

namespace output {

// The page margins of a list, in millimetres: room for a printer's unprintable edge and for
// holes punched on the left.
inline constexpr double ListMarginMm = 15.0;

// The page layout of a job: A4 (or `pageSize`) in the job's orientation with the list margins.
QPageLayout ListPageLayout(const ListJob &job,
                           const QPageSize &pageSize = QPageSize(QPageSize::A4));

// Lays a list job out on pages and paints it: the header text on the first page, the heads on
// every page, one line per row in the job font (and its second line), the footer text after
// the last row and "Seite N von M" at the foot of every page.
class ListPainter final
{
public:
    explicit ListPainter(const ListJob &job);
    // Paints every page onto the writer, whose page layout is set. Returns the page count.
    int paint(QPdfWriter &writer);

private:
    const ListJob &m_job;
};

} // namespace output
