#pragma once

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// What a poppler tool prints for a PDF file: `pdftotext -layout` (`pdfText`) or `pdfinfo`
// (`pdfInfo`); empty when it cannot read the file.
inline std::string popplerOutput(const QString &tool, QStringList arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().toStdString();
}
inline std::string pdfText(const std::string &pdf)
{
    return popplerOutput(QStringLiteral("pdftotext"),
                         {"-layout", QString::fromStdString(pdf), "-"});
}
inline std::string pdfInfo(const std::string &pdf)
{
    return popplerOutput(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
}

// One word of poppler's text extraction: page (from 1), word, box in points from the page's
// top-left corner.
struct PdfWord
{
    int page;
    QString text;
    QRectF box;
};

// The words of a PDF file with their boxes, as `pdftotext -bbox` reads them.
inline std::vector<PdfWord> pdfWords(const std::string &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfWord> out;
    int page = 0;
    const QRegularExpression re(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        out.push_back({page,
                       m.captured(5),
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace testsupport
