#include "platform/richtext/NativeCodec.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace platform::native {

namespace {

// A page setup has the paper's two sides, four margins and two distances of header and footer.
constexpr int kMaxSetupNumbers = 8;
// 22 inches, the most the RTF reader takes for a side or margin.
constexpr int kMaxTwips = 31680;
// Column widths are kept in thousandths (of a pixel or per cent), so that a width read from
// twips comes back to the same twip.
constexpr double kWidthScale = 1000;
constexpr int kMaxWidth = 100000000;

} // namespace

bool PageRecord::empty() const
{
    return Setup.empty() && !TitlePage
           && std::all_of(
               Parts.begin(), Parts.end(), [](const QByteArray &p) { return p.isEmpty(); });
}

PageRecord pageOf(const QTextFrameFormat &root)
{
    PageRecord page;
    for (const QVariant &v : root.property(kRtfPageSetup).toList())
        page.Setup.push_back(v.toInt());
    if (page.Setup.size() > std::size_t(kMaxSetupNumbers))
        page.Setup.resize(std::size_t(kMaxSetupNumbers));
    page.TitlePage = root.boolProperty(kRtfTitlePage);
    for (std::size_t i = 0; i < page.Parts.size(); ++i)
        page.Parts[i] = root.property(kRtfPageParts[i]).toByteArray();
    return page;
}

void setPage(QTextFrameFormat &root, const PageRecord &page)
{
    if (!page.Setup.empty()) {
        QVariantList setup;
        for (const int v : page.Setup)
            setup.append(v);
        root.setProperty(kRtfPageSetup, setup);
    }
    if (page.TitlePage)
        root.setProperty(kRtfTitlePage, true);
    for (std::size_t i = 0; i < page.Parts.size(); ++i)
        if (!page.Parts[i].isEmpty())
            root.setProperty(kRtfPageParts[i], page.Parts[i]);
}

void writePage(ByteWriter &w, const PageRecord &page)
{
    w.i32(static_cast<std::int64_t>(page.Setup.size()));
    for (const int v : page.Setup)
        w.i32(std::clamp(v, -1, kMaxTwips));
    w.flag(page.TitlePage);
    for (const QByteArray &part : page.Parts)
        w.bytes(part);
}

PageRecord readPage(ByteReader &r)
{
    PageRecord page;
    const int numbers = r.ranged(0, kMaxSetupNumbers, "the page setup's numbers");
    for (int i = 0; i < numbers; ++i)
        page.Setup.push_back(r.ranged(-1, kMaxTwips, "a paper side or margin"));
    page.TitlePage = r.flag();
    for (QByteArray &part : page.Parts) {
        const std::string_view rtf = r.bytes();
        // Printing and saving read it as RTF, with the reader's own bounds.
        if (!rtf.empty() && !IsRtfText(rtf))
            r.fail("a header or footer that is no RTF");
        part = QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size()));
    }
    return page;
}

void writeColumnWidths(ByteWriter &w, const QList<QTextLength> &widths, int columns)
{
    w.flag(!widths.isEmpty());
    if (widths.isEmpty())
        return;
    for (int c = 0; c < columns; ++c) {
        // A column the constraints do not reach is left to the layout, as the engine does.
        const QTextLength width = c < widths.size() ? widths[c] : QTextLength();
        w.u8(static_cast<unsigned>(width.type()));
        w.i32(width.type() == QTextLength::VariableLength
                  ? 0
                  : std::clamp(std::llround(width.rawValue() * kWidthScale),
                               0LL,
                               static_cast<long long>(kMaxWidth)));
    }
}

QList<QTextLength> readColumnWidths(ByteReader &r, int columns)
{
    QList<QTextLength> widths;
    if (!r.flag())
        return widths;
    widths.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const auto type = r.enumeration<QTextLength::Type>(3, "column width kind");
        const int value = r.ranged(0, kMaxWidth, "a column width");
        widths.append(QTextLength(type, value / kWidthScale));
    }
    return widths;
}

} // namespace platform::native
