/*
 * Gives a row's long text a document on disk, tracked by the name of a temp copy, the name of a
 * source file and a state. Names for copies come from one generator, which makes the run's folder
 * on first use and claims a name by creating an empty file that the copy then fills. The folder,
 * the number counter and the tick source are shared by the whole process under one mutex. The last
 * functions write and read an add-message in a stream as a fixed header followed by an array of
 * values.
 */
#include "controls/stringgrid/OrderL2Data.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/Variant2Stream.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/LittleEndian.h"
#include "platform/files/SharedFile.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace widgets {

namespace {

constexpr std::uint32_t AddMessageHeader[5] = {636178, 33232, 1231, 11311, 623};
constexpr int AddMessageValues = 21;
constexpr std::uint32_t MaxTempNumber = 0x3FFFFFFF;
// Names tried before a folder full of copies is given up.
constexpr int MaxNameAttempts = 100000;

std::mutex g_mutex;
std::function<std::uint32_t()> g_tickSource;

std::uint32_t tickCount()
{
    if (g_tickSource)
        return g_tickSource();
    // Milliseconds since boot cut to 32 bits, so the count wraps after about 49.7 days. It only
    // picks the first folder name to try and need not be unique.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000
                                      + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000);
}

// The run's folder, removed with everything in it when the program ends.
struct TempFolderOwner
{
    std::string folder;
    ~TempFolderOwner()
    {
        if (!folder.empty())
            core::DeleteFolderTree(folder, true); // errors at the end are of no use to anyone
    }
};

TempFolderOwner &owner()
{
    static TempFolderOwner instance;
    return instance;
}

std::string makeTempFolder()
{
    const std::string base = core::TempFolder() + "_L2_Temp/";
    std::error_code ec;
    std::filesystem::create_directories(platform::osPath(base), ec);
    std::uint32_t tick = tickCount();
    // The folder is ours only when we made it: another run that started in the same
    // millisecond has the number, so the next one is tried.
    for (int attempt = 0; attempt < 10000; ++attempt, ++tick) {
        const std::string folder = base + std::to_string(tick) + "/";
        if (::mkdir(platform::osPath(folder).c_str(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            throw std::runtime_error("Ordner " + folder + " kann nicht angelegt werden: "
                                     + platform::osErrorText(errno));
    }
    throw std::runtime_error("Kein freier Ordner in " + base + ".");
}

std::uint32_t &tempNumber()
{
    static std::uint32_t number = [] {
        std::random_device device;
        return std::uniform_int_distribution<std::uint32_t>(0, MaxTempNumber - 1)(device);
    }();
    return number;
}

} // namespace

std::string L2TempFolder()
{
    std::lock_guard lock(g_mutex);
    TempFolderOwner &folder = owner();
    if (folder.folder.empty())
        folder.folder = makeTempFolder();
    return folder.folder;
}

std::string NewL2TempName(const std::string &prefix)
{
    // L2TempFolder takes the same non-recursive mutex, so it has to return before the lock below
    // is taken; the other order would deadlock. The number is appended straight to the prefix:
    // "x_" and 7 give "x_7.RVF".
    const std::string start = prefix.empty() ? L2TempFolder() : prefix;
    core::EnsureFileFolder(start);
    std::lock_guard lock(g_mutex);
    std::uint32_t &n = tempNumber();
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const std::string name = start + std::to_string(n) + ".RVF";
        n = (n + 1) % MaxTempNumber;
        // The name is ours once its file is, made exclusively: neither the next call nor
        // another program that uses the prefix can take it meanwhile.
        const int fd
            = ::open(platform::osPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw std::runtime_error(
                "Datei " + name + " kann nicht angelegt werden: " + platform::osErrorText(errno));
    }
    throw std::runtime_error("Kein freier Name f\xFCr eine Langtext-Kopie in " + start + ".");
}

void CopyL2File(const std::string &source, const std::string &target)
{
    core::CopyFileBusy(source, target);
}

void setL2TickSourceForTests(std::function<std::uint32_t()> source)
{
    // makeTempFolder calls the source with this mutex held, so the source must not call back into
    // the name functions. It is asked only while the run has no folder yet.
    std::lock_guard lock(g_mutex);
    g_tickSource = std::move(source);
}

void TOrderL2Data::Clear()
{
    TempFileName.clear();
    SourceFileName.clear();
    State = StateNone;
}

bool TOrderL2Data::HasData()
{
    // The deleted state wins over names that are still set. The disk is not looked at, so this can
    // be true while CurrentFileName finds no file.
    return State != StateDeleted && !(TempFileName.empty() && SourceFileName.empty());
}

void TOrderL2Data::LoadFromFile(const std::string &fileName)
{
    if (!core::FileExists(fileName))
        return;
    TempFileName = NewL2TempName();
    CopyL2File(fileName, TempFileName);
    State = StateLoaded;
}

void TOrderL2Data::CopyToNewTemp(std::string &fileName)
{
    CopyToTemp({}, fileName);
}

void TOrderL2Data::CopyToTemp(const std::string &prefix, std::string &fileName)
{
    // Cleared first and set only after the copy is done, so the caller is left with an empty name
    // when there is no document or a step throws.
    fileName.clear();
    std::string current;
    CurrentFileName(current);
    if (current.empty())
        return;
    const std::string name = NewL2TempName(prefix);
    CopyL2File(current, name);
    fileName = name;
}

void TOrderL2Data::CurrentFileName(std::string &fileName)
{
    // The temp copy wins over the source, and a name whose file is gone is passed over: with the
    // copy deleted, the source is returned if it exists.
    if (!TempFileName.empty() && core::FileExists(TempFileName))
        fileName = TempFileName;
    else if (!SourceFileName.empty() && core::FileExists(SourceFileName))
        fileName = SourceFileName;
    else
        fileName.clear();
}

void TOrderL2Data::Assign(const TCustomL2Data &source)
{
    if (const auto *order = dynamic_cast<const TOrderL2Data *>(&source)) {
        // Only the names and the state are copied, so both objects then refer to the same temp
        // file, and DeleteTemp on one removes it for the other as well. Data of another class
        // changes nothing here.
        TempFileName = order->TempFileName;
        SourceFileName = order->SourceFileName;
        State = order->State;
    }
}

void TOrderL2Data::DeleteTemp()
{
    if (!TempFileName.empty())
        core::DeleteFileIfExists(TempFileName);
}

void EnsureL2TempCopy(TOrderL2Data &data, std::string &fileName)
{
    if (data.TempFileName.empty()) {
        data.TempFileName = NewL2TempName();
        if (!data.SourceFileName.empty() && core::FileExists(data.SourceFileName)) {
            CopyL2File(data.SourceFileName, data.TempFileName);
        } else {
            // No document yet: the copy exists once the editor writes it. The name stays this
            // row's, since the run's folder is its own and the next name comes after it.
            core::DeleteFileIfExists(data.TempFileName);
        }
    }
    fileName = data.TempFileName;
    // While there is no file the state stays as it was; a later call, once the editor has written
    // the file, sets StateTemp.
    if (core::FileExists(fileName))
        data.State = TOrderL2Data::StateTemp;
}

void DeleteL2TempCopy(TOrderL2Data &data)
{
    if (!data.TempFileName.empty())
        core::DeleteFileIfExists(data.TempFileName);
    // The name stays set, so a later EnsureL2TempCopy hands out the same name again instead of
    // making a new one or copying the source.
    data.State = TOrderL2Data::StateDeleted;
}

std::unique_ptr<TAddMessage> NewAddMessage()
{
    auto message = std::make_unique<TAddMessage>();
    message->Values.assign(AddMessageValues, core::Variant::ofText({}));
    return message;
}

void WriteAddMessage(platform::Stream &stream, const TAddMessage *message)
{
    stream.seek(0, platform::SeekOrigin::Begin);
    if (!message)
        return;
    std::string header;
    for (std::uint32_t value : AddMessageHeader)
        platform::appendLittleEndian(header, value, 4);
    // Five values of 4 bytes, low byte first, make a 20-byte header. It is written outside the
    // try, so an exception from it reaches the caller, while one from the values is only logged.
    stream.write(header.data(), static_cast<std::int64_t>(header.size()));
    try {
        core::TVariant2StreamConverter converter;
        converter.Stream = &stream;
        converter.WriteVariantArray("IMP", core::Variant::ofArray(message->Values));
    } catch (...) {
        qCWarning(lcWidgets) << "Writing the add-message values failed:"
                             << platform::currentExceptionText();
    }
}

void ReadAddMessage(platform::Stream &stream, std::unique_ptr<TAddMessage> &message)
{
    // Replaced first, so the caller holds a message of 21 empty texts when the header does not
    // match or reading the values throws.
    message = NewAddMessage();
    stream.seek(0, platform::SeekOrigin::Begin);
    char header[sizeof AddMessageHeader] = {};
    stream.read(header, sizeof header);
    for (std::size_t i = 0; i < std::size(AddMessageHeader); ++i) {
        if (platform::readLittleEndian(header + 4 * i, 4) != AddMessageHeader[i]) {
            stream.seek(0, platform::SeekOrigin::Begin);
            return;
        }
    }
    try {
        core::TVariant2StreamConverter converter;
        converter.Stream = &stream;
        core::Variant values;
        converter.ReadVariantArray("IMP", values);
        message->Values = values.elements();
    } catch (...) {
        qCWarning(lcWidgets) << "Reading the add-message values failed:"
                             << platform::currentExceptionText();
    }
}

} // namespace widgets
