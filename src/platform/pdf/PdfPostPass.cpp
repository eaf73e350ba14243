// The qpdf headers ask which generation of their pointer type the code is written for.
#define POINTERHOLDER_TRANSITION 4

#include "platform/pdf/PdfPostPass.h"

#include "platform/files/AtomicFile.h"
#include "platform/picture/Graphic.h"
#include "platform/text/Cp1252.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::pdf {

namespace {

// A name beside the target that no file has, created empty and exclusively.
std::string reserveTempName(const std::string &target)
{
    // Keeping the name in the target's directory keeps both on one file system, which the later
    // rename needs. mkstemp writes the name it chose over the X characters in this buffer.
    std::string pattern = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw PdfError("Die PDF-Datei kann nicht geschrieben werden: " + target + " ("
                       + std::strerror(errno) + ")");
    // The finished file keeps the permissions the target had (mkstemp gives 0600).
    const int chmodded = ::fchmod(fd, replacementFileMode(Cp1252::fromUtf8(target)));
    // Saved at once, since close may overwrite errno before the message is built.
    const int saved = errno;
    ::close(fd);
    if (chmodded != 0) {
        // The caller has not received the name yet and so could not remove the file itself.
        std::remove(pattern.c_str());
        throw PdfError("Die PDF-Datei kann nicht geschrieben werden: " + target + " ("
                       + std::strerror(saved) + ")");
    }
    return pattern;
}

QPDFObjectHandle pdfText(std::string_view cp1252)
{
    return QPDFObjectHandle::newUnicodeString(Cp1252::toUtf8(cp1252));
}

// Accepts a stream whose raw bytes are themselves one JPEG in plain RGB. With two filters in a row
// the raw bytes would not be a JPEG, and a soft mask or a decode array ties further meaning to the
// samples, so such images are left alone.
bool isDctImage(QPDFObjectHandle stream)
{
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Image"))
        return false;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    // A filter may be written as a name or as an array; an array of one means the same as the
    // name.
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    return filter.isNameAndEquals("/DCTDecode")
           && dict.getKey("/ColorSpace").isNameAndEquals("/DeviceRGB") && !dict.hasKey("/SMask")
           && !dict.hasKey("/Decode");
}

// Qt's writer picks the JPEG quality of its images itself; each is encoded again at the
// quality asked for, with its size and colours as they are.
void reencodeJpegImages(QPDF &pdf, int quality)
{
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream() || !isDctImage(object))
            continue;
        // QByteArray::fromRawData does not copy, so this buffer has to live until the image is
        // decoded.
        const std::shared_ptr<Buffer> raw = object.getRawStreamData();
        const QImage image = QImage::fromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(raw->getBuffer()),
                                    qsizetype(raw->getSize())),
            "JPEG");
        // Data that Qt cannot decode stays in the file as it was.
        if (image.isNull())
            continue;
        const QByteArray jpeg = picture::EncodeJpeg(image, quality);
        // Replaces the data, the filter and its parameters (null: none). The other dictionary
        // entries, such as width, height and colour space, stay, so the new JPEG has to match
        // them.
        object.replaceStreamData(std::string(jpeg.constData(), std::size_t(jpeg.size())),
                                 QPDFObjectHandle::newName("/DCTDecode"),
                                 QPDFObjectHandle::newNull());
    }
}

} // namespace

// Makes the changes on the document in memory, writes it to a temporary file and renames that over
// the target. The target cannot be written in place, because qpdf still reads objects from it
// while the writer runs. Failures derived from std::exception reach the caller as PdfError.
void AddLinksAndInfo(std::string_view fileName,
                     const std::vector<PdfLink> &links,
                     const PdfInfo &info,
                     int jpegQuality,
                     const PdfViewerSettings &viewer)
{
    const std::string target = osPath(fileName);
    // Declared outside the try block so that the handlers can see it; empty means that there is no
    // temporary file to remove.
    std::string temp;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(target.c_str());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (const PdfLink &link : links) {
            // Links before a bad one have changed the document in memory but not the file.
            if (link.page < 0 || link.page >= int(pages.size()))
                throw PdfError("Die PDF-Datei hat keine Seite " + std::to_string(link.page + 1)
                               + ".");
            QPDFObjectHandle page = pages[std::size_t(link.page)].getObjectHandle();
            const QPDFObjectHandle::Rectangle box
                = pages[std::size_t(link.page)].getMediaBox().getArrayAsRectangle();
            // Page space counts upwards from the bottom edge.
            const double top = box.ury;
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
            action.replaceKey("/URI", QPDFObjectHandle::newString(Cp1252::toUtf8(link.uri)));
            QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
            annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
            // Flips the y axis and adds the origin of the media box, which need not be 0. On a box
            // from 0 to 842, a link with top 100 and bottom 120 gets the lower edge 842 - 120 =
            // 722 and the upper edge 842 - 100 = 742.
            annotation.replaceKey(
                "/Rect",
                QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box.llx + link.rect.left(),
                                                                       top - link.rect.bottom(),
                                                                       box.llx + link.rect.right(),
                                                                       top - link.rect.top())));
            // A border of width 0, so that viewers draw no frame around the link.
            annotation.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
            annotation.replaceKey("/A", action);
            // Annotations already on the page are kept; the array is created just where there is
            // none. The handle from getKey refers to the page's own array, so appending to it
            // changes the page.
            if (!page.hasKey("/Annots") || !page.getKey("/Annots").isArray())
                page.replaceKey("/Annots", QPDFObjectHandle::newArray());
            page.getKey("/Annots").appendItem(pdf.makeIndirectObject(annotation));
        }
        if (jpegQuality > 0)
            reencodeJpegImages(pdf, std::min(jpegQuality, 100));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle infoDict = trailer.getKey("/Info");
        // An existing dictionary is extended. A new one is made indirect, since the trailer has to
        // refer to /Info by reference.
        if (!infoDict.isDictionary()) {
            infoDict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", infoDict);
        }
        const std::pair<const char *, const std::string *> fields[] = {
            {"/Author", &info.author},
            {"/Title", &info.title},
            {"/Creator", &info.creator},
            {"/Subject", &info.subject},
            {"/Keywords", &info.keywords},
        };
        // An empty text leaves a value that is already in the file untouched.
        for (const auto &[key, value] : fields)
            if (!value->empty())
                infoDict.replaceKey(key, pdfText(*value));

        QPDFObjectHandle catalog = pdf.getRoot();
        if (viewer.fitWindow) {
            QPDFObjectHandle preferences = catalog.getKey("/ViewerPreferences");
            // Other viewer preferences survive. A new dictionary can be filled after it is put
            // into the catalog, because both handles share one object.
            if (!preferences.isDictionary()) {
                preferences = QPDFObjectHandle::newDictionary();
                catalog.replaceKey("/ViewerPreferences", preferences);
            }
            preferences.replaceKey("/FitWindow", QPDFObjectHandle::newBool(true));
        }
        if (!viewer.pageMode.empty())
            catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/" + viewer.pageMode));

        // Reserved this late so that failures in reading or editing leave no temporary file
        // behind.
        temp = reserveTempName(target);
        QPDFWriter writer(pdf, temp.c_str());
        writer.write();
        // The rename swaps the file in one step: a program opening the target gets either the old
        // file or the finished new one.
        if (std::rename(temp.c_str(), target.c_str()) != 0)
            throw PdfError("Die PDF-Datei kann nicht ersetzt werden: " + std::string(fileName)
                           + " (" + std::strerror(errno) + ")");
    } catch (const PdfError &) {
        if (!temp.empty())
            std::remove(temp.c_str());
        // Passed on as it is; PdfError is also a std::exception, and without this handler the next
        // one would wrap its message a second time.
        throw;
    } catch (const std::exception &e) {
        if (!temp.empty())
            std::remove(temp.c_str());
        throw PdfError("Die PDF-Datei " + std::string(fileName)
                       + " kann nicht erg\xE4nzt werden: " + Cp1252::fromUtf8(e.what()));
    }
}

} // namespace platform::pdf
