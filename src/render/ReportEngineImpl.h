#pragma once

// The engine's state and steps, shared by the files that hold its parts: the run and its
// passes, evaluation, page flow, bands, data bands and groups, cross-tabs.

#include "Aggregates.h"
#include "BandLayout.h"
#include "CrossTabGrid.h"
#include "DataScope.h"
#include "Expression.h"
#include "PageBuilder.h"
#include "ReportEngine.h"
#include "ReportParameters.h"
#include "ScriptRunner.h"
#include "ScriptServices.h"
#include "TemplateModel.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace render {

class ReportEngine::Impl final : public EvalContext, public ScriptServices {
public:
    // Subreports print inside subreports this deep at most, and a page's subreports may expand to
    // at most this many prints of subreport pages (counting shared ones each time they print).
    static constexpr int kMaxSubreportDepth = 8;
    static constexpr qint64 kMaxSubreportExpansion = 1000;
    // A band without data that takes no space repeats at most this often.
    static constexpr int kMaxEmptyRecords = 10000;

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
    // A cross-tab from (x, y) on, over as many pages as its rows and columns need, and the
    // cross-tabs of the band it names as next beside or below it.
    void printCrossTabs(const TemplateObject& first, const std::vector<BandInstance::CrossTab>& inBand,
                        double x, double y);
    // The grid a cross-tab prints now; nothing when it prints nothing here.
    std::optional<CrossTabGrid> crossTabGrid(const TemplateObject& object);
    // Returns the width of its widest part.
    double placeCrossTab(const CrossTabGrid& grid, const TemplateObject& object, double x, double y);
    // The report title and its children, which may grow onto further pages.
    void printTitle(const TemplateBand& title);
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
    bool m_inTitle = false;
    std::vector<KeepMark> m_keeps;
    std::vector<DataRun*> m_runs;
    std::vector<std::vector<QVariant>> m_groupValues; // per run, the group condition values
    QSet<QString> m_evaluatingVariables;
    // Values of the variables met in the evaluation under way: a chain that uses each
    // variable twice stays linear.
    QHash<QString, QVariant> m_variableValues;
    int m_subreportDepth = 0;
    bool m_bodyPrinted = false; // a band other than page furniture and headers is on the page
    const TemplateBand* m_currentBand = nullptr;
    std::optional<RenderBudget> m_budget;
};

} // namespace render
