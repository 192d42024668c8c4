#include "DisplayFormat.h"

#include "FormatPicture.h"
#include "Value.h"
#include "report/ValueFormat.h"

namespace render {

DisplayFormat DisplayFormat::of(const TfrxComponent* memo) {
    const report::ValueFormat stored = report::ValueFormat::of(memo);
    DisplayFormat f;
    f.kind = stored.kind;
    f.formatStr = stored.formatStr;
    if (!stored.decimalSeparator.isEmpty()) f.decimalSeparator = stored.decimalSeparator.at(0);
    if (!stored.thousandSeparator.isEmpty()) f.thousandSeparator = stored.thousandSeparator.at(0);
    f.hideZeros = stored.hideZeros;
    return f;
}

FormatSettings DisplayFormat::separatorsFor(const FormatSettings& base) const {
    FormatSettings settings = base;
    if (!decimalSeparator.isNull()) settings.decimalSeparator = decimalSeparator;
    if (!thousandSeparator.isNull()) settings.thousandSeparator = thousandSeparator;
    if (settings.decimalSeparator != settings.thousandSeparator) return settings;
    // One sign for both makes "5,929,44": the separator the memo names stays, the other
    // becomes the one a writer of that notation uses. Both named alike: the decimal one is
    // what matters, and groups are set apart by a space that does not break the number.
    const QChar sign = settings.decimalSeparator;
    if (!thousandSeparator.isNull() && decimalSeparator.isNull())
        settings.decimalSeparator = sign == u'.' ? QChar(u',') : QChar(u'.');
    else
        settings.thousandSeparator = sign == u'.' ? QChar(u',') : QChar(0x00A0);
    return settings;
}

std::optional<QString> DisplayFormat::format(const QVariant& value, const FormatSettings& base,
                                             QString* error) const {
    const FormatSettings settings = separatorsFor(base);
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
