#pragma once

#include <QString>
#include <optional>

namespace render {

struct DataConnectionConfig;

// What opening a database asks of the person at the program: given with the data
// configuration by whoever renders for a user (the designer its dialogs); the command-line
// tools give none, and then nothing is asked.
class DatabasePrompts {
public:
    virtual ~DatabasePrompts() = default;

    // The password for a server that refused the connection (serverMessage says why); nothing
    // when the user cancels.
    virtual std::optional<QString> databasePassword(const DataConnectionConfig& connection,
                                                    const QString& serverMessage) = 0;
    // Whether the passwords of PGPASSWORD and ~/.pgpass may go to this server, which the user
    // has not approved; true approves it for good.
    virtual bool approveDatabaseServer(const DataConnectionConfig& connection) = 0;
};

} // namespace render
