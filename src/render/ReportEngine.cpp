/*
 * Drives one render: run() clears the results of an earlier run, rebuilds the template and the
 * per-run helpers, then makes one or two passes over the printing pages and finishes the sink.
 * When the template uses the total page count, a first counting pass runs without beginning the
 * sink, so the second pass can hand the total to it. A stop deep in layout, from the budget or
 * from the sink, travels as a StopRun exception back to run(), which turns it into the error
 * string. The public ReportEngine methods forward to Impl and read its results.
 */
#include "ReportEngineImpl.h"

#include "report/AttributeNames.h"
#include "report/Page.h"
#include "report/Report.h"
#include "report/ReportComponent.h"

#include <functional>

namespace render {

// ---- the run --------------------------------------------------------------------------------

bool ReportEngine::Impl::run(PageSink& sink) {
    m_warnings.clear();
    m_error.clear();
    m_pageCount = 0;
    // Fixed once, so every page of the run shows the same time unless the options give one.
    m_now = m_options.now.isValid() ? m_options.now : QDateTime::currentDateTime();
    {
        // The mutex, when the options give one, is held only while the template is built from the
        // report, and released at the end of this block.
        std::unique_lock<std::mutex> lock;
        if (m_options.reportLock) lock = std::unique_lock(*m_options.reportLock);
        if (m_options.cancel && m_options.cancel->load()) {
            m_error = QStringLiteral("cancelled");
            return false;
        }
        RenderWarnings built;
        m_template = ReportTemplate::build(m_report, built);
        for (const RenderWarning& w : built.list()) {
            // Answered in front of the user before the run: nothing was left out.
            bool askedDialog = false;
            // An Unsupported warning is dropped when dialogsAnswered is set and its object name
            // matches a dialog page among the root's objects.
            for (int i = 0; m_options.dialogsAnswered && w.cause == WarningCause::Unsupported &&
                            i < m_report.Root()->ObjectCount();
                 ++i) {
                const TfrxComponent* c = m_report.Root()->Objects(i);
                askedDialog =
                    askedDialog || (dynamic_cast<const TfrxDialogPage*>(c) && c->Name() == w.object);
            }
            if (!askedDialog) m_warnings.add(w);
        }
    }
    m_parameters = ReportParameters(*m_template, m_options.parameters);
    m_aggregates.bind(*m_template, m_warnings);
    m_scope = std::make_unique<DataScope>(m_data, m_warnings);
    m_layout = std::make_unique<BandLayout>(*this, m_warnings);
    m_layout->setPictureFiles(&m_options.pictureFiles);
    m_script.reset();
    const QString code = m_report.Root()->Prop(report::attr::ScriptTextText);
    // Without statements m_script stays null and every script hook below is skipped.
    if (scriptHasStatements(code))
        m_script = std::make_unique<ScriptRunner>(*m_template, m_report.Root(), *this, m_warnings,
                                                  m_options.parameters, m_options.dialogsAnswered,
                                                  m_options.scriptGlobals);
    m_sink = &sink;
    // Made anew for each run, so its clock and memory baseline start here.
    m_budget.emplace(m_options.cancel, m_options.timeLimitMs, m_options.memoryLimitBytes);

    bool anyPage = false;
    // Pages that only serve subreports do not count as printable.
    for (const auto& p : m_template->pages)
        anyPage = anyPage || !p->isSubreportTarget;
    if (!anyPage) {
        m_error = QStringLiteral("the report has no page to print");
        return false;
    }
    try {
        // Checked before either pass, so a template that fans out too far fails before any page
        // reaches the sink.
        checkSubreportExpansion();
        if (m_template->usesTotalPages) {
            runPass(true);
            // For example a counting pass that makes 12 pages sets the total to 12 for the
            // printing pass.
            m_totalPages = m_pagesMade;
        }
        runPass(false);
    } catch (const StopRun& stop) {
        m_error = stop.message;
        return false;
    }
    m_pageCount = m_pagesMade;
    // Reached only when both passes completed; a StopRun returns earlier without finishing the
    // sink.
    if (!sink.finish()) {
        m_error = sink.errorString();
        return false;
    }
    return true;
}

void ReportEngine::Impl::runPass(bool counting) {
    // Every pass starts from the same reset state, so the printing pass begins as the counting
    // pass did.
    m_counting = counting;
    m_pageNumber = 0;
    m_pagesMade = 0;
    m_scope->reset();
    m_aggregates.resetAll();
    m_keeps.clear();
    m_runs.clear();
    m_groupValues.clear();
    if (!counting) {
        DocumentInfo info;
        info.title = m_template->title;
        info.totalPages = m_template->usesTotalPages ? m_totalPages : 0;
        if (!m_sink->begin(info)) throw StopRun{m_sink->errorString()};
    }
    if (m_script) m_script->startPass();
    // Code may hide whole pages (one language of a bilingual invoice).
    auto prints = [&](const TemplatePage& p) {
        return !p.isSubreportTarget && (!m_script || m_script->pageVisible(p));
    };
    // The last printing page is found first so closePage is told which page ends the run.
    const TemplatePage* last = nullptr;
    for (const auto& p : m_template->pages)
        if (prints(*p)) last = p.get();
    for (const auto& p : m_template->pages) {
        if (!prints(*p)) continue;
        if (p->resetPageNumbers) m_pageNumber = 0;
        runPageTemplate(*p);
        closePage(p.get() == last);
    }
    if (m_script) m_script->finishPass();
}

void ReportEngine::Impl::runPageTemplate(const TemplatePage& page) {
    m_page = &page;
    m_x = 0;
    openPage(true);
    runBody(page);
    if (page.summary) printBand(*page.summary);
}

void ReportEngine::Impl::runBody(const TemplatePage& page) {
    for (const TemplateBand* master : page.masters)
        runDataBand(*master, nullptr);
}

void ReportEngine::Impl::checkBudget() {
    // Turns a budget stop into a StopRun that unwinds to run().
    if (QString stop = m_budget->check(); !stop.isEmpty()) throw StopRun{std::move(stop)};
}

// Subreports that fan out, or share sub-subreports, multiply: counted over the template before
// anything prints, each page's count once.
void ReportEngine::Impl::checkSubreportExpansion() const {
    // Counts are kept per page, so a page reached through many subreports is counted once.
    QHash<const TemplatePage*, qint64> prints;
    std::function<qint64(const TemplatePage&, int)> count = [&](const TemplatePage& page, int depth) {
        if (const auto known = prints.constFind(&page); known != prints.cend()) return *known;
        qint64 n = 0;
        for (const auto& band : page.bands)
            for (const TemplateObject& o : band->objects)
                if (o.type == ObjectType::Subreport && o.subreportPage && depth < kMaxSubreportDepth)
                    n = std::min(kMaxSubreportExpansion + 1, n + 1 + count(*o.subreportPage, depth + 1));
        prints.insert(&page, n);
        return n;
    };
    for (const auto& p : m_template->pages)
        if (!p->isSubreportTarget && count(*p, 0) > kMaxSubreportExpansion)
            throw StopRun{
                QStringLiteral("the subreports of page %1 print more than %2 subreport pages for each "
                               "of its bands; the report is not rendered")
                    .arg(p->name)
                    .arg(kMaxSubreportExpansion)};
}

// ---- the public face ------------------------------------------------------------------------

ReportEngine::ReportEngine(const TfrxReport& report, DataProvider& data, RenderOptions options)
    : d(std::make_unique<Impl>(report, data, std::move(options))) {}

// Defaulted here, where Impl is a complete type, as the unique_ptr member needs for its
// destruction.
ReportEngine::~ReportEngine() = default;

bool ReportEngine::run(PageSink& sink) {
    return d->run(sink);
}

const RenderWarnings& ReportEngine::warnings() const {
    return d->m_warnings;
}

QString ReportEngine::errorString() const {
    return d->m_error;
}

// Zero until a run's passes complete, and zero again after a run that stops early, since run()
// clears it first.
int ReportEngine::pageCount() const {
    return d->m_pageCount;
}

} // namespace render
