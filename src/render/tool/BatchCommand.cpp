/*
 * Checks the batch arguments, turns them into BatchSettings and a list of jobs, and hands both to
 * a BatchRunner whose worst exit status becomes the command's result. With --jobs the list comes
 * from the job file; otherwise one job is built from the report, the output folder and --split-by.
 * Argument faults go through usage() and return before anything is read or rendered.
 */
#include "BatchCommand.h"

#include "BatchRunner.h"
#include "JobFile.h"
#include "report/ToolPasswords.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace rendertool {

int BatchCommand::run(const rendertool::RenderToolIo& io,
                      const std::function<int(const QString&)>& usage) const {
    if (!jobs.isEmpty()) {
        if (!report.isNull())
            return usage(
                QStringLiteral("with --jobs the reports are named in the job file, not as an argument"));
        if (!output.isEmpty())
            return usage(QStringLiteral("with --jobs each job names its output; -o is not used"));
    } else {
        if (!shard.isEmpty()) return usage(QStringLiteral("--shard needs --jobs"));
        // Without --jobs the only job is a split job, so an empty --split-by is refused.
        if (splitBy.isEmpty()) return usage(QStringLiteral("--name needs --split-by"));
        if (report.isEmpty()) return usage(QStringLiteral("no report file given"));
        if (output.isEmpty()) return usage(QStringLiteral("no output folder given (-o FOLDER)"));
    }
    if (!format.isEmpty() && format != u"pdf" && format != u"png")
        return usage(QStringLiteral("--format must be pdf or png, not %1").arg(format));

    BatchSettings settings;
    // Zero or a negative count means one worker per core; max(1, …) keeps at least one worker.
    settings.workers = workers > 0 ? workers : std::max(1, QThread::idealThreadCount());
    // Made absolute against the current folder, so every job names the same data file.
    settings.data = data.isEmpty() ? QString() : QFileInfo(data).absoluteFilePath();
    settings.format = format;
    settings.dpi = dpi;
    settings.sampleRows = sampleRows;
    settings.seed = seed;
    settings.allowPaths = allowPaths;
    settings.allowHosts = allowHosts;
    settings.statementTimeout = statementTimeout;
    settings.timeLimitMs = timeLimitSeconds * 1000;
    // MiB to bytes by a shift of 20: for example, 512 becomes 536870912, and 0 stays 0.
    settings.memoryLimitBytes = memoryLimitMiB << 20;
    if (!shard.isEmpty()) {
        QString error;
        std::optional<JobShard> s = JobShard::parse(shard, &error);
        if (!s) return usage(error);
        settings.shard = *s;
    }
    if (!passwordFile.isNull()) {
        QString error;
        settings.password = readPasswordFile(passwordFile, &error);
        // An empty optional means the file could not be read, and error then says why.
        if (!settings.password) return usage(error);
    }

    QList<BatchJob> list;
    if (!jobs.isEmpty()) {
        QString error;
        std::optional<QList<BatchJob>> read = JobFile::read(jobs, &error);
        if (!read) {
            io.err(QStringLiteral("orlinde-render: %1\n").arg(error).toUtf8());
            // An unreadable job file ends the whole batch with no job run, not as a usage error.
            return kRenderExitNothing;
        }
        list = *read;
        // --split-by and --name apply to the jobs that say nothing of their own.
        for (BatchJob& job : list) {
            // Lines that are errors keep their error, and jobs with their own split keep it.
            if (!job.error.isEmpty() || !job.splitBy.isEmpty()) continue;
            job.splitBy = splitBy;
            job.name = name;
        }
    } else {
        BatchJob job;
        job.line = 1;
        job.report = QDir::cleanPath(QFileInfo(report).absoluteFilePath());
        job.output = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
        job.splitBy = splitBy;
        job.name = name;
        list << job;
    }
    BatchRunner runner(settings, io);
    return runner.run(list);
}

} // namespace rendertool
