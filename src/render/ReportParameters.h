#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace render {

struct ReportTemplate;

// The values of a report's parameters: names its expressions use that are neither a field, a
// declared variable with a value, a system value nor a function. The caller gives values
// (orlinde-render --set, the data configuration's "variables"); a name without one gets a
// sample value of the kind the expressions use it as: a number where they compute with it, a
// date where date functions or a date format take it, else text chosen from the name.
class ReportParameters {
public:
    ReportParameters() = default;
    ReportParameters(const ReportTemplate& report, const QVariantMap& given);

    // The value given for a name (case-insensitive).
    std::optional<QVariant> given(const QString& name) const;
    // The sample value for a name that has none given.
    QVariant sample(const QString& name) const;

    // A value typed from text: whole and decimal numbers (written the C way, and only when the
    // text is the number's own form, so "007" stays text), ISO dates and date-times, else the
    // text itself.
    static QVariant valueFromText(const QString& text);
    // "NAME=VALUE" as --set takes it; nothing when there is no name before '='.
    static std::optional<std::pair<QString, QVariant>> parseAssignment(const QString& text);

    enum class Kind { Text, Number, Date };
    Kind kindOf(const QString& name) const;

private:
    QHash<QString, QVariant> m_given; // folded name
    QHash<QString, Kind> m_kinds;     // folded name
    mutable QHash<QString, QVariant> m_samples;
};

} // namespace render
