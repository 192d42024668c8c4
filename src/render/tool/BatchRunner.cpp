/*
 * Runs a batch. The calling thread reads each job's template and data configuration once, checks
 * the job, and pushes one Task per output, or one per part of a split job, into a bounded queue.
 * Worker threads pop Tasks, render them to PDF or PNG and produce a Result. Every result,
 * including jobs refused before rendering, goes through report(). Under m_mutex, report() writes
 * one compact JSON line to out and any error to err, updates the counters and status line, and
 * raises the worst exit status. run() starts the workers before dispatching, and joins them only
 * after closing the queue.
 */
#include "BatchRunner.h"

#include "BatchSources.h"
#include "BoundedQueue.h"
#include "BurstSplitter.h"
#include "OutputNames.h"
#include "PartDataProvider.h"
#include "ProgressLine.h"
#include "render/PdfSink.h"
#include "render/PngSink.h"
#include "render/ReportEngine.h"
#include "render/TemplateModel.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/Report.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <map>
#include <thread>

namespace rendertool {

namespace {

// report() uses the value as an index into m_counts, so the four statuses match its four entries.
enum class Status { Ok, Warnings, Invalid, Failed };

// report() keeps the largest of these codes as the batch's result.
int exitOf(Status s) {
    switch (s) {
    case Status::Ok:
        return kRenderExitClean;
    case Status::Warnings:
        return kRenderExitWarnings;
    case Status::Invalid:
        return kRenderExitUsage;
    case Status::Failed:
        return kRenderExitNothing;
    }
    // Reached only for a value outside the enumeration.
    return kRenderExitNothing;
}

QString nameOf(Status s) {
    switch (s) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::Warnings:
        return QStringLiteral("warnings");
    case Status::Invalid:
        return QStringLiteral("invalid");
    case Status::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// One output to make: a whole job, or one part of a split job.
struct Task {
    int job = 0;
    // Stays 0 for an unsplit job; report() then leaves "part" out of the JSON line.
    int part = 0; // from 1 in a split job
    // Shared, so every task of one template uses the single copy held by m_sources.
    std::shared_ptr<const LoadedReport> report;
    std::shared_ptr<const LoadedData> data;
    QVariantMap set;
    QString output;
    QString format;
    // Empty for an unsplit task; render() wraps the provider in a PartDataProvider only when it is
    // set.
    QString splitTable; // with the part's records
    QStringList fields;
    // Moved into the PartDataProvider in render(), so a task is rendered once.
    std::vector<QVariantList> rows;
    QStringList notes; // warnings met before rendering (a name that had to change)
};

struct Result {
    int job = 0;
    int part = 0;
    QString output;
    Status status = Status::Ok;
    int pages = 0;
    QJsonArray warnings;
    double seconds = 0;
    QString error;
};

// Gives a plain message the cause, object, text and message keys, so it can sit in the warnings
// array beside the engine's.
QJsonObject noteWarning(const QString& message) {
    return QJsonObject{{"cause", "output"}, {"object", ""}, {"text", ""}, {"message", message}};
}

// False when either file is missing, so an output not yet written never matches; canonical paths
// see through symbolic links and "..".
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

using ProviderKey = std::pair<const LoadedReport*, const LoadedData*>;
using Providers = std::map<ProviderKey, std::unique_ptr<render::DataProvider>>;

} // namespace

class BatchRunner::Impl {
public:
    // m_sources is built from m_settings, not from settings, which has already been moved;
    // m_settings is declared first, so it is ready by then.
    Impl(BatchSettings settings, const rendertool::RenderToolIo& io)
        : m_settings(std::move(settings)), m_io(io),
          m_sources(m_settings.password, io.askPassword, m_settings.sampleRows, m_settings.seed,
                    {m_settings.allowPaths, m_settings.allowHosts, m_settings.statementTimeout}) {}

    int run(const QList<BatchJob>& jobs);

private:
    void dispatch(const BatchJob& job, BoundedQueue<Task>& queue);
    void dispatchParts(const BatchJob& job, Task base, BoundedQueue<Task>& queue);
    void work(BoundedQueue<Task>& queue);
    Result render(Task& task, Providers& providers);
    void report(const Result& r);
    void reportJob(const BatchJob& job, Status status, const QString& error);
    QString formatFor(const QString& output) const;
    render::DataProvider* provider(Providers& providers, const Task& task, QString* error);

    BatchSettings m_settings;
    const rendertool::RenderToolIo& m_io;
    BatchSources m_sources;
    // Touched only by the dispatching thread, and cleared once the workers have joined.
    Providers m_readers; // the dispatcher's own connections, to read split tables

    std::mutex m_mutex; // guards what follows and the output
    int m_worst = kRenderExitClean;
    // m_total grows during dispatch as split parts are counted, so the total shown can rise while
    // the batch runs.
    qint64 m_done = 0, m_total = 0;
    int m_counts[4] = {0, 0, 0, 0};
    ProgressLine m_progress{QStringLiteral("reports")};
    // Kept so that the last non-empty status text comes back after each printed line.
    QString m_status; // the status line last shown
};

BatchRunner::BatchRunner(BatchSettings settings, const rendertool::RenderToolIo& io)
    : d(std::make_unique<Impl>(std::move(settings), io)) {}

BatchRunner::~BatchRunner() = default;

int BatchRunner::run(const QList<BatchJob>& jobs) {
    return d->run(jobs);
}

int BatchRunner::Impl::run(const QList<BatchJob>& jobs) {
    // Jobs outside this shard, chosen by their line in the job file, are neither run nor reported.
    QList<BatchJob> mine;
    for (const BatchJob& job : jobs)
        if (m_settings.shard.holds(job.line)) mine << job;
    // Only unsplit jobs are known up front; split parts are added in dispatchParts, and only on a
    // terminal.
    for (const BatchJob& job : mine)
        if (job.splitBy.isEmpty()) ++m_total;

    const int workers = std::max(1, m_settings.workers);
    // Four waiting tasks per worker: with 8 workers, at most 32 tasks wait, and dispatch blocks in
    // push() beyond that.
    BoundedQueue<Task> queue(static_cast<size_t>(workers) * 4);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([this, &queue] { work(queue); });
    for (const BatchJob& job : mine)
        dispatch(job, queue);
    // After close(), each worker's pop() returns nothing once the queue is drained, which ends its
    // loop; join waits for the last results.
    queue.close();
    for (std::thread& t : threads)
        t.join();
    m_readers.clear();

    // The summary appears only when a status line exists; invalid results are counted with the
    // failed ones.
    if (m_io.status) {
        m_io.status({});
        const int failed =
            m_counts[static_cast<int>(Status::Failed)] + m_counts[static_cast<int>(Status::Invalid)];
        m_io.err(QStringLiteral("orlinde-render: %1, %2 with warnings, %3 failed\n")
                     .arg(ProgressLine::format(QStringLiteral("reports"), m_done, 0, 0))
                     .arg(m_counts[static_cast<int>(Status::Warnings)])
                     .arg(failed)
                     .toUtf8());
    }
    // With no jobs in the shard, nothing raised it, so the result stays kRenderExitClean.
    return m_worst;
}

// A forced format wins; otherwise ".png" in any case gives png, so "a/b.PNG" is png and "a/b" is
// pdf.
QString BatchRunner::Impl::formatFor(const QString& output) const {
    if (!m_settings.format.isEmpty()) return m_settings.format;
    return output.endsWith(u".png", Qt::CaseInsensitive) ? QStringLiteral("png") : QStringLiteral("pdf");
}

void BatchRunner::Impl::reportJob(const BatchJob& job, Status status, const QString& error) {
    Result r;
    r.job = job.line;
    r.output = job.output;
    r.status = status;
    r.error = error;
    report(r);
}

void BatchRunner::Impl::dispatch(const BatchJob& job, BoundedQueue<Task>& queue) {
    // A line of the job file that is no job is reported without loading anything.
    if (!job.error.isEmpty()) return reportJob(job, Status::Invalid, job.error);
    Task task;
    task.job = job.line;
    // Read through the cache, so a template that failed once is reported as failed for every job
    // naming it, without being read again.
    task.report = m_sources.report(job.report);
    if (!task.report->error.isEmpty()) return reportJob(job, Status::Failed, task.report->error);
    // Order: the job's own data, then --data, then the configuration beside the report if it
    // exists; left empty, sample rows are used.
    QString data = job.data.isEmpty() ? m_settings.data : job.data;
    if (data.isEmpty() && QFileInfo::exists(render::DataConfig::pathForReport(job.report)))
        data = render::DataConfig::pathForReport(job.report);
    task.data = m_sources.data(data, job.report);
    if (!task.data->error.isEmpty()) return reportJob(job, Status::Failed, task.data->error);
    task.set = job.set;
    // Refuses an output that would overwrite the template or the data file; this only matches
    // files that already exist.
    if (sameFile(job.output, job.report) || (!data.isEmpty() && sameFile(job.output, data)))
        return reportJob(job, Status::Invalid,
                         QStringLiteral("the output %1 is the job's template or data").arg(job.output));
    if (!job.splitBy.isEmpty()) return dispatchParts(job, std::move(task), queue);
    task.output = job.output;
    task.format = formatFor(job.output);
    queue.push(std::move(task));
}

void BatchRunner::Impl::dispatchParts(const BatchJob& job, Task base, BoundedQueue<Task>& queue) {
    QString error;
    // Default part name: the report's base name, "-[", the split expression and "].pdf". For
    // sales.frx split by <Customers."Id">, this gives sales-[<Customers."Id">].pdf, and the
    // bracketed part is evaluated per part.
    const QString nameText = job.name.isEmpty()
                                 ? QFileInfo(job.report).completeBaseName() + QStringLiteral("-[") +
                                       job.splitBy + QStringLiteral("].pdf")
                                 : job.name;
    std::unique_ptr<BurstSplitter> splitter = BurstSplitter::create(job.splitBy, nameText, &error);
    if (!splitter) return reportJob(job, Status::Invalid, error);
    {
        // The template is built only to check that a top-level band reads the split table; its
        // warnings are dropped.
        render::RenderWarnings ignored;
        const std::unique_ptr<render::ReportTemplate> tpl =
            render::ReportTemplate::build(*base.report->report, ignored);
        if (!splitter->fitsReport(*tpl, &error)) return reportJob(job, Status::Invalid, error);
    }
    // The dispatcher's own connections, since a worker's Providers belong to that worker's thread.
    Providers& readers = m_readers;
    render::DataProvider* source = provider(readers, base, &error);
    if (!source) return reportJob(job, Status::Failed, error);
    if (QFileInfo(job.output).exists() && !QFileInfo(job.output).isDir())
        return reportJob(
            job, Status::Invalid,
            QStringLiteral("the output of a split report is a folder; %1 is a file").arg(job.output));
    if (!QDir().mkpath(job.output))
        return reportJob(job, Status::Failed, QStringLiteral("cannot make the folder %1").arg(job.output));

    // On a terminal the parts are counted first, so that the status line can tell the time left.
    if (m_io.status) {
        std::unique_ptr<BurstSplitter> counter = BurstSplitter::create(job.splitBy, nameText, &error);
        qint64 parts = 0;
        if (counter && counter->open(*source, &error))
            while (counter->next())
                ++parts;
        // Locked because workers read m_total in report() while this runs.
        const std::lock_guard lock(m_mutex);
        m_total += parts;
    }

    // The real pass starts fresh, because the counting splitter has already consumed its cursor.
    if (!splitter->open(*source, &error))
        return reportJob(job, Status::Failed,
                         QStringLiteral("the table %1 cannot be read: %2").arg(splitter->table(), error));
    // OutputNames places each name in the folder and sets note when a name had to change.
    OutputNames names(job.output);
    int parts = 0;
    while (std::optional<BurstPart> part = splitter->next()) {
        ++parts;
        Task task;
        task.job = base.job;
        task.part = part->number;
        task.report = base.report;
        task.data = base.data;
        task.set = base.set;
        QString note;
        // A part whose name could not be made gets "part-N", so its result still shows a path.
        task.output = names.place(
            part->error.isEmpty() ? part->name : QStringLiteral("part-%1").arg(part->number), &note);
        task.format = formatFor(task.output);
        // Such a part is reported as invalid without rendering, and the later parts go on.
        if (!part->error.isEmpty()) {
            Result r;
            r.job = task.job;
            r.part = task.part;
            r.output = task.output;
            r.status = Status::Invalid;
            r.error = part->error;
            report(r);
            continue;
        }
        if (!note.isEmpty()) task.notes << note;
        task.splitTable = splitter->table();
        // The part's records travel with the task; the queue's bound limits how many parts are
        // held at once.
        task.fields = std::move(part->fields);
        task.rows = std::move(part->rows);
        queue.push(std::move(task));
    }
    // A read or key error stops the split partway; parts already queued still render, and the job
    // gets an extra failed line.
    if (!splitter->errorString().isEmpty())
        return reportJob(job, Status::Failed,
                         QStringLiteral("the table %1 could not be read to its end: %2")
                             .arg(splitter->table(), splitter->errorString()));
    // An empty table gives one warnings result and no output.
    if (parts == 0)
        reportJob(job, Status::Warnings,
                  QStringLiteral("the table %1 has no records: nothing to split").arg(splitter->table()));
}

// Creates at most one provider per template and data pair in a map. operator[] inserts an empty
// slot, so after a failure the next call tries again.
render::DataProvider* BatchRunner::Impl::provider(Providers& providers, const Task& task, QString* error) {
    std::unique_ptr<render::DataProvider>& p = providers[{task.report.get(), task.data.get()}];
    if (!p) p = render::createDataProvider(task.data->config, task.report->tables, error);
    return p.get();
}

void BatchRunner::Impl::work(BoundedQueue<Task>& queue) {
    // Connections belong to the thread that opened them; they close with it.
    Providers providers;
    // pop() blocks until there is a task, and returns nothing only after close() with the queue
    // empty.
    while (std::optional<Task> task = queue.pop())
        report(render(*task, providers));
}

Result BatchRunner::Impl::render(Task& task, Providers& providers) {
    QElapsedTimer clock;
    clock.start();
    Result r;
    r.job = task.job;
    r.part = task.part;
    r.output = task.output;
    // Naming notes from dispatch come first among the warnings.
    for (const QString& note : task.notes)
        r.warnings.append(noteWarning(note));
    // Keeps the warnings gathered so far, and records the time spent up to the failure.
    auto failed = [&](Status status, const QString& error) {
        r.status = status;
        r.error = error;
        r.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        return r;
    };
    // Checked again here because a split part's name in the folder is only known now and may match
    // the template.
    if (sameFile(task.output, task.report->path))
        return failed(Status::Invalid,
                      QStringLiteral("the output %1 is the job's template").arg(task.output));
    QString error;
    render::DataProvider* source = provider(providers, task, &error);
    if (!source) return failed(Status::Failed, error);
    std::unique_ptr<PartDataProvider> part;
    // For a split part, the split table yields only this part's records; other tables still come
    // from source.
    if (!task.splitTable.isEmpty())
        part = std::make_unique<PartDataProvider>(*source, task.splitTable, std::move(task.fields),
                                                  std::move(task.rows));
    render::RenderOptions options;
    // The job's values stand for report parameters and for dialog controls the code reads;
    // they win over the data configuration's, whatever the case of the name.
    if (task.data) options.parameters = task.data->config.parameterValues();
    // Names are replaced regardless of case: a configuration with "Limit"=10 and a job with
    // "limit"=20 leave only "limit"=20.
    for (auto it = task.set.cbegin(); it != task.set.cend(); ++it) {
        for (const QString& known : options.parameters.keys())
            if (known.compare(it.key(), Qt::CaseInsensitive) == 0) options.parameters.remove(known);
        options.parameters.insert(it.key(), it.value());
    }
    options.timeLimitMs = m_settings.timeLimitMs;
    options.memoryLimitBytes = m_settings.memoryLimitBytes;
    render::ReportEngine engine(*task.report->report, part ? *part : *source, options);
    // Creates the folder of the output, which may not exist yet.
    QDir().mkpath(QFileInfo(task.output).absolutePath());
    bool ok = false;
    QStringList saveWarnings;
    try {
        // The PNG sink writes its files itself. The PDF is built in memory and written only when
        // the run succeeded, so a failed PDF run writes nothing to the output path.
        if (task.format == u"png") {
            render::PngSink sink(task.output, m_settings.dpi);
            ok = engine.run(sink);
            saveWarnings = sink.saveWarnings();
        } else {
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            render::PdfSink sink(&pdf);
            ok = engine.run(sink);
            if (ok) saveWarnings = AtomicFile::write(task.output, pdf.data());
        }
    } catch (const Exception& e) {
        // Exceptions end this task only; the worker goes on to the next task.
        return failed(Status::Failed, e.Message());
    } catch (const std::bad_alloc&) {
        return failed(Status::Failed, QStringLiteral("not enough memory"));
    } catch (const std::exception& e) {
        // One job's fault ends that job only.
        return failed(Status::Failed, QString::fromLocal8Bit(e.what()));
    }
    // Engine warnings come as JSON text and are parsed back into objects for the result.
    for (const render::RenderWarning& w : engine.warnings().list())
        r.warnings.append(QJsonDocument::fromJson(w.toJson()).object());
    for (const QString& w : saveWarnings)
        r.warnings.append(noteWarning(w));
    // A failed run keeps the warnings gathered before its error.
    if (!ok) return failed(Status::Failed, engine.errorString());
    r.pages = engine.pageCount();
    // Any warning, a naming note included, turns the status into warnings.
    r.status = r.warnings.isEmpty() ? Status::Ok : Status::Warnings;
    r.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return r;
}

// The JSON line is built outside the lock; counting and printing are locked, so lines from
// different workers never interleave.
void BatchRunner::Impl::report(const Result& r) {
    QJsonObject o{{"job", r.job}};
    if (r.part > 0) o.insert("part", r.part);
    o.insert("output", r.output);
    o.insert("status", nameOf(r.status));
    o.insert("exit", exitOf(r.status));
    o.insert("pages", r.pages);
    o.insert("warnings", r.warnings);
    // Seconds are rounded to milliseconds: 1.23456 becomes 1.235.
    o.insert("seconds", std::round(r.seconds * 1000) / 1000);
    if (!r.error.isEmpty()) o.insert("error", r.error);
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';

    const std::lock_guard lock(m_mutex);
    m_worst = std::max(m_worst, exitOf(r.status));
    ++m_counts[static_cast<int>(r.status)];
    ++m_done;
    // The status line makes way for what is printed, and comes back below it.
    if (m_io.status) {
        // update() may return nothing, in which case the previous text is kept.
        if (const QString now = m_progress.update(m_done, m_total); !now.isEmpty()) m_status = now;
        m_io.status({});
    }
    m_io.out(line);
    if (!r.error.isEmpty()) {
        const QString where = r.part > 0 ? QStringLiteral("job %1, part %2").arg(r.job).arg(r.part)
                                         : QStringLiteral("job %1").arg(r.job);
        m_io.err(QStringLiteral("orlinde-render: %1: %2\n").arg(where, r.error).toUtf8());
    }
    // The status line comes back below what was printed.
    if (m_io.status) m_io.status(m_status);
}

} // namespace rendertool
