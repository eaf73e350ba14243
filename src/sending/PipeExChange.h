#pragma once

#include <QObject>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// One exchange with a pipe-aware module over the text channel: it starts the module, hands it
// the texts of List when asked (6065 -> 6066), and waits until the module reports it is done
// (6067, 6069) or has ended (6070); every keep-alive (6068) renews the 10 s time-out. The
// channel belongs to the exchange and goes with it, so no handler outlives it.
class TPipeExChange : public QObject
{
public:
    static constexpr int AnswerTimeoutMs = 10000;

    // List is not owned; it must outlive the exchange.
    TPipeExChange(QObject *Owner, std::vector<std::string> &List);
    ~TPipeExChange() override;

    // Runs the whole exchange with ProgramPath for the database folder ConnectPath. (Not in the
    // constructor, so that a subclass's HandleExchange already answers.)
    void Run(std::string_view ProgramPath, std::string_view ConnectPath, std::int32_t Number);

    bool Done = false;
    std::uint8_t Finished = 0;
    bool KeepAlive = true;
    std::int32_t WindowNumber = 0;

protected:
    // The text channel's exchange event; messages for another window number are ignored.
    virtual void HandleExchange(std::int32_t N1,
                                std::int32_t N2,
                                std::int32_t N3,
                                std::int32_t N4,
                                const std::string &Text,
                                std::int32_t N5,
                                std::int32_t Param);
    std::vector<std::string> &List() { return m_list; }

private:
    std::vector<std::string> &m_list;
};

// The exchange of calculation modules: "done" (6067) carries no texts back; Done tells
// whether the module sent any text.
class TExPipeExChange final : public TPipeExChange
{
public:
    using TPipeExChange::TPipeExChange;

protected:
    void HandleExchange(std::int32_t N1,
                        std::int32_t N2,
                        std::int32_t N3,
                        std::int32_t N4,
                        const std::string &Text,
                        std::int32_t N5,
                        std::int32_t Param) override;
};

} // namespace office
