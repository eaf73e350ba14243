#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace platform {
class DataSet;
}

namespace widgets {

// Binds data-aware controls to a data set, so that forms can switch the set under several
// controls at once; the controls that use it are told when the set changes or the source goes.
class TDataSource final
{
public:
    TDataSource() = default;
    explicit TDataSource(platform::DataSet *dataSet)
        : m_dataSet(dataSet)
    {}
    ~TDataSource()
    {
        // Controls drop their reference before the source goes away.
        const auto links = m_links;
        for (const Link *link : links)
            if (link->freed)
                link->freed();
    }
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    platform::DataSet *DataSet() const { return m_dataSet; }
    void setDataSet(platform::DataSet *dataSet)
    {
        if (dataSet == m_dataSet)
            return;
        m_dataSet = dataSet;
        const auto links = m_links;
        for (const Link *link : links)
            if (link->dataSetChanged)
                link->dataSetChanged();
    }

    // What a control registers to hear about the source.
    struct Link
    {
        std::function<void()> dataSetChanged;
        std::function<void()> freed;
    };
    void addLink(const Link *link) { m_links.push_back(link); }
    void removeLink(const Link *link)
    {
        m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    }

private:
    platform::DataSet *m_dataSet = nullptr;
    std::vector<const Link *> m_links;
};

} // namespace widgets
