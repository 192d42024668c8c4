/*
 * Maps each MeasureUnit to its report pixels per unit, display name, decimals and settings key,
 * and formats lengths for display. Each switch has a fallback after it that is reached only by a
 * value outside the four enumerators. The fallbacks match millimetres, except unitName, which
 * returns an empty string. unitFromKey inverts unitKey by trying the four units in turn.
 */
#include "MeasureUnit.h"

#include "CanvasUnits.h"

#include <QCoreApplication>

namespace canvas {

double pixelsPerUnit(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::Millimetres:
        return kPixelsPerMm;
    case MeasureUnit::Centimetres:
        // A centimetre is ten millimetres.
        return kPixelsPerMm * 10;
    case MeasureUnit::Inches:
        return kPixelsPerInch;
    case MeasureUnit::Pixels:
        return 1;
    }
    return kPixelsPerMm;
}

QString unitSuffix(MeasureUnit unit) {
    // The shown suffix is the same text as the settings key.
    return unitKey(unit);
}

QString unitName(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::Millimetres:
        return QCoreApplication::translate("MeasureUnit", "Millimetres");
    case MeasureUnit::Centimetres:
        return QCoreApplication::translate("MeasureUnit", "Centimetres");
    case MeasureUnit::Inches:
        return QCoreApplication::translate("MeasureUnit", "Inches");
    case MeasureUnit::Pixels:
        return QCoreApplication::translate("MeasureUnit", "Pixels");
    }
    return {};
}

int unitDecimals(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::Millimetres:
    case MeasureUnit::Centimetres:
        return 2;
    case MeasureUnit::Inches:
        return 3;
    case MeasureUnit::Pixels:
        return 2;
    }
    return 2;
}

QString unitKey(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::Millimetres:
        return QStringLiteral("mm");
    case MeasureUnit::Centimetres:
        return QStringLiteral("cm");
    case MeasureUnit::Inches:
        return QStringLiteral("in");
    case MeasureUnit::Pixels:
        return QStringLiteral("px");
    }
    return QStringLiteral("mm");
}

MeasureUnit unitFromKey(const QString& key) {
    for (MeasureUnit u :
         {MeasureUnit::Millimetres, MeasureUnit::Centimetres, MeasureUnit::Inches, MeasureUnit::Pixels})
        if (unitKey(u) == key) return u;
    // An unknown or empty key falls back to millimetres.
    return MeasureUnit::Millimetres;
}

QString formatLength(double value, MeasureUnit unit) {
    // Rounds to the unit's decimals and then trims trailing zeros. For example, 12.5 mm gives
    // "12.50", then "12.5", and 3 in gives "3.000", then "3".
    QString text = QString::number(value, 'f', unitDecimals(unit));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A small negative value can round to "-0.00", which trims to "-0", so it is shown as "0".
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

} // namespace canvas
