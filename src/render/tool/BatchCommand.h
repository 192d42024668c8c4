#pragma once

#include "OrlindeRenderTool.h"

namespace rendertool {

// What orlinde-render was given for a batch (--jobs) or a split report (--split-by).
struct BatchCommand {
    QString jobs;
    QString report; // with --split-by alone
    QString output; // the folder of the parts, with --split-by alone
    QString data;
    QString format;
    QString passwordFile;
    QString splitBy;
    QString name;
    QString shard;
    int workers = 0; // 0: one per core
    int dpi = 150;
    int sampleRows = -1;
    qint64 seed = -1;
    QStringList allowPaths;
    QStringList allowHosts;
    int statementTimeout = -1;
    qint64 timeLimitSeconds = 600;
    qint64 memoryLimitMiB = 0;

    // Returns the exit status; usage errors through usage().
    int run(const rendertool::RenderToolIo& io, const std::function<int(const QString&)>& usage) const;
};

} // namespace rendertool
