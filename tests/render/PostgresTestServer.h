#pragma once

#include "PostgresServer.h"
#include "render/DataConfig.h"

#include <QString>
#include <gtest/gtest.h>

// A throw-away PostgreSQL server started for one test, and how a report's data reaches it.

// Starts `server` for the test, or skips the test where no server is installed.
#define START_POSTGRES(server)                                                                               \
    if (PostgresServer::binDir().isEmpty())                                                                  \
        GTEST_SKIP() << "PostgreSQL server not installed (scripts/install-deps.sh)";                         \
    PostgresServer server;                                                                                   \
    {                                                                                                        \
        QString why;                                                                                         \
        ASSERT_TRUE(server.start(&why)) << why.toStdString();                                                \
    }

namespace postgrestest {

// The connection "db" to the server's database as its superuser, over its socket.
inline render::DataConnectionConfig connectionTo(const PostgresServer& server, const QString& options = {}) {
    return {
        "db",   "postgresql", PostgresServer::database(), {}, server.socketDir(), 0, PostgresServer::user(),
        options};
}

// The same connection as a data configuration writes it.
inline QString connectionJson(const PostgresServer& server) {
    return QStringLiteral(
               R"({"name": "db", "driver": "postgresql", "host": "%1", "database": "%2", "user": "%3"})")
        .arg(server.socketDir(), PostgresServer::database(), PostgresServer::user());
}

} // namespace postgrestest
