#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One class registered by name: how to make an instance and what it descends from.
struct RegisteredClass
{
    std::string name;                  // the name it is looked up by
    const QMetaObject *meta = nullptr; // its Qt class, for the descent check
    std::function<std::unique_ptr<QObject>()> create;

    // True when the class is `base` or derives from it.
    bool descendsFrom(const QMetaObject &base) const;
    // The same by class name: the registered name or the (unqualified) Qt class name of the
    // class or of any of its ancestors, without regard to case.
    bool descendsFrom(std::string_view baseName) const;
};

// The process-wide registry of classes by name: optional parts register at start and are
// looked up by name (without regard to case); an unregistered name is simply not found.
// Thread-safe.
class ClassRegistry final
{
public:
    ClassRegistry() = delete;

    // Registers (or replaces) a class under `name`.
    static void registerClass(std::string name,
                              const QMetaObject &meta,
                              std::function<std::unique_ptr<QObject>()> create);
    template<typename T>
    static void registerClass(std::string name)
    {
        registerClass(std::move(name), T::staticMetaObject, [] {
            return std::unique_ptr<QObject>(std::make_unique<T>());
        });
    }
    static void unregisterClass(std::string_view name);

    // nullptr when no class of that name is registered. The entry stays valid until the class
    // is unregistered.
    static std::shared_ptr<const RegisteredClass> find(std::string_view name);
    static bool isRegistered(std::string_view name) { return find(name) != nullptr; }
    // A new instance, or nullptr when the name is not registered.
    static std::unique_ptr<QObject> create(std::string_view name);
    static std::vector<std::string> names();
};

} // namespace platform
