/*
 * Collects SUM, COUNT, AVG, MIN and MAX for the aggregate calls of a template. bind, or bindCode
 * for a call in report code, turns each call into a slot holding its kind, expression, counted
 * data band and showing band, and indexes that slot by call, by data band and by showing band.
 * During rendering, accumulate adds the current record to every slot over a printing data band,
 * resetShownIn clears the non-running slots after their showing band prints, and value reads a
 * result. value throws for any call that binding did not index, so binding must come first.
 */
#include "Aggregates.h"

#include "TemplateModel.h"
#include "Value.h"

namespace render {

namespace {

// The data band an aggregate shown in `band` counts when the call does not name one.
const TemplateBand* impliedDataBand(const TemplateBand* band, const TemplatePage& page,
                                    const QHash<const TemplateBand*, const TemplateBand*>& parentOfChild) {
    // A child band shows what its parent shows, so the walk climbs parentOfChild to the first band
    // that is not a child. A child with no recorded parent gives null.
    while (band && band->type == BandType::Child)
        band = parentOfChild.value(band);
    if (!band) return nullptr;
    if (band->isDataBand()) return band;
    // A band that names its own data band counts that band. Otherwise the page's first master band
    // is used, or none when the page has no masters.
    if (band->dataBand) return band->dataBand;
    return page.masters.empty() ? nullptr : page.masters.front();
}

} // namespace

void Aggregates::bind(const ReportTemplate& report, RenderWarnings& warnings) {
    // Binding starts over, so a second bind keeps no slots or index entries from an earlier
    // template.
    m_slots.clear();
    m_byCall.clear();
    m_byDataBand.clear();
    m_byShownIn.clear();
    for (const auto& page : report.pages) {
        for (const auto& band : page->bands) {
            for (const TemplateObject& o : band->objects) {
                auto bindAll = [&](const Expression& e) {
                    for (const ExprNode* call : e.aggregateCalls())
                        bindCall(call, band.get(), *page, o.name, report, warnings);
                };
                // Expression parts of a memo and the object's value expression are both scanned.
                // Each call found becomes its own slot, with the object's name for warnings.
                for (const MemoPart& p : o.memo.parts)
                    if (p.isExpression) bindAll(p.expression);
                bindAll(o.valueExpression);
            }
        }
    }
}

bool Aggregates::bindCode(const ExprNode* call, const TemplateBand* shownIn, const TemplatePage* page,
                          const QString& handler, const ReportTemplate& report, RenderWarnings& warnings) {
    // The static empty page has no bands and no masters. A call that names no data band then ends
    // with the "no data band to count" warning.
    static const TemplatePage kNoPage;
    bindCall(call, shownIn, page ? *page : kNoPage, handler, report, warnings);
    // bindCall returns on each error before indexing the call, so this lookup tells whether a slot
    // was made.
    return m_byCall.contains(call);
}

void Aggregates::bindCall(const ExprNode* call, const TemplateBand* shownIn, const TemplatePage& page,
                          const QString& objectName, const ReportTemplate& report, RenderWarnings& warnings) {
    Slot s;
    s.call = call;
    s.shownIn = shownIn;
    s.objectName = objectName;
    // The name is matched without regard to case, and any name other than SUM, COUNT, AVG or MIN
    // is treated as MAX.
    const QString fn = call->name.toUpper();
    s.kind = fn == u"SUM"     ? Kind::Sum
             : fn == u"COUNT" ? Kind::Count
             : fn == u"AVG"   ? Kind::Avg
             : fn == u"MIN"   ? Kind::Min
                              : Kind::Max;
    // COUNT(band[, flags]); the others (expression[, band[, flags]]).
    size_t bandArg = s.kind == Kind::Count ? 0 : 1;
    // The band argument is index 0 for COUNT and 1 for the others. So in SUM(<x>, MasterData1, 2)
    // the band is argument 1 and the flags are argument 2.
    if (s.kind != Kind::Count) {
        if (call->args.empty()) {
            warnings.add({WarningCause::ExpressionError, objectName, call->name,
                          QStringLiteral("%1 needs an expression").arg(call->name)});
            return;
        }
        s.expression = call->args[0].get();
        // SUM([<a> + <b>], Band): brackets that mark an expression inside the call.
        while (s.expression->kind == ExprNode::Kind::List && s.expression->args.size() == 1)
            s.expression = s.expression->args[0].get();
    }
    // Maps each child band to the band that owns it, for the upward walk in impliedDataBand.
    QHash<const TemplateBand*, const TemplateBand*> parentOfChild;
    for (const auto& b : page.bands)
        if (b->child) parentOfChild.insert(b->child, b.get());
    // A band given as 0 or '' means none, as when it is left out.
    const bool bandGiven =
        call->args.size() > bandArg && call->args[bandArg]->kind != ExprNode::Kind::Constant;
    // A constant in the band slot counts as no band. For example, SUM(<x>, 0, 2) still finds its
    // band from where it is shown but keeps flag 2.
    if (bandGiven) {
        const ExprNode* b = call->args[bandArg].get();
        const QString bandName = b->kind == ExprNode::Kind::Name ? b->name : QString();
        // Band names are lowered before the lookup in bandsByName.
        s.dataBand = report.bandsByName.value(bandName.toLower());
        if (!s.dataBand || !s.dataBand->isDataBand()) {
            warnings.add({WarningCause::ExpressionError, objectName, call->name,
                          QStringLiteral("%1: %2 is no data band").arg(call->name, bandName)});
            return;
        }
    } else {
        s.dataBand = impliedDataBand(shownIn, page, parentOfChild);
    }
    if (call->args.size() > bandArg + 1) {
        const ExprNode* f = call->args[bandArg + 1].get();
        // Only a constant flags argument is read, and a non-integer one counts as 0. Bit 2 makes
        // the slot running: flags 3 run on, flags 1 do not.
        if (f->kind == ExprNode::Kind::Constant) s.running = (toInteger(f->value).value_or(0) & 2) != 0;
    }
    if (!s.dataBand) {
        warnings.add({WarningCause::ExpressionError, objectName, call->name,
                      QStringLiteral("%1 has no data band to count").arg(call->name)});
        return;
    }
    // Shown in the band it counts: a running value by nature.
    if (s.dataBand == shownIn) s.running = true;
    // The hashes hold indexes into m_slots, not pointers, so later push_back calls leave them
    // valid.
    const size_t index = m_slots.size();
    m_slots.push_back(s);
    m_byCall.insert(call, index);
    m_byDataBand[s.dataBand].push_back(index);
    m_byShownIn[shownIn].push_back(index);
}

void Aggregates::accumulate(const TemplateBand& dataBand, EvalContext& context, RenderWarnings& warnings) {
    const auto it = m_byDataBand.constFind(&dataBand);
    if (it == m_byDataBand.cend()) return;
    for (size_t i : *it) {
        Slot& s = m_slots[i];
        // COUNT counts every record, including those whose values other kinds would skip as null.
        if (s.kind == Kind::Count) {
            ++s.count;
            continue;
        }
        QVariant v;
        try {
            v = evaluate(*s.expression, context);
        } catch (const EvalError& e) {
            warnings.add({e.cause, s.objectName, s.call->name, e.message});
            continue;
        }
        // Null values neither add to AVG's divisor nor take part in MIN or MAX.
        if (isNullValue(v)) continue;
        if (s.kind == Kind::Min || s.kind == Kind::Max) {
            // The first non-null value always becomes the extreme; after that compareValues
            // decides. So MIN and MAX work on any values it can compare, not only numbers.
            if (s.count == 0 ||
                (s.kind == Kind::Min ? compareValues(v, s.min) < 0 : compareValues(v, s.max) > 0))
                (s.kind == Kind::Min ? s.min : s.max) = v;
            ++s.count;
            continue;
        }
        const std::optional<double> d = toNumber(v);
        if (!d) {
            warnings.add({WarningCause::ExpressionError, s.objectName, s.call->name,
                          QStringLiteral("%1: '%2' is not a number").arg(s.call->name, toText(v, {}))});
            continue;
        }
        // allIntegers holds only while every summed value is an integer. For example, 2 + 3 comes
        // back as integer 5, while 2 + 0.5 gives 2.5.
        s.allIntegers = s.allIntegers && isIntegerValue(v);
        s.sum += *d;
        ++s.count;
    }
}

void Aggregates::resetShownIn(const TemplateBand& band) {
    const auto it = m_byShownIn.constFind(&band);
    if (it == m_byShownIn.cend()) return;
    for (size_t i : *it) {
        Slot& s = m_slots[i];
        // Running slots keep their totals past the showing band; only resetAll clears them.
        if (s.running) continue;
        s.sum = 0;
        s.count = 0;
        s.allIntegers = true;
        s.min = s.max = QVariant();
    }
}

void Aggregates::resetAll() {
    for (Slot& s : m_slots) {
        s.sum = 0;
        s.count = 0;
        s.allIntegers = true;
        s.min = s.max = QVariant();
    }
}

QVariant Aggregates::value(const ExprNode& call) const {
    const auto it = m_byCall.constFind(&call);
    if (it == m_byCall.cend())
        throw EvalError{WarningCause::ExpressionError,
                        QStringLiteral("%1 is not allowed here").arg(call.name)};
    const Slot& s = m_slots[*it];
    switch (s.kind) {
    case Kind::Count:
        return static_cast<qlonglong>(s.count);
    case Kind::Sum:
        // An all-integer sum is returned as qlonglong while its magnitude is below 9e15, which is
        // under 2^53, where a double still holds every integer exactly.
        if (s.allIntegers && std::abs(s.sum) < 9e15) return static_cast<qlonglong>(s.sum);
        return s.sum;
    case Kind::Avg:
        // With nothing counted, AVG gives 0.0 instead of dividing by zero, and MIN and MAX give 0.
        return s.count ? s.sum / static_cast<double>(s.count) : 0.0;
    case Kind::Min:
        return s.count ? s.min : QVariant(0);
    case Kind::Max:
        return s.count ? s.max : QVariant(0);
    }
    return {};
}

} // namespace render
