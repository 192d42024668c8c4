#pragma once

#include <QString>

// A report saved under a new name takes its data configuration along, so that the preview
// and orlinde-render keep reading the same data.
namespace DataConfigFollow {

// Writes the configuration beside FromReport as the one beside ToReport, with relative
// paths rewritten for the new folder. Nothing happens when there is none, when the target
// is the same file or when ToReport already has one of its own (never overwritten).
// Returns false with *Error set when the copy could not be written.
bool copyForReport(const QString& FromReport, const QString& ToReport, QString* Error);

// A path as the configuration beside a report in BaseDir stores it: relative when it lies
// in that folder or below, absolute otherwise.
QString storedPath(const QString& Path, const QString& BaseDir);

} // namespace DataConfigFollow
