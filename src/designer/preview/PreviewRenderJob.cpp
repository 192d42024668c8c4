#include "PreviewRenderJob.h"

#include "render/ReportEngine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

// Stops every read once the job is cancelled, so that a long pass (the page count of a big
// report) ends at the next record rather than at its end.
class CancellableCursor : public render::DataCursor {
public:
    CancellableCursor(std::unique_ptr<render::DataCursor> inner, const std::atomic<bool>& cancel)
        : m_inner(std::move(inner)), m_cancel(cancel) {}
    QStringList fieldNames() const override { return m_inner->fieldNames(); }
    bool next() override { return !m_cancel.load() && m_inner->next(); }
    QVariant value(int index) const override { return m_inner->value(index); }
    QString errorString() const override { return m_cancel.load() ? QString() : m_inner->errorString(); }

private:
    std::unique_ptr<render::DataCursor> m_inner;
    const std::atomic<bool>& m_cancel;
};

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

PreviewRenderJob::PreviewRenderJob(const TfrxReport& report, DataFactory makeData, QObject* parent)
    : QObject(parent), m_report(report), m_makeData(std::move(makeData)) {}

PreviewRenderJob::~PreviewRenderJob() {
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void PreviewRenderJob::start() {
    if (m_thread) return;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("PreviewRender"));
    connect(m_thread, &QThread::finished, this, &PreviewRenderJob::finished);
    m_thread->start(QThread::LowPriority);
}

void PreviewRenderJob::cancel() {
    m_cancel.store(true);
}

bool PreviewRenderJob::isRunning() const {
    return m_thread && !m_thread->isFinished();
}

int PreviewRenderJob::pageCount() const {
    const QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_pages.size());
}

render::PreparedPage PreviewRenderJob::page(int index) const {
    const QMutexLocker lock(&m_mutex);
    return m_pages.at(static_cast<size_t>(index));
}

std::vector<render::PreparedPage> PreviewRenderJob::pages() const {
    const QMutexLocker lock(&m_mutex);
    return m_pages;
}

void PreviewRenderJob::addPage(render::PreparedPage&& page) {
    {
        const QMutexLocker lock(&m_mutex);
        m_pages.push_back(std::move(page));
    }
    // One notice at a time is enough: the window reads the count when it gets it.
    if (!m_notifyPending.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_notifyPending.store(false);
                emit pagesAdded(pageCount());
            },
            Qt::QueuedConnection);
}

void PreviewRenderJob::run() {
    QString error;
    std::unique_ptr<render::DataProvider> data = m_makeData(&error);
    if (!data) {
        m_error = error;
        return;
    }
    CancellableProvider cancellable(std::move(data), m_cancel);
    render::RenderOptions options;
    options.parameters = m_parameters;
    options.format = m_format;
    options.progress = [this](int page, int total) {
        emit progress(page, total);
        return !m_cancel.load();
    };
    render::ReportEngine engine(m_report, cancellable, options);
    StoringSink sink([this](render::PreparedPage&& page) {
        if (m_cancel.load()) return false;
        addPage(std::move(page));
        return true;
    });
    m_ok = engine.run(sink) && !m_cancel.load();
    m_error =
        m_cancel.load() ? QCoreApplication::translate("PreviewRenderJob", "cancelled") : engine.errorString();
    m_warnings = engine.warnings();
}
