#pragma once

// The long letter the print benchmarks lay out as pages, and the plain side of their ratios:
// QTextDocument's own paged layout of a copy, on A4 with the print margins.

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichPagination.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace benchsupport {

// Fills `editor` with `paragraphs` paragraphs of `text` (its %1 is the paragraph's number), the
// text of every tenth followed by a link " Verweis" in a jump style of its own.
// `after(writer, n)` adds what follows paragraph n, if anything.
template<class After>
void fillLinkedParagraphs(platform::RichEditor &editor,
                          int paragraphs,
                          const QString &text,
                          After &&after)
{
    platform::TextStyle link = editor.styles().TextStyles[0];
    link.Jump = true;
    editor.styles().TextStyles.push_back(link);
    platform::RichDocument &doc = editor.richDocument();
    for (int n = 0; n < paragraphs; ++n) {
        platform::ItemWriter w(doc, platform::DocumentPart{});
        w.addText(text.arg(n), 0, 0, true);
        if (n % 10 == 0)
            w.addText(QStringLiteral(" Verweis"), 1, 0, false, "https://example.org/");
        after(w, n);
    }
}

// A4 in the layout's units (screen pixels) and the print margin of 20 mm.
struct PrintPage
{
    QSizeF size;
    qreal margin = 0;
};

inline PrintPage a4WithPrintMargins()
{
    const double ppi = platform::RichPagination::screenPixelsPerInch();
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return {page.fullRect(QPageLayout::Inch).size() * ppi, 20 * ppi / 25.4};
}

// A copy of `source` that QTextDocument lays out as pages of `page`.
inline std::unique_ptr<QTextDocument> pagedCopy(const QTextDocument &source, const PrintPage &page)
{
    std::unique_ptr<QTextDocument> copy(source.clone());
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setMargin(page.margin);
    copy->rootFrame()->setFrameFormat(root);
    copy->setPageSize(page.size);
    return copy;
}

} // namespace benchsupport
