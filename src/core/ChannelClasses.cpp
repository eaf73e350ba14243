/*
 * Turns class names of plug-ins into typed objects that callers can use. A name goes through
 * FindChannelClass to a class reference, and one of the Create functions then builds the object
 * from that reference, handing it out only when it really has the wanted base. The bases
 * themselves do almost nothing: apart from DoOutput, their virtual operations are empty bodies for
 * derived classes to override. Lookups and program start share one once flag, so the bases are
 * registered before the first name is searched, whichever comes first.
 */
#include "core/ChannelClasses.h"

#include <mutex>

namespace core {

TFTarvoChannel::TFTarvoChannel(QWidget *parent)
    : QDialog(parent)
{}

TFTarvoChannel::~TFTarvoChannel() = default;

void TFTarvoChannel::PrepareChannel() {}

void TFTarvoChannel::DoOutput(const std::string &text, std::int32_t a, std::int32_t b)
{
    // Calling an empty std::function throws std::bad_function_call, so without an assigned event
    // the output is dropped here.
    if (OnOutput)
        OnOutput(text, a, b);
}

TFTarvoSimpleChannel::TFTarvoSimpleChannel() = default;
TFTarvoSimpleChannel::~TFTarvoSimpleChannel() = default;

// CreateSimpleChannel runs this on each channel it makes, so a class without its own override
// needs a body that accepts the arguments and ignores them.
void TFTarvoSimpleChannel::Init(const QVariant &,
                                const QVariant &,
                                const QVariant &,
                                const QVariant &,
                                const QVariant &,
                                const QVariant &,
                                const QVariant &,
                                const QVariant &)
{}

TFTarvoSimpleFunction::TFTarvoSimpleFunction() = default;
TFTarvoSimpleFunction::~TFTarvoSimpleFunction() = default;

// The result text is not touched, so a class without its own override hands back whatever the
// caller had put into it.
void TFTarvoSimpleFunction::Execute(const std::string &,
                                    const std::string &,
                                    std::string &,
                                    const std::string &,
                                    const std::vector<std::string> &)
{}

void TFTarvoSimpleFunction::ExecuteEx(const QVariant &,
                                      const QVariant &,
                                      const QVariant &,
                                      const QVariant &,
                                      const QVariant &,
                                      const QVariant &,
                                      const QVariant &,
                                      const QVariant &)
{}

void TFTarvoSimpleFunction::Notify(const QVariant &, const QVariant &) {}

// Reached from the two-argument CreateSimpleFunction once the object is complete; a virtual call
// from the base constructor would not get to the override.
void TFTarvoSimpleFunction::Create(const QVariant &) {}

void TFTarvoSimpleFunction::CreateOpt(const QVariant &) {}

void TFTarvoSimpleFunction::Create2(const QVariant &, const QVariant &) {}

void RegisterChannelClasses()
{
    platform::ClassRegistry::registerClass<TFTarvoChannel>("TFTarvoChannel");
    platform::ClassRegistry::registerClass<TFTarvoSimpleChannel>("TFTarvoSimpleChannel");
    platform::ClassRegistry::registerClass<TFTarvoSimpleFunction>("TFTarvoSimpleFunction");
}

namespace {

void ensureRegistered()
{
    // If registering throws, the flag stays unset and the next call tries again; threads arriving
    // during the registration wait until it has finished.
    static std::once_flag once;
    std::call_once(once, RegisterChannelClasses);
}

// The bases are known by name as soon as the program runs, as plug-in hosts expect.
[[maybe_unused]] const bool g_registeredAtStart = (ensureRegistered(), true);

// The instance made by the class, kept only when it is a T.
template<typename T>
std::unique_ptr<T> createAs(const TChannelClassRef &cls)
{
    // A null reference, an entry without a creator and a class of another base are turned away
    // before anything is constructed, so no constructor runs in vain.
    if (!cls || !cls->create || !cls->descendsFrom(T::staticMetaObject))
        return nullptr;
    // The smart pointer owns the object from the start: if the cast below fails, leaving the
    // function deletes it.
    std::unique_ptr<QObject> object = cls->create();
    if (!qobject_cast<T *>(object.get()))
        return nullptr;
    // Ownership moves only after the cast has succeeded, which also makes the static_cast valid.
    return std::unique_ptr<T>(static_cast<T *>(object.release()));
}

} // namespace

bool FindChannelClass(std::string_view className, TChannelClassRef &foundClass)
{
    // Static initialisation in another source file may look up a class before the start-up
    // constant above is set, so the registration is ensured here too.
    ensureRegistered();
    // The reference is assigned before the base is tested: a registered class of a foreign base
    // gives false and still leaves foundClass filled, so callers must go by the result.
    foundClass = platform::ClassRegistry::find(className);
    if (!foundClass)
        return false;
    return foundClass->descendsFrom(TFTarvoChannel::staticMetaObject)
           || foundClass->descendsFrom(TFTarvoSimpleFunction::staticMetaObject)
           || foundClass->descendsFrom(TFTarvoSimpleChannel::staticMetaObject);
}

std::unique_ptr<TFTarvoChannel> CreateChannelForm(const TChannelClassRef &channelClass)
{
    return createAs<TFTarvoChannel>(channelClass);
}

std::unique_ptr<TFTarvoSimpleFunction> CreateSimpleFunction(const TChannelClassRef &functionClass)
{
    return createAs<TFTarvoSimpleFunction>(functionClass);
}

std::unique_ptr<TFTarvoSimpleFunction> CreateSimpleFunction(const TChannelClassRef &functionClass,
                                                            const QVariant &argument)
{
    auto function = createAs<TFTarvoSimpleFunction>(functionClass);
    // A refused class gives null and skips the creation step; if the step throws, the smart
    // pointer deletes the function.
    if (function)
        function->Create(argument);
    return function;
}

std::unique_ptr<TFTarvoSimpleChannel> CreateSimpleChannel(const TChannelClassRef &channelClass,
                                                          const QVariant &p1,
                                                          const QVariant &p2,
                                                          const QVariant &p3,
                                                          const QVariant &p4,
                                                          const QVariant &p5,
                                                          const QVariant &p6,
                                                          const QVariant &p7,
                                                          const QVariant &p8)
{
    auto channel = createAs<TFTarvoSimpleChannel>(channelClass);
    // Init runs only on a channel that was really made; an exception from it deletes the channel
    // and goes on to the caller.
    if (channel)
        channel->Init(p1, p2, p3, p4, p5, p6, p7, p8);
    return channel;
}

} // namespace core
