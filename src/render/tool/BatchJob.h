#pragma once

#include <QString>
#include <QVariantMap>

namespace rendertool {

// One line of a job file: a report to render over data into an output. Paths are absolute
// (resolved against the job file's folder).
struct BatchJob {
    int line = 0; // in the job file, from 1; the job's name in results
    QString report;
    QString data;    // empty: --data, else the configuration beside the report, else samples
    QString output;  // a file, or the folder of a split job's files
    QVariantMap set; // report variables given values for this job
    QString splitBy; // one output per value of this expression; empty: one output
    QString name;    // the file name of each part (text with [expressions])
    QString error;   // a line that is no job: why; the job is not run
};

} // namespace rendertool
