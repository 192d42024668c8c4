#pragma once

#include "Expression.h"
#include "RenderWarning.h"

#include <QHash>
#include <vector>

namespace render {

struct ReportTemplate;
struct TemplateBand;
struct TemplatePage;

// SUM, COUNT, AVG, MIN and MAX over the records of a data band. Each call in a template
// collects the values of its expression while its data band prints and is reset after the
// band that shows it has printed (a group footer shows its group, a page footer its page,
// the summary the whole report); with flag 2 it runs on instead.
class Aggregates {
public:
    // Finds every aggregate call of the template and the data band it counts.
    void bind(const ReportTemplate& report, RenderWarnings& warnings);
    // A call in report code, counted for the band whose handler holds it (shownIn, on page;
    // both null outside a band's handler: the call must name its data band). False when it
    // cannot be counted (a warning says why).
    bool bindCode(const ExprNode* call, const TemplateBand* shownIn, const TemplatePage* page,
                  const QString& handler, const ReportTemplate& report, RenderWarnings& warnings);
    // A data band instance is printing: every aggregate over it takes the current values.
    void accumulate(const TemplateBand& dataBand, EvalContext& context, RenderWarnings& warnings);
    // After a band has printed: the aggregates it shows start over.
    void resetShownIn(const TemplateBand& band);
    void resetAll();
    // The value of a call so far; throws EvalError for a call that was not bound.
    QVariant value(const ExprNode& call) const;

private:
    enum class Kind { Sum, Count, Avg, Min, Max };
    struct Slot {
        Kind kind = Kind::Sum;
        const ExprNode* call = nullptr;
        const ExprNode* expression = nullptr; // null for COUNT
        const TemplateBand* dataBand = nullptr;
        const TemplateBand* shownIn = nullptr;
        QString objectName;
        bool running = false;
        // State.
        double sum = 0;
        bool allIntegers = true;
        qint64 count = 0;
        QVariant min, max;
    };
    void bindCall(const ExprNode* call, const TemplateBand* shownIn, const TemplatePage& page,
                  const QString& objectName, const ReportTemplate& report, RenderWarnings& warnings);

    std::vector<Slot> m_slots;
    QHash<const ExprNode*, size_t> m_byCall;
    QHash<const TemplateBand*, std::vector<size_t>> m_byDataBand;
    QHash<const TemplateBand*, std::vector<size_t>> m_byShownIn;
};

} // namespace render
