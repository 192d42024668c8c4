/*
 * Runs a report render on a QThread of its own and hands the finished pages to the UI thread. The
 * job and its thread share a State through a shared_ptr: the setup written before start, the
 * cancel flag, the pages under pagesLock, and the results the thread writes as it ends. The thread
 * reaches the job only through withOwner. The destructor clears owner and report under their
 * locks, so a job may go while a render is still running, and the thread then deletes itself. A
 * static list of started threads lets stopAll cancel them and wait for them at the program's end.
 */
#include "PreviewRenderJob.h"

#include "render/ReportEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace {

// Stops every read once the job is cancelled, so that a long pass (the page count of a big
// report) ends at the next record rather than at its end.
class CancellableCursor : public render::DataCursor {
public:
    CancellableCursor(std::unique_ptr<render::DataCursor> inner, const std::atomic<bool>& cancel)
        : m_inner(std::move(inner)), m_cancel(cancel) {}
    QStringList fieldNames() const override { return m_inner->fieldNames(); }
    // Once cancelled, next reports the end of the data without asking the inner cursor.
    bool next() override { return !m_cancel.load() && m_inner->next(); }
    QVariant value(int index) const override { return m_inner->value(index); }
    // After a cancel the error is empty, so a read cut short is not reported as a data error.
    QString errorString() const override { return m_cancel.load() ? QString() : m_inner->errorString(); }
    QList<render::RenderWarning> takeWarnings() override { return m_inner->takeWarnings(); }

private:
    std::unique_ptr<render::DataCursor> m_inner;
    const std::atomic<bool>& m_cancel;
};

// Wraps every cursor it opens in a CancellableCursor; when the inner provider returns null, that
// null is passed on and error is left as the inner provider set it.
class CancellableProvider : public render::DataProvider {
public:
    CancellableProvider(std::unique_ptr<render::DataProvider> inner, const std::atomic<bool>& cancel)
        : m_inner(std::move(inner)), m_cancel(cancel) {}
    QStringList tableNames() const override { return m_inner->tableNames(); }
    std::unique_ptr<render::DataCursor> open(const QString& table, const render::MasterRecord* master,
                                             QString* error) override {
        std::unique_ptr<render::DataCursor> c = m_inner->open(table, master, error);
        if (!c) return nullptr;
        return std::make_unique<CancellableCursor>(std::move(c), m_cancel);
    }

private:
    std::unique_ptr<render::DataProvider> m_inner;
    const std::atomic<bool>& m_cancel;
};

// Hands each page to a callback. The callback refuses a page only after a cancel, so "cancelled"
// is the only reason the engine is given.
class StoringSink : public render::PageSink {
public:
    explicit StoringSink(std::function<bool(render::PreparedPage&&)> add) : m_add(std::move(add)) {}
    bool addPage(render::PreparedPage&& page) override { return m_add(std::move(page)); }
    QString errorString() const override {
        return QCoreApplication::translate("PreviewRenderJob", "cancelled");
    }

private:
    std::function<bool(render::PreparedPage&&)> m_add;
};

} // namespace

// What the render thread shares with the job; it lives as long as either of them.
struct PreviewRenderJob::State {
    const TfrxReport* report = nullptr;
    DataFactory makeData;
    std::atomic<bool> cancel{false};
    // Set while a pagesAdded notice is queued, so that a burst of pages posts a single notice.
    std::atomic<bool> notifyPending{false};
    // Held whenever report is read. The same lock reaches the engine through RenderOptions, and
    // the destructor takes it to clear report.
    std::mutex reportLock;

    // The job to notify; cleared (under the lock) when the job goes.
    QMutex ownerLock;
    PreviewRenderJob* owner = nullptr;

    mutable QMutex pagesLock;
    std::vector<render::PreparedPage> pages;

    // Written by the render thread before it ends.
    bool ok = false;
    QString error;
    render::RenderWarnings warnings;

    // Set before the render starts.
    QVariantMap parameters;
    bool dialogsAnswered = false;
    QVariantMap scriptGlobals;
    bool sortByGroups = false;
    render::FormatSettings format;
    render::PictureFiles pictureFiles;

    // Runs f on the job while there is one; f is called on the render thread.
    template <typename F> void withOwner(F f) {
        const QMutexLocker lock(&ownerLock);
        if (owner) f(owner);
    }
};

void PreviewRenderJob::setSortByGroups(bool on) {
    m_state->sortByGroups = on;
}

void PreviewRenderJob::setParameters(const QVariantMap& parameters) {
    m_state->parameters = parameters;
}

void PreviewRenderJob::setPictureFiles(const render::PictureFiles& files) {
    m_state->pictureFiles = files;
}

// Answers override parameters of the same name, so {A:1, B:2} with answers {B:5} gives {A:1, B:5}.
// A later setParameters would replace the whole map, answers included, so it must come first.
void PreviewRenderJob::setDialogAnswers(const QVariantMap& answers, const QVariantMap& globals) {
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        m_state->parameters.insert(it.key(), it.value());
    m_state->scriptGlobals = globals;
    m_state->dialogsAnswered = true;
}

void PreviewRenderJob::setFormatSettings(const render::FormatSettings& format) {
    m_state->format = format;
}

PreviewRenderJob::PreviewRenderJob(const TfrxReport& report, DataFactory makeData, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    m_state->report = &report;
    m_state->makeData = std::move(makeData);
    // owner points back at this job until the destructor clears it.
    m_state->owner = this;
}

PreviewRenderJob::~PreviewRenderJob() {
    // Cancelling first lets a running render wind down at its next check while the destructor
    // proceeds.
    cancel();
    {
        // After this the thread neither reads the report nor calls us.
        const std::lock_guard report(m_state->reportLock);
        // With both locks held, the thread is neither reading report nor inside a withOwner call,
        // so once they are released it can no longer reach either.
        const QMutexLocker owner(&m_state->ownerLock);
        m_state->owner = nullptr;
        m_state->report = nullptr;
    }
    if (!m_thread) return;
    // A thread that has already ended is waited for and deleted here.
    if (m_thread->isFinished()) {
        m_thread->wait();
        delete m_thread;
        return;
    }
    // Still busy (a query, a long evaluation): the thread deletes itself when it ends.
    m_thread->disconnect(this);
    // Disconnecting keeps finished from reaching this dying job. deleteLater runs on the thread
    // object's own thread, the UI thread where it was created.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

namespace {

// Every render thread started, for the program's end. Touched on the UI thread only, where
// the threads' QThread objects live and are deleted.
struct StartedRender {
    // QPointer turns null when the thread object is deleted. The weak cancel flag does not keep
    // the State alive.
    QPointer<QThread> thread;
    std::weak_ptr<std::atomic<bool>> cancel;
};

std::vector<StartedRender>& startedRenders() {
    static std::vector<StartedRender> renders;
    return renders;
}

void forgetEndedRenders() {
    std::erase_if(startedRenders(),
                  [](const StartedRender& r) { return !r.thread || r.thread->isFinished(); });
}

} // namespace

int PreviewRenderJob::runningCount() {
    forgetEndedRenders();
    return static_cast<int>(startedRenders().size());
}

// Sets every live cancel flag, then waits for all the threads against one shared deadline, so the
// total wait is at most wait rather than wait per thread. Returns how many are still running.
int PreviewRenderJob::stopAll(std::chrono::milliseconds wait) {
    forgetEndedRenders();
    for (const StartedRender& r : startedRenders())
        if (const auto cancel = r.cancel.lock()) cancel->store(true);
    const QDeadlineTimer deadline(wait);
    for (const StartedRender& r : startedRenders())
        r.thread->wait(deadline);
    return runningCount();
}

void PreviewRenderJob::start() {
    // A second call does nothing: a job renders only once.
    if (m_thread) return;
    // The lambda holds its own copy of the shared_ptr, so the State outlives the job for as long
    // as the thread runs.
    m_thread = QThread::create([state = m_state] { run(state); });
    m_thread->setObjectName(QStringLiteral("PreviewRender"));
    // Room for deeply nested expressions and variables.
    m_thread->setStackSize(16u << 20);
    connect(m_thread, &QThread::finished, this, &PreviewRenderJob::finished);
    m_thread->start(QThread::LowPriority);
    // This aliasing shared_ptr owns the State but points at its cancel flag, so the weak_ptr in
    // the list expires exactly when the State is freed.
    startedRenders().push_back({m_thread, std::shared_ptr<std::atomic<bool>>(m_state, &m_state->cancel)});
}

void PreviewRenderJob::cancel() {
    m_state->cancel.store(true);
}

bool PreviewRenderJob::isCancelled() const {
    return m_state->cancel.load();
}

bool PreviewRenderJob::isRunning() const {
    return m_thread && !m_thread->isFinished();
}

bool PreviewRenderJob::succeeded() const {
    // ok, error and warnings are read without a lock and are complete only after finished has been
    // emitted.
    return m_state->ok;
}

QString PreviewRenderJob::errorString() const {
    return m_state->error;
}

const render::RenderWarnings& PreviewRenderJob::warnings() const {
    return m_state->warnings;
}

int PreviewRenderJob::pageCount() const {
    const QMutexLocker lock(&m_state->pagesLock);
    return static_cast<int>(m_state->pages.size());
}

render::PreparedPage PreviewRenderJob::page(int index) const {
    const QMutexLocker lock(&m_state->pagesLock);
    // at() throws std::out_of_range for an index past the stored pages; the page is returned as a
    // copy made under the lock.
    return m_state->pages.at(static_cast<size_t>(index));
}

std::vector<render::PreparedPage> PreviewRenderJob::pages() const {
    const QMutexLocker lock(&m_state->pagesLock);
    return m_state->pages;
}

void PreviewRenderJob::run(const std::shared_ptr<State>& state) {
    QString error;
    // makeData runs on the render thread; a null provider ends the run with its error, and ok
    // stays false.
    std::unique_ptr<render::DataProvider> data = state->makeData(&error);
    if (!data) {
        state->error = error;
        return;
    }
    CancellableProvider cancellable(std::move(data), state->cancel);
    render::RenderOptions options;
    options.parameters = state->parameters;
    options.dialogsAnswered = state->dialogsAnswered;
    options.scriptGlobals = state->scriptGlobals;
    options.sortByGroups = state->sortByGroups;
    options.format = state->format;
    options.pictureFiles = state->pictureFiles;
    options.cancel = &state->cancel;
    options.reportLock = &state->reportLock;
    // Progress is emitted from the render thread, so with the default connection receivers on the
    // UI thread get it queued. Returning false asks the engine to stop.
    options.progress = [&state](int page, int total) {
        state->withOwner([&](PreviewRenderJob* job) { emit job->progress(page, total); });
        return !state->cancel.load();
    };
    // report is checked under the lock: if the destructor has already cleared it, nothing renders.
    std::unique_lock reportLock(state->reportLock);
    if (!state->report) return; // the job went before the render began
    const TfrxReport& report = *state->report;
    reportLock.unlock();
    render::ReportEngine engine(report, cancellable, options);
    StoringSink sink([&state](render::PreparedPage&& page) {
        // A page that arrives after a cancel is dropped, and the refusal ends the engine's run
        // with StoringSink's "cancelled".
        if (state->cancel.load()) return false;
        {
            const QMutexLocker lock(&state->pagesLock);
            state->pages.push_back(std::move(page));
        }
        // One notice at a time is enough: the window reads the count when it gets it.
        if (!state->notifyPending.exchange(true))
            state->withOwner([&](PreviewRenderJob* job) {
                QMetaObject::invokeMethod(
                    job,
                    [job, state] {
                        state->notifyPending.store(false);
                        emit job->pagesAdded(job->pageCount());
                    },
                    Qt::QueuedConnection);
            });
        return true;
    });
    // ok needs both the engine's success and no cancel, so a render cancelled at its very end
    // still fails. error is "cancelled" whenever the flag is set, and the engine's message
    // otherwise.
    state->ok = engine.run(sink) && !state->cancel.load();
    state->error = state->cancel.load() ? QCoreApplication::translate("PreviewRenderJob", "cancelled")
                                        : engine.errorString();
    state->warnings = engine.warnings();
}
