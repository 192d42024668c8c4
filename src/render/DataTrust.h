#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace render {

// What the user (never a report bundle) lets a report's data configuration do. A template and
// the configuration beside it may come from anyone: by themselves they name only files inside
// their own folder, and the passwords of the user's database client go only to servers the user
// approved. The user's command line and the user's settings on this computer widen that.
struct DataTrust {
    // Folders (or single files) the configuration may name besides its own folder.
    QStringList allowedPaths;
    // The configuration may name any file (ticked for this report in Data Connection).
    bool anyPath = false;
    // Servers that get the passwords of PGPASSWORD and ~/.pgpass: "host" (any port) or "host:port".
    QStringList allowedHosts;
    // How long one database query may run.
    int statementTimeoutSeconds = kDefaultStatementTimeout;

    static constexpr int kDefaultStatementTimeout = 60;

    // The user's settings on this computer for a report file (empty: for no report).
    static DataTrust fromUserSettings(const QString& reportFile);
    // The settings themselves, read and written by the designer.
    static bool reportMayReadAnywhere(const QString& reportFile);
    static void setReportMayReadAnywhere(const QString& reportFile, bool allowed);
    static QStringList approvedHosts();
    static void approveHost(const QString& host, int port);
    static int userStatementTimeout();
    static void setUserStatementTimeout(int seconds);

    // The file a configuration names, resolved (links followed) and checked against the
    // configuration's folder and what the user allows; nothing, with *error naming the file,
    // when it does not exist or lies outside.
    std::optional<QString> confine(const QString& path, const QString& root, QString* error) const;
    // Whether credentials of the user's database client may go to host:port (0: the default port).
    // An empty host is the local server through the user's own default socket.
    bool allowsHost(const QString& host, int port) const;
    // "host:port" as approvals are kept.
    static QString hostKey(const QString& host, int port);
};

} // namespace render
