#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace core {

// One entry of the users' permission list; its release procedure (when set) gets its user data
// when the entry is freed.
struct TPermItem
{
    bool Inactive = false; // an inactive entry is not counted (unless the list counts all)
    std::string User;
    std::string Permission;
    void (*Release)(void *userData) = nullptr;
    void *ReleaseData = nullptr;
};

// The list of users' permission entries that the e-mail account store consults; nothing in this
// program fills it, so it stays empty here.
class TDIPermList final
{
public:
    TDIPermList() = default;
    ~TDIPermList();
    TDIPermList(const TDIPermList &) = delete;
    TDIPermList &operator=(const TDIPermList &) = delete;

    void Add(std::string name, std::unique_ptr<TPermItem> item);
    // The entries that are not inactive; every entry when CountAll is set.
    int Count() const;
    bool CountAll = false;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::unique_ptr<TPermItem>>> m_entries;
};

// The client identity of the logged-in user: five texts; the second is the user name, the
// fourth the user's display name. Only the first, second, third and fifth travel in messages.
struct TIdentity
{
    std::string Text1;
    std::string UserName;
    std::string Text3;
    std::string DisplayName;
    std::string Text5;
};

// The process's permission list, created on first use.
TDIPermList &PermissionList();
// The identity record kept with it; its first three texts are empty at start.
TIdentity &Identity();

} // namespace core
