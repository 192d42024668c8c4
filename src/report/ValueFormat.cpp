/*
 * Reads and writes a text object's value-format attributes. of gathers the five attributes, and
 * kindFrom turns the stored kind text into the enum. writeTo compares with what of reads now and
 * writes only the attributes that differ.
 */
#include "ValueFormat.h"

#include "AttributeCodec.h"
#include "ReportComponent.h"

namespace report {

namespace {
// Indexed by the enum's ordinal, so the order must match Kind.
constexpr const char* kKindNames[] = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
const QString kKind = QStringLiteral("DisplayFormat.Kind");
const QString kFormatStr = QStringLiteral("DisplayFormat.FormatStr");
const QString kDecimal = QStringLiteral("DisplayFormat.DecimalSeparator");
const QString kThousand = QStringLiteral("DisplayFormat.ThousandSeparator");
const QString kHideZeros = QStringLiteral("HideZeros");
} // namespace

ValueFormat::Kind ValueFormat::kindFrom(const QString& stored) {
    const QString v = stored.trimmed();
    // A number is taken as an ordinal after truncation: "2" gives DateTime, "1.5" gives Numeric,
    // and "7" or "-1" give Text.
    if (const std::optional<double> n = frxParseNumber(v))
        return *n >= 0 && *n <= 3 ? static_cast<Kind>(static_cast<int>(*n)) : Kind::Text;
    // Otherwise the name is compared without case, so "FKNUMERIC" reads as Numeric.
    for (int i = 0; i < 4; ++i)
        if (v.compare(QLatin1String(kKindNames[i]), Qt::CaseInsensitive) == 0) return static_cast<Kind>(i);
    return Kind::Text;
}

QString ValueFormat::kindName(Kind kind) {
    return QLatin1String(kKindNames[static_cast<int>(kind)]);
}

ValueFormat ValueFormat::of(const TfrxComponent* object) {
    ValueFormat f;
    f.kind = kindFrom(object->Prop(kKind));
    f.formatStr = object->Prop(kFormatStr);
    f.decimalSeparator = object->Prop(kDecimal);
    f.thousandSeparator = object->Prop(kThousand);
    f.hideZeros = object->PropBool(kHideZeros);
    return f;
}

void ValueFormat::writeTo(TfrxComponent* object) const {
    // Unchanged attributes are left alone, so an attribute the object never had is not added just
    // to hold its default.
    const ValueFormat old = of(object);
    if (kind != old.kind) {
        const QString current = object->Prop(kKind).trimmed();
        // Keeps the object's spelling. With a stored "1", a new kind of DateTime writes "2"; with
        // a stored "fkNumeric" or an empty value, it writes "fkDateTime".
        const bool ordinal = !current.isEmpty() && frxParseNumber(current);
        object->SetProp(kKind, ordinal ? QString::number(static_cast<int>(kind)) : kindName(kind));
    }
    if (formatStr != old.formatStr) object->SetProp(kFormatStr, formatStr);
    if (decimalSeparator != old.decimalSeparator) object->SetProp(kDecimal, decimalSeparator);
    if (thousandSeparator != old.thousandSeparator) object->SetProp(kThousand, thousandSeparator);
    if (hideZeros != old.hideZeros) object->SetPropBool(kHideZeros, hideZeros);
}

} // namespace report
