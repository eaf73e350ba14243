#pragma once

#include "platform/ClassRegistry.h"

#include <QDialog>
#include <QObject>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Stream;
}

namespace core {

// The output event of a channel form: a text and two 32-bit values.
using TChannelOutputEvent
    = std::function<void(const std::string &text, std::int32_t a, std::int32_t b)>;

// Base of the suite's optional plug-in dialogs: found by class name, created without owner,
// shown modally; callers hand data in and read results back through its fields.
class TFTarvoChannel : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFTarvoChannel(QWidget *parent = nullptr);
    ~TFTarvoChannel() override;

    // Called by the plug-in host before the form is shown; nothing to do in the base.
    virtual void PrepareChannel();
    // Raises the output event when one is assigned.
    virtual void DoOutput(const std::string &text, std::int32_t a, std::int32_t b);

    QObject *ChannelInterface = nullptr;       // not owned: the caller's interface object
    platform::Stream *ChannelStream = nullptr; // not owned: the caller's stream
    std::int32_t ChannelNumber = 0;
    std::string ResultText; // read by the caller after the modal result 1
    std::string DataText;
    std::string PromptText; // shown by the plug-in
    TChannelOutputEvent OnOutput;
};

// Base of the suite's simple plug-in channels: a plain object whose creation with eight
// arguments runs Init with them.
class TFTarvoSimpleChannel : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TFTarvoSimpleChannel();
    ~TFTarvoSimpleChannel() override;

    // Receives the eight creation arguments; their meaning belongs to the plug-in.
    virtual void Init(const QVariant &p1,
                      const QVariant &p2,
                      const QVariant &p3,
                      const QVariant &p4,
                      const QVariant &p5,
                      const QVariant &p6,
                      const QVariant &p7,
                      const QVariant &p8);
};

// Base of the suite's simple function plug-ins: a plain object with empty operations that the
// plug-ins fill.
class TFTarvoSimpleFunction : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TFTarvoSimpleFunction();
    ~TFTarvoSimpleFunction() override;

    // The document-provider call: two texts, the result text, the current text and the
    // parameter lines ("key=value").
    virtual void Execute(const std::string &text1,
                         const std::string &text2,
                         std::string &result,
                         const std::string &currentText,
                         const std::vector<std::string> &params);
    virtual void ExecuteEx(const QVariant &p1,
                           const QVariant &p2,
                           const QVariant &p3,
                           const QVariant &p4,
                           const QVariant &p5,
                           const QVariant &p6,
                           const QVariant &p7,
                           const QVariant &p8);
    virtual void Notify(const QVariant &p1 = {}, const QVariant &p2 = {});

    // The three creation steps, called right after the registry has made the object; in this
    // base they do nothing. One argument (callers pass an empty one), at most one, two.
    virtual void Create(const QVariant &p1);
    virtual void CreateOpt(const QVariant &p1 = {});
    virtual void Create2(const QVariant &p1, const QVariant &p2);
};

using TChannelClassRef = std::shared_ptr<const platform::RegisteredClass>;

// Registers the three bases by name (done once when the program starts; repeating it is
// harmless).
void RegisterChannelClasses();

// foundClass := the class registered under className (null when none). True only when it is,
// or derives from, TFTarvoChannel, TFTarvoSimpleFunction or TFTarvoSimpleChannel.
bool FindChannelClass(std::string_view className, TChannelClassRef &foundClass);

// The plug-in's instances, made through the class found; null when the class is none or not
// of that base.
std::unique_ptr<TFTarvoChannel> CreateChannelForm(const TChannelClassRef &channelClass);
std::unique_ptr<TFTarvoSimpleFunction> CreateSimpleFunction(const TChannelClassRef &functionClass);
// The same, followed by the one-argument creation step with `argument`.
std::unique_ptr<TFTarvoSimpleFunction> CreateSimpleFunction(const TChannelClassRef &functionClass,
                                                            const QVariant &argument);
// Creates the channel and runs its Init with exactly these arguments before returning it.
std::unique_ptr<TFTarvoSimpleChannel> CreateSimpleChannel(const TChannelClassRef &channelClass,
                                                          const QVariant &p1,
                                                          const QVariant &p2,
                                                          const QVariant &p3,
                                                          const QVariant &p4,
                                                          const QVariant &p5,
                                                          const QVariant &p6,
                                                          const QVariant &p7,
                                                          const QVariant &p8);

} // namespace core
