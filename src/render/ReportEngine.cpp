#include "ReportEngine.h"

#include "Aggregates.h"
#include "BandLayout.h"
#include "BandSplitter.h"
#include "CrossTabGrid.h"
#include "DataScope.h"
#include "GroupSort.h"
#include "PageBuilder.h"
#include "ReportParameters.h"
#include "ScriptRunner.h"
#include "TemplateModel.h"
#include "Value.h"
#include "report/AttributeNames.h"
#include "report/Page.h"
#include "report/Report.h"
#include "report/ReportComponent.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>

namespace render {

namespace {

// Subreports print inside subreports this deep at most, and a page's subreports may expand to
// at most this many prints of subreport pages (counting shared ones each time they print).
constexpr int kMaxSubreportDepth = 8;
constexpr qint64 kMaxSubreportExpansion = 1000;
// A band without data that takes no space repeats at most this often.
constexpr int kMaxEmptyRecords = 10000;

// Ends a run from deep inside the band flow: too many pages, a cancel, a sink that failed.
struct StopRun {
    QString message;
};

struct DataRun {
    const TemplateBand* band = nullptr;
    OpenTable* table = nullptr;
    const MasterRecord* master = nullptr; // the record the table was opened for
    bool headerShown = false;
    size_t groupsOpen = 0;       // group headers printed and not yet closed
    std::vector<int> groupKeeps; // keep-together blocks of the open groups (0: none)
};

struct KeepMark {
    size_t items = 0, bands = 0;
    double y = 0;
    int page = 0;
    int column = 0;
    int id = 0;
};

} // namespace

class ReportEngine::Impl final : public EvalContext, public ScriptServices {
public:
    Impl(const TfrxReport& report, DataProvider& data, RenderOptions options)
        : m_report(report), m_data(data), m_options(std::move(options)), m_builder(m_warnings) {}

    bool run(PageSink& sink);

    // EvalContext.
    const FormatSettings& formatSettings() const override { return m_options.format; }
    QDateTime now() const override { return m_now; }
    QVariant field(const QString& table, const QString& field, bool unquoted) override;
    QVariant name(const QString& name) override;
    QVariant aggregate(const ExprNode& call) override { return m_aggregates.value(call); }
    std::optional<QVariant> extraFunction(const QString& name, const QVariantList& args) override {
        return m_script ? m_script->function(name, args) : std::nullopt;
    }

    // ScriptServices: what report code may do to the run. Before the first page (the main
    // block, OnStartReport) there is no page to act on.
    EvalContext& evalContext() override { return *this; }
    bool onPage() const { return m_page && m_builder.isOpen(); }
    void breakPage() override {
        if (onPage() && !m_inPageBreak) newPage();
    }
    void breakColumn() override {
        if (onPage() && !m_inPageBreak) newColumnOrPage();
    }
    void showBand(const TemplateBand& band) override {
        if (onPage()) printBand(band);
    }
    double currentY() const override { return onPage() ? m_y - m_page->printable.top() : 0; }
    void setCurrentY(double y) override {
        if (onPage())
            m_y =
                std::clamp(m_page->printable.top() + y, m_page->printable.top(), m_page->printable.bottom());
    }
    double freeSpace() const override { return onPage() ? std::max(0.0, bottomLimit() - m_y) : 0; }
    double pageHeight() const override { return m_page ? m_page->printable.height() : 0; }
    double pageWidth() const override { return m_page ? m_page->printable.width() : 0; }
    bool isFinalPass() const override { return !m_counting; }
    bool bindAggregate(const ExprNode& call, const TemplateBand* shownIn, const TemplatePage* page,
                       const QString& handler) override {
        return m_aggregates.bindCode(&call, shownIn, page, handler, *m_template, m_warnings);
    }
    void warn(WarningCause cause, const QString& message) override {
        m_warnings.add({cause, m_currentBand ? m_currentBand->name : QString(), {}, message});
    }

    const TfrxReport& m_report;
    DataProvider& m_data;
    RenderOptions m_options;
    QDateTime m_now;
    RenderWarnings m_warnings;
    QString m_error;
    int m_pageCount = 0;

private:
    void runPass(bool counting);
    void runPageTemplate(const TemplatePage& page);
    void runBody(const TemplatePage& page);
    void runDataBand(const TemplateBand& band, const MasterRecord* master);
    bool detailsHaveRows(const TemplateBand& band, OpenTable& table, const MasterRecord* master);

    void openPage(bool firstOfTemplate);
    void closePage(bool last);
    void newPage();
    void newColumnOrPage();
    double bottomLimit() const;
    double contentLeft() const;
    bool tryMoveKeepBlock();
    // Throws StopRun when the run is cancelled or over its time or memory.
    void checkBudget();
    void checkSubreportExpansion() const;

    // Prints a band in the flow (with its child); false when it was not printed.
    bool printBand(const TemplateBand& band, double extraX = 0, bool advance = true);
    // The band alone, without its child; returns its top.
    double printOneBand(const TemplateBand& band, double extraX, bool advance);
    BandInstance placeSplitParts(BandInstance&& instance, double extraX);
    // A cross-tab from (x, y) on, over as many pages as its rows and columns need.
    void printCrossTab(const TemplateObject& object, double x, double y);
    void placeFixed(const TemplateBand& band, double y, bool atBack = false);
    void placeBackPicture(const TemplatePage& page);
    void printGroupFooters(DataRun& run, size_t downTo);
    void printGroupHeaders(DataRun& run, size_t from);
    void reprintHeaders();
    KeepMark mark() const;
    // Opens a block that moves to the next page whole when it does not fit; returns its id.
    int pushKeep(KeepMark at);
    int pushKeep() { return pushKeep(mark()); }
    void popKeep(int id);

    // Variables of the report, evaluated when named.
    std::optional<QVariant> variable(const QString& name);
    // Bands as the report's code has left them.
    BandInstance layoutBand(const TemplateBand& band) {
        return m_layout->layout(m_script ? m_script->effective(band) : band, !m_counting);
    }
    bool isVisible(const TemplateBand& band) const {
        return m_script ? m_script->bandVisible(band) : band.visible;
    }
    double heightOf(const TemplateBand& band) const {
        return m_script ? m_script->bandHeight(band) : band.height;
    }
    // A report parameter: its given value, else a sample with a warning.
    QVariant parameter(const QString& name);

    std::unique_ptr<ReportTemplate> m_template;
    ReportParameters m_parameters;
    Aggregates m_aggregates;
    std::unique_ptr<DataScope> m_scope;
    std::unique_ptr<BandLayout> m_layout;
    std::unique_ptr<ScriptRunner> m_script;
    PageBuilder m_builder;

    // The pass.
    PageSink* m_sink = nullptr;
    bool m_counting = false;
    int m_totalPages = 0;
    int m_pageNumber = 0;
    int m_pagesMade = 0;
    const TemplatePage* m_page = nullptr; // the top-level page template being printed
    double m_y = 0;
    double m_x = 0; // subreports print moved right by their position
    int m_column = 0;
    double m_columnTop = 0;
    double m_lastBandTop = 0;
    int m_nextKeepId = 1;
    bool m_inPageBreak = false;
    std::vector<KeepMark> m_keeps;
    std::vector<DataRun*> m_runs;
    std::vector<std::vector<QVariant>> m_groupValues; // per run, the group condition values
    QSet<QString> m_evaluatingVariables;
    // Values of the variables met in the evaluation under way: a chain that uses each
    // variable twice stays linear.
    QHash<QString, QVariant> m_variableValues;
    int m_subreportDepth = 0;
    bool m_bodyPrinted = false; // a band other than page furniture and headers is on the page
    std::vector<BandInstance::CrossTab> m_pendingCrossTabs; // offset: where on the page
    const TemplateBand* m_currentBand = nullptr;
    std::optional<RenderBudget> m_budget;
};

// ---- evaluation ----------------------------------------------------------------------------

QVariant ReportEngine::Impl::field(const QString& table, const QString& fieldName, bool unquoted) {
    OpenTable* t = m_scope->find(table);
    if (!t) {
        // An unquoted A.B that is no table may be variable B of category A.
        if (std::optional<QVariant> v = variable(table + u'.' + fieldName)) return *v;
        if (std::optional<QVariant> v = variable(fieldName)) return *v;
        // A property of an object of the report's code: DateEdit1.Date of a dialog.
        if (m_script && unquoted)
            if (std::optional<QVariant> v = m_script->member(table, fieldName)) return *v;
        if (unquoted) return parameter(table + u'.' + fieldName);
        throw EvalError{WarningCause::UnknownTable,
                        QStringLiteral("no data source serves the table %1").arg(table)};
    }
    const int index = t->fieldIndex(fieldName);
    if (index < 0)
        throw EvalError{WarningCause::UnknownField,
                        QStringLiteral("the table %1 has no field %2").arg(table, fieldName)};
    return t->value(index);
}

std::optional<QVariant> ReportEngine::Impl::variable(const QString& name) {
    if (m_script)
        if (std::optional<QVariant> v = m_script->variable(name)) return v;
    // What the caller gives wins over the template's own value, as a host program's would.
    if (std::optional<QVariant> v = m_parameters.given(name)) return v;
    for (const ReportVariable& v : m_template->variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Declared without a value: the host program supplies it.
        if (!v.value.isValid()) return parameter(v.name);
        const QString key = v.name.toLower();
        if (const auto known = m_variableValues.constFind(key); known != m_variableValues.cend())
            return *known;
        if (m_evaluatingVariables.contains(key))
            throw EvalError{WarningCause::ExpressionError,
                            QStringLiteral("the variable %1 refers to itself").arg(v.name)};
        checkBudget();
        m_evaluatingVariables.insert(key);
        struct Done {
            Impl& e;
            QString key;
            ~Done() {
                e.m_evaluatingVariables.remove(key);
                // Values hold only while the outermost variable is evaluated: records move on.
                if (e.m_evaluatingVariables.isEmpty()) e.m_variableValues.clear();
            }
        } done{*this, key};
        QVariant value = evaluate(*v.value.root(), *this);
        m_variableValues.insert(key, value);
        return value;
    }
    return std::nullopt;
}

QVariant ReportEngine::Impl::name(const QString& n) {
    const QString lower = n.toLower();
    if (lower == u"page#" || lower == u"page") return m_pageNumber;
    if (lower == u"totalpages#" || lower == u"totalpages") return m_counting ? m_pageNumber : m_totalPages;
    if (lower == u"line#" || lower == u"line") return m_runs.empty() ? 0 : m_runs.back()->table->line;
    if (lower == u"date") return m_now.date();
    if (lower == u"time") return m_now.time();
    if (lower == u"now") return m_now;
    if (std::optional<QVariant> v = variable(n)) return *v;
    // A field of a table being read, written without its table.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        const int index = (*it)->table->fieldIndex(n);
        if (index >= 0) return (*it)->table->value(index);
    }
    if (m_script) {
        if (std::optional<QVariant> v = m_script->global(n)) return *v;
        if (std::optional<QVariant> v = m_script->function(n, {})) return *v;
    }
    if (isKnownFunction(n) || isAggregateFunction(n))
        throw EvalError{WarningCause::UnknownVariable,
                        QStringLiteral("%1 is no field, variable or system value").arg(n)};
    return parameter(n);
}

QVariant ReportEngine::Impl::parameter(const QString& n) {
    if (std::optional<QVariant> v = m_parameters.given(n)) return *v;
    const QVariant sample = m_parameters.sample(n);
    m_warnings.add({WarningCause::UnknownVariable, QString(), n,
                    QStringLiteral("the report parameter %1 has no value; a sample value (%2) is printed "
                                   "(give one with --set %1=VALUE or in the data configuration)")
                        .arg(n, toText(sample, m_options.format))});
    return sample;
}

// ---- the run --------------------------------------------------------------------------------

bool ReportEngine::Impl::run(PageSink& sink) {
    m_warnings.clear();
    m_error.clear();
    m_pageCount = 0;
    m_now = m_options.now.isValid() ? m_options.now : QDateTime::currentDateTime();
    {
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
    if (scriptHasStatements(code))
        m_script = std::make_unique<ScriptRunner>(*m_template, m_report.Root(), *this, m_warnings,
                                                  m_options.parameters, m_options.dialogsAnswered,
                                                  m_options.scriptGlobals);
    m_sink = &sink;
    m_budget.emplace(m_options.cancel, m_options.timeLimitMs, m_options.memoryLimitBytes);

    bool anyPage = false;
    for (const auto& p : m_template->pages)
        anyPage = anyPage || !p->isSubreportTarget;
    if (!anyPage) {
        m_error = QStringLiteral("the report has no page to print");
        return false;
    }
    try {
        checkSubreportExpansion();
        if (m_template->usesTotalPages) {
            runPass(true);
            m_totalPages = m_pagesMade;
        }
        runPass(false);
    } catch (const StopRun& stop) {
        m_error = stop.message;
        return false;
    }
    m_pageCount = m_pagesMade;
    if (!sink.finish()) {
        m_error = sink.errorString();
        return false;
    }
    return true;
}

void ReportEngine::Impl::runPass(bool counting) {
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
    std::vector<BandInstance::CrossTab> pending = std::move(m_pendingCrossTabs);
    m_pendingCrossTabs.clear();
    for (const BandInstance::CrossTab& c : pending) {
        const double flowY = m_y;
        printCrossTab(*c.object, c.offset.x(), c.offset.y());
        m_y = std::max(m_y, flowY);
    }
    runBody(page);
    if (page.summary) printBand(*page.summary);
}

void ReportEngine::Impl::runBody(const TemplatePage& page) {
    for (const TemplateBand* master : page.masters)
        runDataBand(*master, nullptr);
}

double ReportEngine::Impl::bottomLimit() const {
    double bottom = m_page->printable.bottom();
    if (m_page->pageFooter && isVisible(*m_page->pageFooter)) bottom -= heightOf(*m_page->pageFooter);
    if (m_page->columnFooter && isVisible(*m_page->columnFooter)) bottom -= heightOf(*m_page->columnFooter);
    return bottom;
}

double ReportEngine::Impl::contentLeft() const {
    double x = m_page->printable.left() + m_x;
    if (m_page->columns > 1) {
        if (static_cast<size_t>(m_column) < m_page->columnPositions.size())
            x += m_page->columnPositions[static_cast<size_t>(m_column)];
        else
            x += m_column * m_page->columnWidth;
    }
    return x;
}

void ReportEngine::Impl::checkBudget() {
    if (QString stop = m_budget->check(); !stop.isEmpty()) throw StopRun{std::move(stop)};
}

// Subreports that fan out, or share sub-subreports, multiply: counted over the template before
// anything prints, each page's count once.
void ReportEngine::Impl::checkSubreportExpansion() const {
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

void ReportEngine::Impl::openPage(bool firstOfTemplate) {
    if (m_pagesMade >= m_options.maxPages)
        throw StopRun{
            QStringLiteral("the report would make more than %1 pages; stopped").arg(m_options.maxPages)};
    ++m_pageNumber;
    ++m_pagesMade;
    const TemplatePage& p = *m_page;
    m_builder.start(m_pageNumber, p.paper, p.printable, p.landscape, p.name);
    m_y = p.printable.top();
    m_column = 0;
    if (m_script) m_script->pageStarted(p);
    const bool wasInBreak = m_inPageBreak;
    m_inPageBreak = true;
    if (firstOfTemplate && p.title && p.titleBeforeHeader) printBand(*p.title);
    if (p.pageHeader && (!firstOfTemplate || p.pageHeader->printOnFirstPage)) printBand(*p.pageHeader);
    if (firstOfTemplate && p.title && !p.titleBeforeHeader) printBand(*p.title);
    if (p.columnHeader) {
        // Over every page column, not the first alone.
        const double headerTop = m_y;
        double below = headerTop;
        for (m_column = 0; m_column < std::max(1, p.columns); ++m_column) {
            m_y = headerTop;
            printBand(*p.columnHeader);
            below = std::max(below, m_y);
        }
        m_column = 0;
        m_y = below;
    }
    m_columnTop = m_y;
    m_bodyPrinted = false;
    if (!firstOfTemplate) reprintHeaders();
    m_inPageBreak = wasInBreak;
}

void ReportEngine::Impl::closePage(bool last) {
    if (!m_builder.isOpen()) return;
    const TemplatePage& p = *m_page;
    const bool wasInBreak = m_inPageBreak;
    m_inPageBreak = true;
    double footerTop = p.printable.bottom();
    const bool first = m_pageNumber == 1;
    if (m_script && p.pageFooter) m_script->beforeBand(*p.pageFooter);
    if (p.pageFooter && isVisible(*p.pageFooter) && !(last && !p.pageFooter->printOnLastPage) &&
        !(first && !p.pageFooter->printOnFirstPage)) {
        BandInstance inst = layoutBand(*p.pageFooter);
        footerTop = p.printable.bottom() - inst.height;
        m_builder.place(std::move(inst), QPointF(p.printable.left(), footerTop), p.printable.bottom());
        m_aggregates.resetShownIn(*p.pageFooter);
        if (m_script) m_script->afterBand(*p.pageFooter);
    } else if (p.pageFooter && isVisible(*p.pageFooter)) {
        footerTop -= heightOf(*p.pageFooter);
    }
    if (p.columnFooter && isVisible(*p.columnFooter)) {
        const int column = m_column;
        for (m_column = 0; m_column < std::max(1, p.columns); ++m_column) {
            BandInstance inst = layoutBand(*p.columnFooter);
            const double y = footerTop - inst.height;
            m_builder.place(std::move(inst), QPointF(contentLeft() - m_x, y), footerTop);
        }
        m_column = column;
        m_aggregates.resetShownIn(*p.columnFooter);
    }
    if (p.overlay && isVisible(*p.overlay)) placeFixed(*p.overlay, p.printable.top(), true);
    if (p.pageObjects) placeFixed(*p.pageObjects, p.printable.top(), true);
    if (m_script) m_script->pageFinished(p);
    if (!p.backPicture.isNull()) placeBackPicture(p);
    m_inPageBreak = wasInBreak;
    PreparedPage page = m_builder.finish();
    if (!m_counting) {
        if (!m_sink->addPage(std::move(page))) throw StopRun{m_sink->errorString()};
        if (m_options.progress &&
            !m_options.progress(m_pagesMade, m_template->usesTotalPages ? m_totalPages : 0))
            throw StopRun{QStringLiteral("cancelled")};
    }
}

void ReportEngine::Impl::newPage() {
    closePage(false);
    openPage(false);
}

void ReportEngine::Impl::newColumnOrPage() {
    if (m_page->columns > 1 && m_column + 1 < m_page->columns) {
        ++m_column;
        m_y = m_columnTop;
        return;
    }
    newPage();
}

KeepMark ReportEngine::Impl::mark() const {
    return KeepMark{m_builder.itemCount(), m_builder.bandCount(), m_y, m_pageNumber, m_column, 0};
}

int ReportEngine::Impl::pushKeep(KeepMark at) {
    at.id = m_nextKeepId++;
    m_keeps.push_back(at);
    return at.id;
}

void ReportEngine::Impl::popKeep(int id) {
    for (auto it = m_keeps.begin(); it != m_keeps.end(); ++it)
        if (it->id == id) {
            m_keeps.erase(it);
            return;
        }
}

// When a band does not fit and it belongs to a block that must stay together, the block's
// part on this page moves to the next one with it.
bool ReportEngine::Impl::tryMoveKeepBlock() {
    for (size_t i = 0; i < m_keeps.size(); ++i) {
        KeepMark& k = m_keeps[i];
        if (k.page != m_pageNumber || k.column != m_column || k.y <= m_columnTop + 0.5) continue;
        PageBuilder::Block block = m_builder.cut(k.items, k.bands);
        const double height = m_y - k.y;
        const double oldLeft = contentLeft();
        newColumnOrPage();
        const QPointF offset(contentLeft() - oldLeft, m_y - k.y);
        const size_t itemsBase = m_builder.itemCount(), bandsBase = m_builder.bandCount();
        m_builder.paste(std::move(block), offset);
        for (size_t j = i; j < m_keeps.size(); ++j) {
            KeepMark& inner = m_keeps[j];
            inner.items = itemsBase + (inner.items - k.items);
            inner.bands = bandsBase + (inner.bands - k.bands);
            inner.y += offset.y();
            inner.page = m_pageNumber;
            inner.column = m_column;
        }
        m_y += height;
        return true;
    }
    return false;
}

void ReportEngine::Impl::placeFixed(const TemplateBand& band, double y, bool atBack) {
    BandInstance inst = layoutBand(band);
    m_builder.place(std::move(inst), QPointF(m_page->printable.left(), y), m_page->printable.bottom(),
                    atBack);
    m_aggregates.resetShownIn(band);
}

void ReportEngine::Impl::placeBackPicture(const TemplatePage& page) {
    BandInstance inst;
    PreparedItem item;
    item.objectName = page.name;
    item.rect = QRectF(QPointF(0, 0), page.paper);
    item.content = PictureItem{page.backPicture, true, false, false, std::make_shared<BoxStyle>()};
    inst.items.push_back(std::move(item));
    m_builder.place(std::move(inst), QPointF(0, 0), page.paper.height(), true);
}

bool ReportEngine::Impl::printBand(const TemplateBand& band, double extraX, bool advance) {
    // The child chain is walked, not recursed into: a chain may be long.
    std::vector<int> keeps;
    bool printed = false;
    for (const TemplateBand* b = &band; b;) {
        if (m_script) m_script->beforeBand(*b);
        if (!isVisible(*b)) {
            if (b->printChildIfInvisible) {
                b = b->child;
                continue;
            }
            break;
        }
        const double top = printOneBand(*b, extraX, advance);
        printed = true;
        if (b->child && b->keepChild)
            keeps.push_back(pushKeep(
                KeepMark{m_builder.itemCount(), m_builder.bandCount(), top, m_pageNumber, m_column, 0}));
        b = b->child;
    }
    for (auto it = keeps.rbegin(); it != keeps.rend(); ++it)
        popKeep(*it);
    return printed;
}

double ReportEngine::Impl::printOneBand(const TemplateBand& band, double extraX, bool advance) {
    checkBudget();
    const TemplateBand* const outerBand = m_currentBand;
    m_currentBand = &band;
    struct Restore {
        const TemplateBand*& current;
        const TemplateBand* outer;
        ~Restore() { current = outer; }
    } restore{m_currentBand, outerBand};
    const bool startNewPage = m_script ? m_script->bandStartsNewPage(band) : band.startNewPage;
    // Only after something other than headers has printed on the page: a record already at
    // the top of a fresh page, or an inner group right under the outer one that broke, stays.
    if (startNewPage && !m_inPageBreak && m_bodyPrinted && m_y > m_columnTop + 0.5) newPage();
    if (!m_inPageBreak && band.type != BandType::GroupHeader && band.type != BandType::Header)
        m_bodyPrinted = true;
    BandInstance inst = layoutBand(band);
    if (m_y + inst.height > bottomLimit() + 0.01 && !m_inPageBreak) {
        if (band.allowSplit && bottomLimit() - m_y > 1 && m_keeps.empty()) {
            inst = placeSplitParts(std::move(inst), extraX);
        } else {
            if (!tryMoveKeepBlock()) newColumnOrPage();
            // Page numbers and the like are taken again on the new page.
            inst = layoutBand(band);
        }
    }
    const double limit = m_inPageBreak ? m_page->printable.bottom() : bottomLimit();
    if (m_y + inst.height > limit + 0.01)
        m_warnings.add(
            {WarningCause::Unsupported,
             band.name,
             {},
             QStringLiteral("the band is taller than the space a page has for it; it is cut off")});
    const double top = m_y;
    m_lastBandTop = top;
    std::vector<BandInstance::Subreport> subreports = std::move(inst.subreports);
    std::vector<BandInstance::CrossTab> crossTabs = std::move(inst.crossTabs);
    const double height = inst.height;
    m_builder.place(std::move(inst), QPointF(contentLeft() + extraX, top), limit);
    if (advance) m_y += height;
    m_aggregates.resetShownIn(band);
    if (m_script) m_script->afterBand(band);

    // Subreports and cross-tabs grow: side by side each starts at its own top; one below
    // another starts as far below the end of the one above as the design has it. The band
    // ends below the longest.
    struct Growing {
        const BandInstance::Subreport* subreport;
        const BandInstance::CrossTab* crossTab;
        QRectF design;
    };
    std::vector<Growing> growing;
    for (const BandInstance::Subreport& s : subreports)
        growing.push_back({&s, nullptr, QRectF(s.offset, s.size)});
    for (const BandInstance::CrossTab& c : crossTabs) {
        // The title prints while its page opens; its cross-tabs may go on to next pages once it is open.
        if (m_inPageBreak && band.type == BandType::ReportTitle) {
            m_pendingCrossTabs.push_back(
                {c.object, QPointF(contentLeft() + extraX + band.left + c.offset.x(), top + c.offset.y())});
            continue;
        }
        growing.push_back({nullptr, &c, QRectF(c.offset, c.object->rect.size())});
    }
    std::stable_sort(growing.begin(), growing.end(),
                     [](const Growing& x, const Growing& y) { return x.design.top() < y.design.top(); });
    struct Printed {
        QRectF design;
        double end;
        int page;
    };
    std::vector<Printed> printed;
    const int bandPage = m_pagesMade;
    int endPage = bandPage;
    double end = m_y;
    for (const Growing& g : growing) {
        if (g.subreport && m_subreportDepth >= kMaxSubreportDepth) {
            m_warnings.add(
                {WarningCause::Unsupported, band.name, g.subreport->page->name,
                 QStringLiteral("subreports nest more than %1 levels deep here; the inner ones are "
                                "not printed")
                     .arg(kMaxSubreportDepth)});
            continue;
        }
        const QRectF& design = g.design;
        // Once an earlier one has gone on to another page, the rest follow it there.
        double start = m_pagesMade == bandPage ? top + design.top() : end;
        for (const Printed& p : printed)
            if (p.page == m_pagesMade && p.design.bottom() <= design.top() + 0.5 &&
                p.design.left() < design.right() && design.left() < p.design.right())
                start = std::max(start, p.end + design.top() - p.design.bottom());
        m_y = start;
        if (g.subreport) {
            const double savedX = m_x;
            ++m_subreportDepth;
            m_x += extraX + band.left + design.left();
            const TemplatePage& page = *g.subreport->page;
            if (page.title) printBand(*page.title);
            runBody(page);
            if (page.summary) printBand(*page.summary);
            --m_subreportDepth;
            m_x = savedX;
        } else {
            printCrossTab(*g.crossTab->object, contentLeft() + extraX + band.left + design.left(), start);
        }
        printed.push_back({design, m_y, m_pagesMade});
        end = m_pagesMade > endPage ? m_y : std::max(end, m_y);
        endPage = m_pagesMade;
        m_y = end;
    }
    return top;
}

void ReportEngine::Impl::printCrossTab(const TemplateObject& object, double x, double y) {
    const CrossTabTemplate& t = *object.crossTab;
    CrossTabGrid grid;
    if (t.boundToData) {
        // It reads its whole table: in a band over the same table once, with the records that
        // band has (a detail's for its master); elsewhere those of the current record's details.
        std::optional<MasterRecord> master;
        bool inItsOwnBand = false;
        for (auto it = m_runs.rbegin(); it != m_runs.rend() && !inItsOwnBand; ++it) {
            if ((*it)->band->dataSetName.compare(t.dataSetName, Qt::CaseInsensitive) != 0) continue;
            if ((*it)->table->line > 1) return;
            if ((*it)->master) master = *(*it)->master;
            inItsOwnBand = true;
        }
        if (!inItsOwnBand && !m_runs.empty())
            master = m_runs.back()->table->masterRecord(m_runs.back()->master);
        QString error;
        std::unique_ptr<DataCursor> cursor =
            m_scope->knows(t.dataSetName) ? m_data.open(t.dataSetName, master ? &*master : nullptr, &error)
                                          : nullptr;
        if (!cursor) {
            m_warnings.add({WarningCause::DataError, object.name, t.dataSetName,
                            error.isEmpty()
                                ? QStringLiteral("no data source serves the table %1").arg(t.dataSetName)
                                : error});
            return;
        }
        QStringList missing;
        grid = CrossTabGrid::build(t, readCrossTabRecords(t, *cursor, &missing), m_options.format);
        if (!cursor->errorString().isEmpty())
            m_warnings.add({WarningCause::DataError, object.name, t.dataSetName, cursor->errorString()});
        for (const QString& field : missing)
            m_warnings.add({WarningCause::UnknownField, object.name, field,
                            QStringLiteral("the table %1 has no field %2").arg(t.dataSetName, field)});
    } else {
        // Filled by the report's code, which we do not run for it: the grid as designed.
        grid = CrossTabGrid::design(t);
    }
    const int rows = grid.rowCount();
    const auto parts = grid.columnParts(m_page->printable.right() - x);
    // In a page header or footer there is no next page to go on to.
    const bool mayBreak = !m_inPageBreak;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0 && mayBreak) {
            newPage();
            y = m_y;
        }
        int r = grid.headerRows;
        do {
            int end = r;
            double h = grid.headerHeight();
            while (end < rows &&
                   (!mayBreak || y + h + grid.rowHeights[static_cast<size_t>(end)] <= bottomLimit() + 0.01))
                h += grid.rowHeights[static_cast<size_t>(end++)];
            if (end == r && r < rows) {
                if (y > m_columnTop + 0.5) {
                    newPage();
                    y = m_y;
                    continue;
                }
                h += grid.rowHeights[static_cast<size_t>(end++)]; // taller than a page: cut off
            }
            BandInstance inst;
            inst.height = h;
            inst.items = grid.part(r, end, parts[k].first, parts[k].second, object.name);
            m_builder.place(std::move(inst), QPointF(x, y), m_page->printable.bottom());
            y += h;
            r = end;
            if (r < rows) {
                newPage();
                y = m_y;
            }
        } while (r < rows);
    }
    m_y = std::max(m_y, y);
}

// A band that may be split: what fits goes on this page, the rest on the next ones. Returns
// the last part, for the caller to place.
BandInstance ReportEngine::Impl::placeSplitParts(BandInstance&& inst, double extraX) {
    while (m_y + inst.height > bottomLimit() + 0.01) {
        const double pageSpace = bottomLimit() - m_columnTop;
        SplitBand parts = splitBandInstance(std::move(inst), bottomLimit() - m_y, pageSpace);
        if (parts.top.height <= 0.01 && m_y <= m_columnTop + 0.5) {
            // Nothing can go on even an empty page: the rest is cut off where it ends.
            inst = std::move(parts.rest);
            break;
        }
        m_lastBandTop = m_y;
        m_builder.place(std::move(parts.top), QPointF(contentLeft() + extraX, m_y), bottomLimit());
        newColumnOrPage();
        inst = std::move(parts.rest);
    }
    return inst;
}

void ReportEngine::Impl::reprintHeaders() {
    for (DataRun* run : m_runs) {
        if (run->headerShown && run->band->header && run->band->header->reprintOnNewPage)
            printBand(*run->band->header);
        for (size_t g = 0; g < run->groupsOpen; ++g)
            if (run->band->groups[g]->reprintOnNewPage) printBand(*run->band->groups[g]);
    }
}

void ReportEngine::Impl::printGroupHeaders(DataRun& run, size_t from) {
    const auto& groups = run.band->groups;
    std::vector<QVariant>& values = m_groupValues.back();
    for (size_t g = from; g < groups.size(); ++g) {
        const TemplateBand& gh = *groups[g];
        try {
            values[g] = gh.condition.isValid() ? evaluate(*gh.condition.root(), *this) : QVariant();
        } catch (const EvalError& e) {
            m_warnings.add({e.cause, gh.name, gh.conditionText, e.message});
            values[g] = QVariant();
        }
        run.groupKeeps.resize(groups.size(), 0);
        run.groupKeeps[g] = gh.keepTogether ? pushKeep() : 0;
        printBand(gh);
        run.groupsOpen = g + 1;
    }
}

void ReportEngine::Impl::printGroupFooters(DataRun& run, size_t downTo) {
    const auto& groups = run.band->groups;
    for (size_t g = run.groupsOpen; g-- > downTo;) {
        const TemplateBand& gh = *groups[g];
        if (gh.groupFooter) printBand(*gh.groupFooter);
        if (g < run.groupKeeps.size() && run.groupKeeps[g]) popKeep(run.groupKeeps[g]);
        run.groupsOpen = g;
    }
}

bool ReportEngine::Impl::detailsHaveRows(const TemplateBand& band, OpenTable& table,
                                         const MasterRecord* master) {
    const MasterRecord record = table.masterRecord(master);
    for (const TemplateBand* detail : band.details) {
        if (detail->dataSetName.isEmpty()) {
            if (detail->rowCount > 0) return true;
            continue;
        }
        if (!m_scope->knows(detail->dataSetName)) continue;
        QString error;
        std::unique_ptr<DataCursor> cursor = m_data.open(detail->dataSetName, &record, &error);
        if (cursor && cursor->next()) return true;
    }
    return false;
}

void ReportEngine::Impl::runDataBand(const TemplateBand& band, const MasterRecord* master) {
    std::unique_ptr<OpenTable> table;
    if (band.dataSetName.isEmpty()) {
        table = std::make_unique<OpenTable>(band.name, band.rowCount);
    } else {
        table = m_scope->open(band.dataSetName, band.name, master,
                              m_options.sortByGroups ? GroupSort::fieldsFor(band) : QStringList());
        if (!table) return;
    }
    if (!table->fetch()) {
        if (!table->errorString().isEmpty())
            m_warnings.add({WarningCause::DataError, band.name, band.dataSetName, table->errorString()});
        return;
    }
    table->advance();
    DataRun run;
    run.band = &band;
    run.table = table.get();
    run.master = master;
    m_scope->push(table.get());
    m_runs.push_back(&run);
    m_groupValues.emplace_back(band.groups.size());
    struct Pop {
        Impl& e;
        ~Pop() {
            e.m_groupValues.pop_back();
            e.m_runs.pop_back();
            e.m_scope->pop();
        }
    } pop{*this};

    const int headerKeep = band.header && (band.header->keepHeader || band.keepHeader) ? pushKeep() : 0;
    if (band.header) printBand(*band.header);
    run.headerShown = true;
    printGroupHeaders(run, 0);

    const int columns = band.columns;
    const double columnStep =
        (band.columnWidth > 0 ? band.columnWidth : band.width / columns) + band.columnGap;
    double rowTop = m_y, rowBottom = m_y;
    KeepMark lastRecord = mark();
    int recordsInPlace = 0; // records in a row that took no space
    for (bool first = true;; first = false) {
        checkBudget();
        const double yBefore = m_y;
        const int pageBefore = m_pagesMade;
        ++table->line;
        const bool print =
            band.details.empty() || band.printIfDetailEmpty || detailsHaveRows(band, *table, master);
        if (print) {
            lastRecord = mark();
            m_aggregates.accumulate(band, *this, m_warnings);
            const int keep = band.keepTogether ? pushKeep() : 0;
            if (columns > 1) {
                // Records side by side: a row is as tall as its tallest record.
                const int col = (table->line - 1) % columns;
                if (col == 0)
                    rowTop = m_y = std::max(m_y, rowBottom);
                else
                    m_y = rowTop;
                const int page = m_pageNumber;
                printBand(band, col * columnStep, true);
                if (m_pageNumber != page) {
                    rowTop = m_lastBandTop;
                    rowBottom = m_y;
                }
                rowBottom = std::max(rowBottom, m_y);
            } else {
                printBand(band);
            }
            if (!band.details.empty()) {
                const MasterRecord record = table->masterRecord(master);
                for (const TemplateBand* detail : band.details)
                    runDataBand(*detail, &record);
            }
            if (band.footerAfterEach && band.footer) printBand(*band.footer);
            if (keep) popKeep(keep);
        }
        if (first && headerKeep) popKeep(headerKeep);
        recordsInPlace = m_y == yBefore && m_pagesMade == pageBefore ? recordsInPlace + 1 : 0;
        if (band.dataSetName.isEmpty() && recordsInPlace >= kMaxEmptyRecords) {
            m_warnings.add({WarningCause::Unsupported,
                            band.name,
                            {},
                            QStringLiteral("the band repeats without taking any space; it stopped after %1 "
                                           "records")
                                .arg(kMaxEmptyRecords)});
            break;
        }
        if (!table->fetch()) {
            if (!table->errorString().isEmpty())
                m_warnings.add({WarningCause::DataError, band.name, band.dataSetName, table->errorString()});
            break;
        }
        // The first group whose condition changes with the next record closes, with every
        // group inside it, while the last record of the group is still current.
        size_t changed = band.groups.size();
        {
            OpenTable::PeekScope peek(*table);
            for (size_t g = 0; g < band.groups.size() && changed == band.groups.size(); ++g) {
                const TemplateBand& gh = *band.groups[g];
                if (!gh.condition.isValid()) continue;
                QVariant next;
                try {
                    next = evaluate(*gh.condition.root(), *this);
                } catch (const EvalError&) {
                    continue; // reported when the header printed
                }
                if (compareValues(next, m_groupValues.back()[g]) != 0) changed = g;
            }
        }
        if (changed < band.groups.size()) {
            if (columns > 1) m_y = std::max(m_y, rowBottom);
            printGroupFooters(run, changed);
            table->advance();
            table->line = 0;
            printGroupHeaders(run, changed);
            rowBottom = m_y;
        } else {
            table->advance();
        }
    }
    if (columns > 1) m_y = std::max(m_y, rowBottom);
    printGroupFooters(run, 0);
    if (band.footer && !band.footerAfterEach) {
        const bool keepFooter = band.footer->keepFooter || band.keepFooter;
        const int keep = keepFooter ? pushKeep(lastRecord) : 0;
        printBand(*band.footer);
        if (keep) popKeep(keep);
    }
}

// ---- the public face ------------------------------------------------------------------------

ReportEngine::ReportEngine(const TfrxReport& report, DataProvider& data, RenderOptions options)
    : d(std::make_unique<Impl>(report, data, std::move(options))) {}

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

int ReportEngine::pageCount() const {
    return d->m_pageCount;
}

} // namespace render
