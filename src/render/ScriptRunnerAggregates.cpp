/*
 * Binds SUM-like calls in report code to the engine's aggregate counting before the run, and reads
 * their values when the code reaches them. bindAggregates parses each call's text into an
 * Expression. It binds one per band whose handler holds the call, or one with no band, and records
 * the nodes in m_aggregateCalls and m_aggregateSites. callAt picks the node for m_firingBand and
 * asks the evaluation context for its value.
 */
#include "CodeAggregates.h"
#include "ScriptRunner.h"
#include "ScriptRunnerEntry.h"

namespace render {

// SUM and the like in code are bound before the run, per band whose handler holds them, so
// that the engine counts them while the data prints, as it does for texts.
void ScriptRunner::bindAggregates() {
    for (const CodeAggregates::Site& site : CodeAggregates::find(*m_program)) {
        // operator[] adds the call as a site even when nothing binds, so callAt reports it as not
        // countable instead of passing it on as a plain call.
        const ExprNode*& any = m_aggregateSites[site.call];
        const QString text = CodeAggregates::expressionText(*site.call);
        if (text.isEmpty()) continue;
        auto bindFor = [&](const TemplateBand* band, const TemplatePage* page, const QString& handler) {
            Expression e = Expression::parse(text);
            if (!e.isValid()) return;
            const ExprNode* node = e.root();
            m_aggregateExpressions.push_back(std::move(e));
            if (!m_services.bindAggregate(*node, band, page, handler)) return;
            m_aggregateCalls.insert({site.call, band}, node);
            // The first binding that succeeds is the last fallback in callAt.
            if (!any) any = node;
        };
        const QString handler = site.routine ? site.routine->name : QStringLiteral("main block");
        bool inHandler = false;
        for (const Entry& e : m_entries) {
            if ((e.kind != Entry::Kind::Band && e.kind != Entry::Kind::Object) || !site.routine) continue;
            for (const auto& h : e.handlers)
                if (h.second == site.routine && !m_aggregateCalls.contains({site.call, e.band})) {
                    inHandler = true;
                    bindFor(e.band, e.page, handler);
                }
        }
        // The main block, page and dialog handlers, and routines no band or object uses are bound
        // once with no band.
        if (!inHandler) bindFor(nullptr, nullptr, handler);
    }
}

std::optional<QVariant> ScriptRunner::callAt(const script::Expr& call) {
    if (m_aggregateSites.isEmpty()) return std::nullopt;
    const auto site = m_aggregateSites.constFind(&call);
    if (site == m_aggregateSites.cend()) return std::nullopt;
    // The lookup tries the band now firing, then the band-less binding, then any binding of the
    // call.
    const ExprNode* node = m_aggregateCalls.value({&call, m_firingBand});
    if (!node) node = m_aggregateCalls.value({&call, nullptr});
    if (!node) node = *site;
    if (!node)
        throw script::HostError{QStringLiteral("%1 cannot be counted here").arg(call.base->name.toUpper())};
    try {
        return m_services.evalContext().aggregate(*node);
    } catch (const EvalError& e) {
        throw script::HostError{e.message};
    }
}

} // namespace render
