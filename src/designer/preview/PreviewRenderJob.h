#pragma once

#include "render/DataProvider.h"
#include "render/FormatSettings.h"
#include "render/PreparedPage.h"
#include "render/RenderWarning.h"

#include <QMutex>
#include <QObject>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class TfrxReport;

// Renders a report on a thread of its own, so that the window stays responsive: pages are
// kept as they are finished and announced, the first one as soon as it is ready. Cancel
// stops at the next record or page. The report must not change while the job runs.
class PreviewRenderJob : public QObject {
    Q_OBJECT
public:
    // Runs on the render thread: database connections belong to the thread that opens them.
    using DataFactory = std::function<std::unique_ptr<render::DataProvider>(QString* error)>;

    PreviewRenderJob(const TfrxReport& report, DataFactory makeData, QObject* parent = nullptr);
    // Cancels and waits for the thread.
    ~PreviewRenderJob() override;

    // Values of report parameters and variables; before start().
    void setParameters(const QVariantMap& parameters) { m_parameters = parameters; }
    void setFormatSettings(const render::FormatSettings& format) { m_format = format; }
    void start();
    void cancel();
    bool isRunning() const;
    bool isCancelled() const { return m_cancel.load(); }

    int pageCount() const;
    // A copy of a finished page.
    render::PreparedPage page(int index) const;
    std::vector<render::PreparedPage> pages() const;

    // After finished():
    bool succeeded() const { return m_ok; }
    QString errorString() const { return m_error; }
    const render::RenderWarnings& warnings() const { return m_warnings; }

signals:
    // New pages are there (count: how many now). Coalesced: one signal may stand for several.
    void pagesAdded(int count);
    void progress(int page, int totalPages);
    void finished();

private:
    void run();
    void addPage(render::PreparedPage&& page);

    const TfrxReport& m_report;
    DataFactory m_makeData;
    QVariantMap m_parameters;
    render::FormatSettings m_format;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_notifyPending{false};

    mutable QMutex m_mutex; // guards m_pages
    std::vector<render::PreparedPage> m_pages;

    // Written by the render thread before finished() is sent.
    bool m_ok = false;
    QString m_error;
    render::RenderWarnings m_warnings;
};
