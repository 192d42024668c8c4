/*
 * Turns a job file in JSON Lines form into BatchJob records. read loads the whole file and hands
 * its bytes to parse, using the file's own folder as the base for paths. parse splits the bytes at
 * newlines and skips blank lines. parseLine checks a single line. Each non-blank line yields
 * exactly one job. A line that fails a check comes back with its error set and whatever fields
 * were filled before the failure, so the caller can report it by its line number while the other
 * jobs run. Relative paths are resolved against the job file's folder, not the working directory.
 */
#include "JobFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace rendertool {

// Returns null only when the file cannot be opened; malformed lines do not make it fail, they
// become jobs that carry an error.
std::optional<QList<BatchJob>> JobFile::read(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // absolutePath is the folder holding the job file, so "out/a.pdf" in /jobs/list.jsonl becomes
    // /jobs/out/a.pdf.
    return parse(f.readAll(), QFileInfo(path).absolutePath());
}

QList<BatchJob> JobFile::parse(const QByteArray& content, const QString& baseDir) {
    QList<BatchJob> jobs;
    // Editors on some systems start UTF-8 files with a byte order mark.
    const QList<QByteArray> lines =
        (content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content).split('\n');
    // Line numbers count every line, blank ones included, so they match an editor's numbering and
    // the numbers JobShard::holds tests. A trailing newline leaves one empty last element, which
    // the blank check drops. A carriage return from CRLF files stays in the line, and JSON parsing
    // treats it as whitespace.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty()) continue;
        jobs.append(parseLine(lines.at(i), static_cast<int>(i + 1), baseDir));
    }
    return jobs;
}

// Checks run in a fixed order and stop at the first failure: JSON syntax, object shape, key names
// and string types, required report and output, name without split-by, and finally the set values.
BatchJob JobFile::parseLine(const QByteArray& line, int lineNumber, const QString& baseDir) {
    BatchJob job;
    job.line = lineNumber;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        job.error = QStringLiteral("not JSON: %1 at column %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset + 1);
        return job;
    }
    if (!doc.isObject()) {
        job.error = QStringLiteral("a job is a JSON object");
        return job;
    }
    const QJsonObject o = doc.object();
    // Keys are matched case-sensitively, and any key outside this list rejects the line rather
    // than being ignored; a misspelt "ouput" is reported, not silently skipped.
    static const QStringList known{"report", "data", "set", "output", "split-by", "name"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!known.contains(it.key())) {
            job.error = QStringLiteral("unknown key \"%1\"").arg(it.key());
            return job;
        }
        // Every key but set must hold a string; an empty string passes here and is treated below
        // as if the key were absent.
        if (it.key() != u"set" && !it.value().isString()) {
            job.error = QStringLiteral("\"%1\" must be a string").arg(it.key());
            return job;
        }
    }
    const QDir base(baseDir);
    // A missing or empty value stays a null QString, so the isEmpty checks below can tell it is
    // absent. Otherwise absoluteFilePath leaves absolute paths as they are and cleanPath folds "."
    // and "..": base /jobs with "../r/a.fr3" gives /r/a.fr3.
    auto path = [&](const char* key) {
        const QString v = o.value(QLatin1String(key)).toString();
        return v.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(v));
    };
    job.report = path("report");
    job.output = path("output");
    // data is optional; an empty path here means the job names no data source.
    job.data = path("data");
    job.splitBy = o.value(QLatin1String("split-by")).toString();
    job.name = o.value(QLatin1String("name")).toString();
    if (job.report.isEmpty()) {
        job.error = QStringLiteral("no \"report\"");
        return job;
    }
    if (job.output.isEmpty()) {
        job.error = QStringLiteral("no \"output\"");
        return job;
    }
    // A name pattern applies to the parts of a split, so without split-by it is refused rather
    // than ignored.
    if (!job.name.isEmpty() && job.splitBy.isEmpty()) {
        job.error = QStringLiteral("\"name\" needs \"split-by\"");
        return job;
    }
    if (o.contains(QLatin1String("set"))) {
        if (!o.value(QLatin1String("set")).isObject()) {
            job.error = QStringLiteral("\"set\" must be an object of variable names and values");
            return job;
        }
        const QJsonObject set = o.value(QLatin1String("set")).toObject();
        for (auto it = set.begin(); it != set.end(); ++it) {
            if (it.value().isArray() || it.value().isObject()) {
                job.error = QStringLiteral("the value of \"%1\" in \"set\" must be text, a number, true, "
                                           "false or null")
                                .arg(it.key());
                return job;
            }
            // Whole numbers as integers, so that they print without a fraction.
            QVariant v = it.value().toVariant();
            // A JSON 2026 compares equal to its integer and becomes qlonglong 2026, while 2.5 does
            // not and stays a double.
            if (it.value().isDouble() && it.value().toDouble() == static_cast<double>(it.value().toInteger()))
                v = QVariant::fromValue<qlonglong>(it.value().toInteger());
            job.set.insert(it.key(), v);
        }
    }
    return job;
}

} // namespace rendertool
