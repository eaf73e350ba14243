#pragma once

#include "support/PrivatePostgres.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace testsupport {

// The engines the table layer runs on: the table files in the folder, or the database server
// the folder's "DBSERVER.INI" names. Tests of the table layer and its callers run once for each.
enum class Engine { Files, Server };

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Files ? "Files" : "Server";
}

// The test program's own PostgreSQL server, started on first use and stopped by its pid when
// the program ends; nullptr with `why` set when it cannot run.
inline PrivatePostgres *sharedPostgres(std::string *why = nullptr)
{
    static std::string failure;
    static std::unique_ptr<PrivatePostgres> server = [] {
        auto s = std::make_unique<PrivatePostgres>();
        failure = s->start();
        return failure.empty() ? std::move(s) : nullptr;
    }();
    if (why != nullptr)
        *why = failure;
    return server.get();
}

// Makes `folder` (with its trailing "/") use the engine: for the server, an empty database and
// the folder's "DBSERVER.INI" naming it. Empty when ready, else why not.
inline std::string useEngine(Engine engine, const std::string &folder)
{
    if (engine == Engine::Files)
        return {};
    std::string why;
    PrivatePostgres *server = sharedPostgres(&why);
    if (server == nullptr)
        return "no private PostgreSQL server: " + why;
    if (!server->reset())
        return "the test database cannot be emptied";
    std::ofstream(folder + "DBSERVER.INI", std::ios::trunc)
        << "[PostgreSQL]\nConnection=" << server->uri() << "\n";
    return {};
}

} // namespace testsupport
