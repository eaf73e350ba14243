/*
 * Adds link areas and document information to a finished PDF through AddLinksAndInfo and checks
 * the result from outside, with the pdfinfo tool, so that program has to be on the path.
 * writeTwoPages supplies the input and run returns the tool's output. One test follows a
 * successful call down to the file mode, the other makes two calls that must throw and compares
 * the bytes before and after.
 */
#include "platform/pdf/PdfPostPass.h"

#include "support/TempDir.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace platform::pdf;
using testsupport::TempDir;

// The painter is declared after the writer and so destroyed first, which ends the painting while
// the writer still exists. The PDF is complete once the function returns.
void writeTwoPages(const std::string &path)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(100, 100, "Seite eins");
    writer.newPage();
    painter.drawText(100, 100, "Seite zwei");
}

// Uses EXPECT rather than ASSERT because the function returns a value, and a fatal assertion can
// only return from a void function. After a failure the caller still gets whatever was printed.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfPostPass, LinksAndInformationReachTheFile)
{
    TempDir dir;
    const std::string pdf = dir.file("brief.pdf");
    writeTwoPages(pdf);
    ::chmod(pdf.c_str(), 0640);
    // Pages count from 0 here, while pdfinfo counts from 1. The texts go in as single bytes, \xFC
    // for ü, and must come out as UTF-8.
    AddLinksAndInfo(pdf,
                    {{0, QRectF(56, 56, 200, 20), "https://example.org/eins"},
                     {1, QRectF(56, 700, 100, 20), "https://example.org/zwei?a=1&b=2"}},
                    {"Windows User", "Rechnung M\xFCller", "Vantor-QZ", "Betreff", "Schl\xFCssel"});
    const QString info = run("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Windows User"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8("Title:\\s+Rechnung Müller"))));
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Vantor-QZ")));
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+Betreff")));
    EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8("Keywords:\\s+Schlüssel"))));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2")));
    const QString urls = run("pdfinfo", {"-url", QString::fromStdString(pdf)});
    EXPECT_TRUE(
        urls.contains(QRegularExpression("\\n\\s*1\\s+Annotation\\s+https://example.org/eins")))
        << urls.toStdString();
    // The question mark is escaped since a bare one would make the preceding letter optional. The
    // ampersand must survive unchanged.
    EXPECT_TRUE(urls.contains(
        QRegularExpression("\\n\\s*2\\s+Annotation\\s+https://example.org/zwei\\?a=1&b=2")));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions set before the call.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PdfPostPass, AFailureLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string pdf = dir.file("brief.pdf");
    writeTwoPages(pdf);
    const std::string before = testsupport::readFileBytes(pdf);
    // A page the document does not have.
    EXPECT_THROW(AddLinksAndInfo(pdf, {{5, QRectF(0, 0, 10, 10), "https://x"}}, {}), PdfError);
    EXPECT_EQ(testsupport::readFileBytes(pdf), before);
    // No PDF at all.
    const std::string text = dir.file("text.pdf");
    testsupport::writeFileBytes(text, "kein PDF");
    EXPECT_THROW(AddLinksAndInfo(text, {}, {"a", "b", "c", "d", "e"}), PdfError);
    EXPECT_EQ(testsupport::readFileBytes(text), "kein PDF");
    // Nothing else was left in the folder.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 2);
}

} // namespace
