#pragma once

#include "BatchJob.h"
#include "JobShard.h"
#include "OrlindeRenderTool.h"

#include <QList>
#include <memory>

namespace rendertool {

struct BatchSettings {
    int workers = 1;
    QString data;   // --data for jobs that name none
    QString format; // forced; empty: by each output's extension (pdf unless .png)
    int dpi = 150;
    int sampleRows = -1;
    qint64 seed = -1;
    std::optional<QString> password; // --password-file
    JobShard shard;
    QStringList allowPaths; // --allow-path, for every job
    QStringList allowHosts;
    int statementTimeout = -1;
    qint64 timeLimitMs = 0; // per output
    qint64 memoryLimitBytes = 0;
};

// Renders jobs on a pool of worker threads and prints one JSON Lines result per output on
// stdout: {"job": line, "part": n, "output": ..., "status": "ok" | "warnings" | "failed" |
// "invalid", "exit": 0-3, "pages": n, "warnings": [...], "seconds": s, "error": ...}.
// A job that fails is reported and the others go on. Templates and data configurations are
// read once on the calling thread; each worker opens its own data connections.
class BatchRunner {
public:
    BatchRunner(BatchSettings settings, const rendertool::RenderToolIo& io);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // The jobs of the shard; returns the worst exit status of them (0 when there were none).
    int run(const QList<BatchJob>& jobs);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rendertool
