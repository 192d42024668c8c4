/*
 * Reads and writes the user's trust settings, kept in an INI file in the user's configuration
 * folder, and applies them to a report's data configuration. fromUserSettings gathers the three
 * settings (reports that may name any file, approved database servers, and the query time limit)
 * into a DataTrust. confine and allowsHost then check each file path and server the configuration
 * names against that value. Each settings call opens its own QSettings object and lets it go at
 * once.
 */
#include "DataTrust.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace render {

namespace {

// hostKey gives a port of zero or below this value, so approving "Db" with port 0 stores
// "db:5432", the same key as an explicit 5432.
constexpr int kDefaultPostgresPort = 5432;

// A file of its own under the user's configuration folder: the report names nothing here.
std::unique_ptr<QSettings> userSettings() {
    // Each caller gets its own object, and what it sets is written out by the time the object is
    // destroyed.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orlinde"),
                                       QStringLiteral("data-trust"));
}

// Reports are remembered by canonical path so that a relative or linked spelling of the same file
// matches; a file that does not exist has no canonical path, and then its absolute path is used.
QString canonicalReport(const QString& reportFile) {
    const QFileInfo fi(reportFile);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// Compares whole path components: folder "/a/b" admits "/a/b" and "/a/b/c" but not "/a/bc". An
// empty folder, which is what a missing folder canonicalises to, admits nothing.
bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (path == folder) return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix);
}

} // namespace

DataTrust DataTrust::fromUserSettings(const QString& reportFile) {
    DataTrust t;
    // No report file means no report was ticked, so only the folder rules apply.
    t.anyPath = !reportFile.isEmpty() && reportMayReadAnywhere(reportFile);
    t.allowedHosts = approvedHosts();
    t.statementTimeoutSeconds = userStatementTimeout();
    return t;
}

bool DataTrust::reportMayReadAnywhere(const QString& reportFile) {
    return userSettings()
        ->value(QStringLiteral("files/reportsReadingAnywhere"))
        .toStringList()
        .contains(canonicalReport(reportFile));
}

void DataTrust::setReportMayReadAnywhere(const QString& reportFile, bool allowed) {
    auto s = userSettings();
    QStringList reports = s->value(QStringLiteral("files/reportsReadingAnywhere")).toStringList();
    const QString key = canonicalReport(reportFile);
    // Removing before appending keeps at most one entry per report, and passing false simply drops
    // it.
    reports.removeAll(key);
    if (allowed) reports << key;
    s->setValue(QStringLiteral("files/reportsReadingAnywhere"), reports);
}

QStringList DataTrust::approvedHosts() {
    return userSettings()->value(QStringLiteral("postgresql/approvedHosts")).toStringList();
}

void DataTrust::approveHost(const QString& host, int port) {
    auto s = userSettings();
    QStringList hosts = s->value(QStringLiteral("postgresql/approvedHosts")).toStringList();
    const QString key = hostKey(host, port);
    // The stored key is lower-cased and carries a port, so approving the same server twice adds
    // nothing.
    if (!hosts.contains(key)) hosts << key;
    s->setValue(QStringLiteral("postgresql/approvedHosts"), hosts);
}

int DataTrust::userStatementTimeout() {
    bool ok = false;
    const int seconds = userSettings()->value(QStringLiteral("postgresql/statementTimeout")).toInt(&ok);
    // A missing, non-numeric or negative setting falls back to the default; zero is kept as given.
    return ok && seconds >= 0 ? seconds : kDefaultStatementTimeout;
}

void DataTrust::setUserStatementTimeout(int seconds) {
    userSettings()->setValue(QStringLiteral("postgresql/statementTimeout"), seconds);
}

std::optional<QString> DataTrust::confine(const QString& path, const QString& root, QString* error) const {
    // A relative path counts from the configuration's folder; an absolute path stays as it is.
    const QFileInfo fi(QDir(root).absoluteFilePath(path));
    // Links are followed first, so that a link inside the folder cannot lead out of it.
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty()) {
        if (error) *error = QStringLiteral("%1 does not exist").arg(fi.absoluteFilePath());
        return std::nullopt;
    }
    // Even with any path allowed, the file must exist and is returned with its links followed.
    if (anyPath) return canonical;
    // The allowed folders are canonicalised too, so both sides of the prefix test have their links
    // followed.
    QStringList folders{QFileInfo(root).canonicalFilePath()};
    for (const QString& allowed : allowedPaths)
        folders << QFileInfo(allowed).canonicalFilePath();
    for (const QString& folder : folders)
        if (isInside(canonical, folder)) return canonical;
    if (error)
        *error = QStringLiteral("%1 lies outside the report's folder %2; a data configuration that came "
                                "with a report reads only files in that folder unless you allow more "
                                "(orlinde-render --allow-path DIR, or Data Connection in the designer)")
                     .arg(canonical, QDir::cleanPath(QFileInfo(root).absoluteFilePath()));
    return std::nullopt;
}

QString DataTrust::hostKey(const QString& host, int port) {
    return QStringLiteral("%1:%2").arg(host.toLower()).arg(port > 0 ? port : kDefaultPostgresPort);
}

bool DataTrust::allowsHost(const QString& host, int port) const {
    if (host.isEmpty()) return true;
    const QString key = hostKey(host, port);
    for (const QString& allowed : allowedHosts) {
        const QString a = allowed.trimmed().toLower();
        // An entry matches either the full key or the bare host for any port: "db" admits ("DB",
        // 6000), and "db:5432" admits ("db", 0) because port 0 becomes the default port.
        if (a == key || a == host.toLower()) return true;
    }
    return false;
}

} // namespace render
