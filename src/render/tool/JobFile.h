#pragma once

#include "BatchJob.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace rendertool {

// A job file: JSON Lines, one job a line,
//   {"report": "a.fr3", "data": "shop.sqlite", "set": {"Year": 2026}, "output": "out/a.pdf"}
// with optional "split-by" and "name". Blank lines are skipped; a line that is no job is
// kept with its error, so that it is reported by its line number while the rest run.
class JobFile {
public:
    // Null with *error when the file cannot be read.
    static std::optional<QList<BatchJob>> read(const QString& path, QString* error);
    // Paths relative to baseDir.
    static QList<BatchJob> parse(const QByteArray& content, const QString& baseDir);
    static BatchJob parseLine(const QByteArray& line, int lineNumber, const QString& baseDir);
};

} // namespace rendertool
