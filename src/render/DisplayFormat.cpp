#include "DisplayFormat.h"

#include "DelphiFormat.h"
#include "ObjectStyle.h"
#include "Value.h"
#include "report/ReportComponent.h"

namespace render {

DisplayFormat DisplayFormat::of(const TfrxComponent* memo) {
    DisplayFormat f;
    f.kind = static_cast<Kind>(std::clamp(
        enumOrdinal(memo->Prop(u"DisplayFormat.Kind"), {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"}), 0,
        3));
    f.formatStr = memo->Prop(u"DisplayFormat.FormatStr");
    const QString dec = memo->Prop(u"DisplayFormat.DecimalSeparator");
    if (!dec.isEmpty()) f.decimalSeparator = dec.at(0);
    const QString thou = memo->Prop(u"DisplayFormat.ThousandSeparator");
    if (!thou.isEmpty()) f.thousandSeparator = thou.at(0);
    f.hideZeros = memo->PropBool(u"HideZeros");
    return f;
}

std::optional<QString> DisplayFormat::format(const QVariant& value, const FormatSettings& base,
                                             QString* error) const {
    FormatSettings settings = base;
    if (!decimalSeparator.isNull()) settings.decimalSeparator = decimalSeparator;
    if (!thousandSeparator.isNull()) settings.thousandSeparator = thousandSeparator;
    if (hideZeros && !isNullValue(value) && value.metaType().id() != QMetaType::QString) {
        if (const auto d = toNumber(value); d && *d == 0 && !isDateTimeValue(value)) return QString();
    }
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::Numeric: {
        if (isDateTimeValue(value)) break;
        const std::optional<double> d = toNumber(value);
        if (!d) break;
        if (hideZeros && *d == 0) return QString();
        if (formatStr.isEmpty()) return toText(*d, settings);
        if (formatStr.contains(u'%')) {
            // Whole numbers keep their type, so that "%d" works on them.
            const QVariant arg = (isIntegerValue(value) || std::trunc(*d) != *d) ? value : QVariant(*d);
            return formatText(formatStr, {isNumberValue(arg) ? arg : QVariant(*d)}, settings, error);
        }
        return formatFloat(formatStr, *d, settings);
    }
    case Kind::DateTime: {
        const std::optional<QDateTime> dt = toDateTime(value);
        if (!dt) break;
        return formatDateTime(formatStr, *dt, settings);
    }
    case Kind::Boolean: {
        if (isNullValue(value)) break;
        const QStringList words = formatStr.split(u',');
        const bool b = toBool(value);
        if (words.size() == 2) return words.at(b ? 1 : 0);
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    }
    return toText(value, settings);
}

} // namespace render
