#pragma once

#include "DataProvider.h"
#include "FieldPicture.h"
#include "FormatSettings.h"
#include "PageSink.h"
#include "RenderBudget.h"
#include "RenderWarning.h"

#include <QDateTime>
#include <QHash>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TfrxReport;

namespace render {

struct RenderOptions {
    // What [Date], [Time] and Now show; the moment the run starts when invalid.
    QDateTime now;
    FormatSettings format;
    // Values given for the run by name (orlinde-render --set, the data configuration, the
    // preview's dialogs): report parameters and variables, where they win over a declared
    // variable's own value, and the dialog controls that report code reads.
    QVariantMap parameters;
    // The template's dialogs were shown and answered before the run (the preview): their
    // handlers ran there, and the answers in parameters stand.
    bool dialogsAnswered = false;
    // The report code's global variables as those handlers left them (folded names): they
    // replace what the main block set, in every pass.
    QVariantMap scriptGlobals;
    // A report that would make more pages than this stops with an error instead of running
    // on (a band that can never fit, a huge RowCount).
    int maxPages = 100000;
    // Told after each page of the final pass, with the total; returning false cancels.
    std::function<bool(int page, int totalPages)> progress;
    // Set by another thread to stop the run at the next band, record or variable.
    const std::atomic<bool>* cancel = nullptr;
    // Held while the run reads the report (only at its start). A caller that sets cancel and
    // then takes it knows the report is not read again and may change or delete it.
    std::mutex* reportLock = nullptr;
    // A run that takes longer, or makes the process grow by more, stops with an error (0: no limit).
    qint64 timeLimitMs = 0;
    qint64 memoryLimitBytes = RenderBudget::defaultMemoryLimit();
    // Picture fields that hold file names read them under this folder (the report's); empty: never.
    PictureFiles pictureFiles;
    // Rows of a data band sorted by the fields its groups' conditions name (DataConfig).
    bool sortByGroups = false;
};

// Runs a report template over data into finished pages. Headless: needs a QGuiApplication
// (for fonts) but no window.
//
// Bands print the way band reports do: report title once, page header and footer on every
// page, master data once per record with its header and footer, detail data per detail
// record of the current master, group headers and footers where the condition changes,
// child bands after their parent, report summary at the end; bands that do not fit go to a
// new page. Text between the memo's expression delimiters is evaluated (Expression.h).
// The report's code runs with it (ScriptRunner.h). A report that shows [TotalPages#] is laid out twice: a
// counting pass without drawing, then the pass that sends pages to the sink.
class ReportEngine {
public:
    // report and data must outlive the engine.
    ReportEngine(const TfrxReport& report, DataProvider& data, RenderOptions options = {});
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // Renders the report into sink. False when it could not be rendered or was cancelled
    // (errorString()); warnings are collected either way.
    bool run(PageSink& sink);

    const RenderWarnings& warnings() const;
    QString errorString() const;
    // Pages sent by the last run.
    int pageCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace render
