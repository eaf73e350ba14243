/*
 * Creates long-text editor forms by class name and moves a text between a form and the temporary
 * copy of its data object. CreateLongTextEditor makes the form, runs Create, whose FormCreate
 * builds the helper, and then hands over the data object. Loading reads the message block into the
 * helper; saving writes that message followed by the form's document. The helper calls back into
 * the form through IL2Interface and records the outcome in the caller's data object. SaveToTemp
 * and LoadFromStream need Create to have run.
 */
#include "editor/longtext/LongText2Editor.h"

#include "core/FileAccess.h"
#include "platform/ClassRegistry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SharedFile.h"
#include "platform/files/Stream.h"
#include "sending/Logging.h"
#include "ui/ModalOwner.h"

#include <QMetaProperty>
#include <QShowEvent>

#include <cerrno>
#include <stdexcept>

namespace office {

TL2InterfaceHelper::TL2InterfaceHelper(IL2Interface *editorInterface)
    : EditorInterface(editorInterface)
    , Message(widgets::NewAddMessage())
{}

TL2InterfaceHelper::~TL2InterfaceHelper() = default;

std::string TL2InterfaceHelper::Value(int index) const
{
    // Negative indexes are refused before the cast, which would turn them into huge ones. With 21
    // values, 20 is the last index answered and 21 gives "".
    if (!Message || index < 0 || index >= static_cast<int>(Message->Values.size()))
        return {};
    return Message->Values[static_cast<std::size_t>(index)].toTextOrEmpty();
}

void TL2InterfaceHelper::SetValue(int index, std::string_view value)
{
    if (!Message || index < 0 || index >= static_cast<int>(Message->Values.size()))
        return;
    Message->Values[static_cast<std::size_t>(index)] = core::Variant::ofText(std::string(value));
}

void TL2InterfaceHelper::SaveToTemp()
{
    if (!Data)
        throw std::logic_error("The long-text editor has no data object to save into.");
    if (EditorInterface->IsEmpty()) {
        widgets::DeleteL2TempCopy(*Data);
        return;
    }
    // What the data object looked like, for a failed write.
    const int oldState = Data->State;
    const std::string oldTempName = Data->TempFileName;
    auto restore = [&] {
        // A file name that appeared during this save belongs to a copy holding no finished text,
        // so file and name go again. A copy that existed before is kept.
        if (oldTempName.empty() && !Data->TempFileName.empty()) {
            core::DeleteFileIfExists(Data->TempFileName);
            Data->TempFileName.clear();
        }
        Data->State = oldState;
    };
    try {
        std::string fileName;
        widgets::EnsureL2TempCopy(*Data, fileName);
        // Runs before the message is written, so values the form sets in Message here still reach
        // the block.
        EditorInterface->StoreOptions();
        platform::MemoryStream bytes;
        widgets::WriteAddMessage(bytes, Message.get());
        // The document is appended behind the message block, the order ReadMessage relies on.
        bytes.seek(0, platform::SeekOrigin::End);
        if (!EditorInterface->SaveToStream(bytes))
            throw std::runtime_error("Der Text konnte nicht gespeichert werden.");
        if (!platform::writeFileAtomic(fileName, bytes.bytes()))
            throw std::runtime_error("Die Datei " + fileName + " kann nicht geschrieben werden: "
                                     + platform::osErrorText(errno));
    } catch (...) {
        restore();
        throw;
    }
    if (Data->State == widgets::TOrderL2Data::StateNone
        || Data->State == widgets::TOrderL2Data::StateDeleted)
        Data->State = widgets::TOrderL2Data::StateTemp;
}

bool TL2InterfaceHelper::ReadMessage(platform::Stream &stream)
{
    widgets::ReadAddMessage(stream, Message);
    // The result tells whether a temporary copy is named, not whether a message was found; without
    // a data object it is false.
    HasData = Data && !Data->TempFileName.empty();
    return HasData;
}

TCustomLongText2Editor::TCustomLongText2Editor()
    : QDialog(nullptr)
{}

TCustomLongText2Editor::~TCustomLongText2Editor()
{
    DestroyForm();
}

void TCustomLongText2Editor::DestroyForm()
{
    if (!m_created || m_destroyed)
        return;
    // Set before the call, so the base destructor does nothing when a descendant has already run
    // DestroyForm.
    m_destroyed = true;
    FormDestroy();
}

void TCustomLongText2Editor::Create(QWidget *owner)
{
    if (m_created)
        return;
    // setParent without flags would embed the form in the owner's window as a plain child;
    // Qt::Dialog keeps it a window of its own.
    if (owner)
        setParent(owner->window(), windowFlags() | Qt::Dialog);
    widgets::KeepModalWithOwner(this);
    m_created = true;
    FormCreate();
}

void TCustomLongText2Editor::FormCreate()
{
    InterfaceHelper = std::make_unique<TL2InterfaceHelper>(this);
}

void TCustomLongText2Editor::FormDestroy()
{
    InterfaceHelper.reset();
}

void TCustomLongText2Editor::FormShow()
{
    raise();
    activateWindow();
}

void TCustomLongText2Editor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimizing, and must
    // not pull the form to the front.
    if (!event->spontaneous())
        FormShow();
}

void TCustomLongText2Editor::SaveToTemp()
{
    InterfaceHelper->SaveToTemp();
}

bool TCustomLongText2Editor::LoadFromStream(platform::Stream &stream)
{
    return InterfaceHelper->ReadMessage(stream);
}

bool HasPublishedProperty(const QObject *object, const char *name)
{
    if (!object)
        return false;
    const int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 && object->metaObject()->property(index).isReadable();
}

std::unique_ptr<TCustomLongText2Editor> CreateLongTextEditor(std::string_view className,
                                                             QWidget *owner,
                                                             widgets::TOrderL2Data *data,
                                                             QObject *callerObject)
{
    std::unique_ptr<QObject> object = platform::ClassRegistry::create(className);
    auto *editor = dynamic_cast<TCustomLongText2Editor *>(object.get());
    if (!editor) {
        if (object)
            qCWarning(lcOffice) << "The class" << QByteArray(className.data(), className.size())
                                << "is no long-text editor";
        return nullptr;
    }
    object.release();
    std::unique_ptr<TCustomLongText2Editor> form(editor);
    form->Create(owner);
    // The helper exists only after Create, so a FormCreate override still sees Data and
    // CallerObject as null.
    form->InterfaceHelper->Data = data;
    form->CallerObject = callerObject;
    return form;
}

} // namespace office
