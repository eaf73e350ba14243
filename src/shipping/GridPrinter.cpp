#include "shipping/GridPrinter.h"

#include "controls/dbgrid/TI_DBGrid.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UserMode.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/paint/CanvasColors.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/TrimText.h"
#include "settings/Settings.h"
#include "shipping/CsvExport.h"
#include "shipping/Logging.h"
#include "shipping/PdfWait.h"
#include "ui/CheckBox.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <exception>
#include <memory>

namespace shipping {

namespace {

// The workstation's printer-dialog switch for the time of the print job.
class PrinterDialogSwitch final
{
public:
    explicit PrinterDialogSwitch(bool on)
        : m_saved(settings::Settings().UserPrinterDef.UsePrinterDialog)
    {
        settings::Settings().UserPrinterDef.UsePrinterDialog = on;
    }
    ~PrinterDialogSwitch() { settings::Settings().UserPrinterDef.UsePrinterDialog = m_saved; }
    PrinterDialogSwitch(const PrinterDialogSwitch &) = delete;
    PrinterDialogSwitch &operator=(const PrinterDialogSwitch &) = delete;

private:
    bool m_saved;
};

} // namespace

void ShowGridPrinter(const TGridPrinterRequest &request, TReportGridResult &result)
{
    result.Code = GridPrinterNothingPrinted;
    platform::DataSet *dataSet = request.dataSet;
    if (!dataSet || !dataSet->active() || dataSet->recordCount() == 0) {
        result.Code = GridPrinterNoData;
        return;
    }
    result.Flags = request.flags;
    // Released by a posted message, as the dialog may still be on its way out.
    auto *form = new TFGridPrinterClass(nullptr);
    form->Setup(request, result);
    if (!(request.flags & gpShowDialog)) {
        form->RunJobs(result, {});
    } else {
        const int modalResult = form->exec();
        if (modalResult == 2) {
            result.Code = GridPrinterCancelled;
            result.Flags = 0;
        } else {
            result = form->Result();
        }
    }
    form->deleteLater();
}

int VisibleColumnCount(widgets::TI_CustomDBGrid &grid)
{
    int count = 0;
    widgets::TDBGridColumns &columns = grid.Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns.Items(i)->Visible())
            ++count;
    }
    return std::max(count, 3);
}

platform::Font GridPrinterTextFont()
{
    platform::Font font;
    std::vector<std::string> parts = core::SplitText(
        ",", core::UserModeReadString(GridPrinterFontKey, GridPrinterFontDefault, {}, true));
    if (parts.size() < 4)
        parts.resize(4);
    font.setName(parts[0]);
    font.setSize(static_cast<int>(platform::StrToIntDef(records::TrimText(parts[1]), 10)));
    if (!parts[2].empty()) {
        const std::optional<platform::TColor> color
            = platform::StringToColor(records::TrimText(parts[2]));
        if (!color)
            return font;
        font.setColor(*color);
    }
    if (parts[3].find("bold") != std::string::npos)
        font.setStyle(font.Style() | platform::fsBold);
    return font;
}

namespace {

// RTF with every character in the font; its other formatting (paragraphs, tables, links)
// stays. The font's style replaces the runs' own emphasis, so the header and footer print in
// the one font the list text asks for.
std::string RtfInFont(const std::string &rtf, const platform::Font &font)
{
    // Text that already is our own writer's output in this font stays byte for byte, so that
    // converting a header twice (the main form, then the job) does not change its bytes.
    const platform::TRtfWriter writer(font);
    if (writer.Write(platform::RtfToPlainText(rtf)) == rtf)
        return rtf;

    const std::unique_ptr<QTextDocument> document = platform::ReadRtfDocument(rtf);
    const QFont qfont = font.toQFont();
    document->setDefaultFont(qfont);
    QTextCharFormat format;
    format.setFontFamilies({platform::Cp1252::toQString(font.Name())});
    format.setFontPointSize(font.Size());
    format.setFontWeight(font.hasStyle(platform::fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.hasStyle(platform::fsItalic));
    format.setFontUnderline(font.hasStyle(platform::fsUnderline));
    format.setFontStrikeOut(font.hasStyle(platform::fsStrikeOut));
    format.setForeground(platform::toQColor(font.Color()));
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    // Empty paragraphs carry the font too, for text typed into them later.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        at.mergeBlockCharFormat(format);
    }
    return platform::WriteRtf(*document);
}

} // namespace

void TextToRTF(const std::string &text, platform::Stream *stream, std::string &rtf)
{
    try {
        const platform::Font font = GridPrinterTextFont();
        rtf = platform::IsRtfText(text) ? RtfInFont(text, font)
                                        : platform::TRtfWriter(font).Write(text);
        if (stream) {
            stream->setSize(0);
            stream->setPosition(0);
            stream->writeBuffer(rtf);
            stream->setPosition(0);
        }
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "Turning a header or footer text into RTF failed:"
                              << platform::exceptionText(e);
    }
}

std::string TempLayoutPath()
{
    // One per process of every workstation sharing the program folder: two programs open at
    // the same time must not restore or delete each other's copy.
    return core::PluginsTempFolder() + "TMP" + platform::machineProcessTag();
}

std::uint16_t TFGridPrinterClass::ComposeFlags() const
{
    const auto ticked = [](const widgets::TsCheckBox *box) {
        return box->isVisibleTo(box->parentWidget()) && box->Checked();
    };
    std::uint16_t flags = 0;
    if (m_flags & gpNoSecondLine)
        flags = gpNoSecondLine;
    if (ticked(checkprint))
        flags = gpPrint | gpForcePrinterSelect;
    if (ticked(checkPDF))
        flags |= gpPdf | gpPdfWait;
    if (ticked(checkPDFOpen)) {
        flags &= static_cast<std::uint16_t>(~(gpPdfWait | gpPdfOpen));
        flags |= gpPdfOpen;
    }
    if (m_flags & gpNeverWaitPdf)
        flags &= static_cast<std::uint16_t>(~gpPdfWait);
    if (ticked(checkCSV)) {
        flags |= gpCsv;
        if (ticked(checkCSVOpen))
            flags |= gpCsv | gpCsvOpen;
    }
    return flags;
}

void TFGridPrinterClass::RunJobs(TReportGridResult &result, const TOutputProgress &progress)
{
    result = m_result;
    result.Code = GridPrinterNothingPrinted;
    const auto finish = [&] { m_result = result; };
    m_runFailed = false;
    if (!m_dataSet || !m_dataSet->active() || m_dataSet->recordCount() == 0 || !m_grid) {
        finish();
        return;
    }
    const bool noSecondLine = (m_flags & gpNoSecondLine) != 0;
    TSpoolGridRequest request;
    request.leftStartSecond = noSecondLine ? 0 : 2;
    request.textLayout = m_textLayout;
    request.currentRowOnly = m_currentRowOnly != 0;
    request.progress = progress;
    request.rowCallback = m_rowCallback;
    request.landscape = true;
    request.headerFooter = [this](TExtSpooler &spooler) { WriteHeaderFooter(spooler); };
    request.secondLine = m_extraCallbacks.empty() ? TGridExtraCallback() : m_extraCallbacks.front();
    request.rightEndSecond = noSecondLine ? 0 : VisibleColumnCount(*m_grid);
    const auto jobEnded = [&] {
        if (PG)
            PG->setValue(PG->maximum());
    };
    try {
        if (m_flags & gpPrint) {
            PrinterDialogSwitch dialogSwitch((m_flags & gpForcePrinterSelect) != 0);
            // The print job carries the list's caption too, so that the output program can
            // name the list by it when the printer refuses it.
            ExtSpooler().SetListCaption(m_caption);
            TStandardTableSpoolResult job;
            request.kind = JobKindPrint;
            request.pdfMode = PdfModeNone;
            ExtSpooler().SpoolDataGrid(*m_grid, request, job);
            // A job that was not written (selection cancelled) leaves it to no other job.
            ExtSpooler().SetListCaption({});
            result.Code = job.Code;
            m_runFailed = job.Failed;
            jobEnded();
        }
        // After "&Abbrechen" or a job that could not be written the run ends: no further job
        // gets the rows left over.
        if ((m_flags & gpPdf) && !m_cancelMark && !m_runFailed) {
            ExtSpooler().SetListCaption(m_caption);
            TStandardTableSpoolResult job;
            request.printName = m_printName;
            request.kind = JobKindListPdf;
            request.pdfMode = (m_flags & gpPdfOpen) ? PdfModeAutoOpen : PdfModeFile;
            ExtSpooler().SpoolDataGrid(*m_grid, request, job);
            result.FileName = job.FileName;
            m_runFailed = job.Failed;
            jobEnded();
            if (!result.FileName.empty())
                ShowPDFResult(result.FileName, (m_flags & gpPdfWait) == 0);
        }
        if ((m_flags & gpCsv) && !m_cancelMark && !m_runFailed) {
            try {
                TExportCSVTableClassA exportRun(*m_grid,
                                                m_textLayout,
                                                m_extraCallbacks,
                                                (m_flags & gpCsvOpen) != 0,
                                                progress,
                                                m_csvFileName);
            } catch (const std::exception &e) {
                qCWarning(lcShipping)
                    << "The CSV export to" << platform::Cp1252::toQString(m_csvFileName)
                    << "failed:" << platform::exceptionText(e);
            }
            jobEnded();
        }
    } catch (const std::exception &e) {
        // A failing job ends the run; the jobs report their own failures.
        qCWarning(lcShipping) << "The print and export run of grid" << m_grid->objectName()
                              << "ended on a failure:" << platform::exceptionText(e);
    }
    if (m_runFailed) {
        // Reported by the spooler; the caller sees the run as cancelled.
        result.Code = GridPrinterCancelled;
        result.Flags = 0;
        result.FileName.clear();
    }
    finish();
}

void TFGridPrinterClass::WriteHeaderFooter(TExtSpooler &spooler)
{
    platform::DbTable &job = spooler.Spool();
    TextToRTF(m_headerText, nullptr, m_headerText);
    job.fieldByName("HTEXT").setAsBytes(m_headerText);

    std::string footer;
    if (m_rowCallback) {
        platform::MemoryStream stream;
        m_rowCallback(m_dataSet, 2, &stream);
        m_footerText = stream.bytes();
        TextToRTF(m_footerText, &stream, footer);
        job.fieldByName("FTEXT").setAsBytes(stream.bytes());
    } else {
        TextToRTF(m_footerText, nullptr, m_footerText);
        job.fieldByName("FTEXT").setAsBytes(m_footerText);
    }
    job.fieldByName("Footer").setAsBoolean(true);
    job.fieldByName("Header").setAsBoolean(true);
}

void TFGridPrinterClass::StepProgress(bool &cancel)
{
    QCoreApplication::processEvents();
    if (PG->value() >= PG->maximum())
        PG->setValue(1);
    PG->setValue(PG->value() + 1);
    cancel = m_cancelMark;
}

} // namespace shipping
