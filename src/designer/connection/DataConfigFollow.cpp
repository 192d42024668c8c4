/*
 * Moves a report's data configuration to a report's new place. It reads the file beside the old
 * report, rewrites its file paths for the new folder and writes the result beside the new report
 * with AtomicFile. storedPath chooses each path's form: relative at or below the folder, absolute
 * anywhere else.
 */
#include "DataConfigFollow.h"

#include "render/DataConfig.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"

#include <QDir>
#include <QFileInfo>

namespace DataConfigFollow {

namespace {

// A relative path resolves against baseDir. An empty path stays empty, so an unset database or
// folder never turns into baseDir itself.
QString absoluteIn(const QString& path, const QString& baseDir) {
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(path));
}

} // namespace

QString storedPath(const QString& Path, const QString& BaseDir) {
    if (Path.isEmpty() || BaseDir.isEmpty()) return Path;
    const QString absolute = absoluteIn(Path, BaseDir);
    const QString rel = QDir(BaseDir).relativeFilePath(absolute);
    // Example: with BaseDir /r, the path /r/data/a.db gives data/a.db, while /x/a.db gives
    // ../x/a.db, which starts with "..", so /x/a.db is kept. A rel that is still absolute also
    // falls back to the absolute path.
    return rel.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(rel) ? absolute : rel;
}

bool copyForReport(const QString& FromReport, const QString& ToReport, QString* Error) {
    if (FromReport.isEmpty() || ToReport.isEmpty()) return true;
    const QString from = render::DataConfig::pathForReport(QFileInfo(FromReport).absoluteFilePath());
    const QString to = render::DataConfig::pathForReport(QFileInfo(ToReport).absoluteFilePath());
    if (from == to || !QFileInfo::exists(from) || QFileInfo::exists(to)) return true;
    std::optional<render::DataConfig> config = render::DataConfig::readFile(from, Error);
    if (!config) return false;
    // Without a baseDir, the configuration's relative paths counted from the folder of the
    // configuration file itself.
    const QString oldBase = config->baseDir.isEmpty() ? QFileInfo(from).absolutePath() : config->baseDir;
    const QString newBase = QFileInfo(to).absolutePath();
    // Database files and CSV folders stay where they are; only the way to them changes.
    for (render::DataConnectionConfig& c : config->connections) {
        // Only for SQLite does database hold a file path; for a server it is a database name and
        // is left alone. folder is rewritten for every kind, and an empty folder stays empty.
        if (c.driver == u"sqlite") c.database = storedPath(absoluteIn(c.database, oldBase), newBase);
        c.folder = storedPath(absoluteIn(c.folder, oldBase), newBase);
    }
    config->baseDir = newBase;
    try {
        AtomicFile::write(to, config->toJson());
    } catch (const Exception& e) {
        // A write that throws reports its message through Error and returns false.
        if (Error) *Error = e.Message();
        return false;
    }
    return true;
}

} // namespace DataConfigFollow
