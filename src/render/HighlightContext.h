/*
 * Wraps another evaluation context for highlight conditions. Every query is passed through to the
 * wrapped context, except the name Value, which yields the value given at construction. The
 * wrapped context is held by reference and must outlive this object.
 */
#pragma once

#include "Expression.h"

namespace render {

// What a highlight condition sees: everything a memo's expressions see, and Value, the
// value the memo prints.
class HighlightContext : public EvalContext {
public:
    HighlightContext(EvalContext& inner, QVariant value) : m_inner(inner), m_value(std::move(value)) {}

    const FormatSettings& formatSettings() const override { return m_inner.formatSettings(); }
    QDateTime now() const override { return m_inner.now(); }
    QVariant field(const QString& table, const QString& field, bool unquoted) override {
        return m_inner.field(table, field, unquoted);
    }
    QVariant name(const QString& name) override {
        // Matched without regard to case, so "value" or "VALUE" also hit. A Value the inner
        // context knows is hidden.
        if (name.compare(u"Value", Qt::CaseInsensitive) == 0) return m_value;
        return m_inner.name(name);
    }
    QVariant aggregate(const ExprNode& call) override { return m_inner.aggregate(call); }
    std::optional<QVariant> extraFunction(const QString& name, const QVariantList& args) override {
        return m_inner.extraFunction(name, args);
    }
    void warn(WarningCause cause, const QString& message) override { m_inner.warn(cause, message); }

private:
    EvalContext& m_inner;
    QVariant m_value;
};

} // namespace render
