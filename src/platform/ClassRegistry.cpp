/*
 * Keeps one process-wide list of named classes and makes instances from it. Entries are immutable
 * shared objects: registering a known name swaps in a new entry, so a caller still holding the old
 * one keeps it intact. The mutex guards the list only and is released before a factory runs.
 */
#include "platform/ClassRegistry.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
std::vector<std::shared_ptr<const RegisteredClass>> g_classes; // guarded by g_mutex

// Cuts everything up to the last "::", so "app::ui::Grid" becomes "Grid"; a plain name is returned
// whole.
std::string_view unqualified(const char *className)
{
    const std::string_view name(className);
    const std::size_t colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

// The caller must hold g_mutex, and keep it for as long as it uses the returned iterator.
auto findLocked(std::string_view name)
{
    return std::find_if(g_classes.begin(), g_classes.end(), [&](const auto &entry) {
        return Cp1252::sameText(entry->name, name);
    });
}

} // namespace

bool RegisteredClass::descendsFrom(const QMetaObject &base) const
{
    return meta && meta->inherits(&base);
}

bool RegisteredClass::descendsFrom(std::string_view baseName) const
{
    if (Cp1252::sameText(name, baseName))
        return true;
    // Starts at the class itself and climbs to the root, where superClass() returns null.
    for (const QMetaObject *m = meta; m; m = m->superClass()) {
        if (Cp1252::sameText(unqualified(m->className()), baseName))
            return true;
    }
    return false;
}

void ClassRegistry::registerClass(std::string name,
                                  const QMetaObject &meta,
                                  std::function<std::unique_ptr<QObject>()> create)
{
    auto entry = std::make_shared<RegisteredClass>();
    entry->name = std::move(name);
    entry->meta = &meta;
    entry->create = std::move(create);
    std::lock_guard lock(g_mutex);
    const auto it = findLocked(entry->name);
    if (it != g_classes.end())
        *it = std::move(entry);
    else
        g_classes.push_back(std::move(entry));
}

void ClassRegistry::unregisterClass(std::string_view name)
{
    std::lock_guard lock(g_mutex);
    const auto it = findLocked(name);
    if (it != g_classes.end())
        g_classes.erase(it);
}

std::shared_ptr<const RegisteredClass> ClassRegistry::find(std::string_view name)
{
    std::lock_guard lock(g_mutex);
    const auto it = findLocked(name);
    return it == g_classes.end() ? nullptr : *it;
}

std::unique_ptr<QObject> ClassRegistry::create(std::string_view name)
{
    const auto entry = find(name);
    if (!entry || !entry->create)
        return nullptr;
    // Runs without the lock, so a constructor may use the registry itself; std::mutex is not
    // recursive and would otherwise be locked twice by one thread. The shared entry keeps the
    // factory alive meanwhile.
    return entry->create();
}

std::vector<std::string> ClassRegistry::names()
{
    std::lock_guard lock(g_mutex);
    std::vector<std::string> result;
    result.reserve(g_classes.size());
    for (const auto &entry : g_classes)
        result.push_back(entry->name);
    return result;
}

} // namespace platform
