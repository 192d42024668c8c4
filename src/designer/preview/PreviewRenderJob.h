#pragma once

#include "render/DataProvider.h"
#include "render/FieldPicture.h"
#include "render/FormatSettings.h"
#include "render/PreparedPage.h"
#include "render/RenderWarning.h"

#include <QMutex>
#include <QObject>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class TfrxReport;

// Renders a report on a thread of its own, so that the window stays responsive: pages are
// kept as they are finished and announced, the first one as soon as it is ready. Cancel
// stops at the next band, record or variable. The report must not change while the job
// reads it, which it does only as the render starts.
class PreviewRenderJob : public QObject {
    Q_OBJECT
public:
    // Runs on the render thread: database connections belong to the thread that opens them.
    // It must hold what it needs: the thread may outlive the job.
    using DataFactory = std::function<std::unique_ptr<render::DataProvider>(QString* error)>;

    PreviewRenderJob(const TfrxReport& report, DataFactory makeData, QObject* parent = nullptr);
    // Cancels; waits only while the render reads the report. A render busy elsewhere (a long
    // query) ends on its own thread, which then cleans up after itself.
    ~PreviewRenderJob() override;

    // Values of report parameters and variables; before start().
    void setParameters(const QVariantMap& parameters);
    // What the user answered in the template's dialogs, by control name; after setParameters.
    // globals: the script's variables the dialogs' handlers set, carried into the run's code.
    void setDialogAnswers(const QVariantMap& answers, const QVariantMap& globals = {});
    // Rows sorted by the report's group conditions (the data configuration's choice); before start().
    void setSortByGroups(bool on);
    void setFormatSettings(const render::FormatSettings& format);
    // Where picture fields holding file names may read.
    void setPictureFiles(const render::PictureFiles& files);
    void start();
    void cancel();
    bool isRunning() const;
    bool isCancelled() const;

    // At the program's end: cancels every render still running, those of jobs already gone
    // included, and waits for them at most `wait` in all. How many still run after it.
    static int stopAll(std::chrono::milliseconds wait);
    // Renders whose thread has not yet ended.
    static int runningCount();

    int pageCount() const;
    // A copy of a finished page.
    render::PreparedPage page(int index) const;
    std::vector<render::PreparedPage> pages() const;

    // After finished():
    bool succeeded() const;
    QString errorString() const;
    const render::RenderWarnings& warnings() const;

signals:
    // New pages are there (count: how many now). Coalesced: one signal may stand for several.
    void pagesAdded(int count);
    void progress(int page, int totalPages);
    void finished();

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    QThread* m_thread = nullptr;
};
