#pragma once

#include "controls/stringgrid/OrderL2Data.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Stream;
}

namespace office {

// The message values a long-text editor reads and writes (Variant strings).
inline constexpr int L2ValueNotPrintable = 0; // "1": the text is not printed
inline constexpr int L2ValueColSpan = 1;      // one character: #0, "C" or "B"
inline constexpr int L2ValueRestricted = 2;   // "1": the editor is restricted (set by callers)

// What an editor form of long texts offers its caller. The form's lifetime is the caller's
// (Qt ownership), which stands in for the original interface's reference counting.
class IL2Interface
{
public:
    virtual ~IL2Interface() = default;

    virtual bool IsEmpty() = 0;
    virtual void SaveToTemp() = 0;
    virtual void StoreOptions() = 0;
    virtual bool SaveToStream(platform::Stream &stream) = 0;
    virtual void LoadOptions(bool restricted) = 0;
    virtual bool LoadFromStream(platform::Stream &stream) = 0;
};

// The file work of a long-text editor: reads the message block in front of a stored text and
// writes message and document into the temporary copy of the long-text data object.
class TL2InterfaceHelper final
{
public:
    explicit TL2InterfaceHelper(IL2Interface *editorInterface);
    ~TL2InterfaceHelper();
    TL2InterfaceHelper(const TL2InterfaceHelper &) = delete;
    TL2InterfaceHelper &operator=(const TL2InterfaceHelper &) = delete;

    bool HasData = false;
    widgets::TOrderL2Data *Data = nullptr; // the caller's, not owned
    IL2Interface *EditorInterface;
    std::unique_ptr<widgets::TAddMessage> Message;

    // An empty document deletes the copy (state 3). Otherwise message and document are
    // written to a temporary file beside the copy and renamed over it, so a failed write
    // (raised to the caller) leaves the old copy and the data object's state as they were.
    void SaveToTemp();
    // Replaces the message by the one in front of the stream (none: 21 empty values, the
    // stream at 0); true when the data object has a temporary copy name.
    bool ReadMessage(platform::Stream &stream);

    // A message value as text ("" for an index the message lacks).
    std::string Value(int index) const;
    void SetValue(int index, std::string_view value);
};

// Base of every long-text editor form: implements IL2Interface on virtual methods of the form
// and owns its TL2InterfaceHelper. The class registry makes forms without arguments, so what
// the caller gives at creation (the owner) comes in the creation step Create.
class TCustomLongText2Editor : public QDialog, public IL2Interface
{
    Q_OBJECT

public:
    ~TCustomLongText2Editor() override;

    // The creation step, called once right after the registry made the form: the owner's
    // window becomes the form's owner window, then FormCreate runs.
    virtual void Create(QWidget *owner);
    bool Created() const { return m_created; }

    std::unique_ptr<TL2InterfaceHelper> InterfaceHelper;
    // The object the editor runs for; its published properties "Preview" and
    // "CurrentDataGridTitleMode" are read through Qt's property system. May be null.
    QPointer<QObject> CallerObject;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void FormShow();

    void SaveToTemp() override;
    bool LoadFromStream(platform::Stream &stream) override;

protected:
    TCustomLongText2Editor();
    void showEvent(QShowEvent *event) override;
    // Runs FormDestroy once; a descendant's destructor calls it so its own override runs.
    void DestroyForm();

private:
    bool m_created = false;
    bool m_destroyed = false;
};

// True when the object has a readable property of that name (a published property).
bool HasPublishedProperty(const QObject *object, const char *name);

// The caller's road: the form registered under `className` made through the class registry,
// its creation step run with `owner`, the data object handed to its helper and the caller
// object set. Null when the name is not registered or names no long-text editor.
std::unique_ptr<TCustomLongText2Editor> CreateLongTextEditor(std::string_view className,
                                                             QWidget *owner,
                                                             widgets::TOrderL2Data *data,
                                                             QObject *callerObject);

} // namespace office
