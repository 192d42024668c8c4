#pragma once

#include "MeasureUnit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TfrxComponent;

namespace canvas {

// The kinds of value the property inspector has editors for.
enum class PropertyType {
    Text,
    MultiLineText,
    Number,
    Integer,
    Bool,
    Enum,
    Color,
    FontName,
    FontSize,
    FontStyleBit,
    FrameSide,
    DataSet,
    PaperSize,
    Picture,    // loaded from a file, shown in words
    StyleName,  // an entry of the report's style sheet
    Highlight,  // conditional looks, edited in their own dialog
    Expression, // typed, or edited in the expression editor
    ReadOnly
};

// What a length row stores: report pixels (objects) or millimetres (paper and margins).
// Either is shown in the unit the rulers use.
enum class Measure { None, Pixels, Millimetres };

// One row of the inspector: an attribute (or a part of one, for font style and frame
// sides) with its group, editor and the value an absent attribute stands for.
struct PropertyInfo {
    QString group;
    QString attribute; // attribute name as written in files
    QString caption;   // what the inspector shows
    PropertyType type = PropertyType::Text;
    QStringList enumValues; // identifiers, in ordinal order
    QString defaultValue;
    int bit = 0;            // for FontStyleBit and FrameSide
    QStringList enumLabels; // what the identifiers read as ("Center" for haCenter)
    Measure measure = Measure::None;
};

// Rows other tools (the formatting toolbar, the display-format dialog) set through the catalogue, by the
// attribute they show.
namespace rows {
inline constexpr QStringView FontName = u"Font.Name";
inline constexpr QStringView FontHeight = u"Font.Height";
inline constexpr QStringView FontStyle = u"Font.Style"; // a row per bit
inline constexpr QStringView FontColor = u"Font.Color";
inline constexpr QStringView FrameSides = u"Frame.Typ"; // a row per bit
inline constexpr QStringView FrameWidth = u"Frame.Width";
inline constexpr QStringView HAlign = u"HAlign";
inline constexpr QStringView VAlign = u"VAlign";
inline constexpr QStringView DisplayFormatKind = u"DisplayFormat.Kind";
inline constexpr QStringView DisplayFormatString = u"DisplayFormat.FormatStr";
} // namespace rows

// The rows for an object, in display order: the known properties of its kind, then every
// other attribute it has (kept and editable as text).
QList<PropertyInfo> propertiesOf(const TfrxComponent* object);
// The rows a whole selection has in common (by attribute and caption).
QList<PropertyInfo> commonProperties(const QList<TfrxComponent*>& objects);

// The value a row shows for an object.
QString propertyValue(const TfrxComponent* object, const PropertyInfo& info);
// Writes a row's value; true when the object changed. Enumerations keep the style the
// file uses (identifiers or ordinals); font sizes are points, stored as pixel heights;
// numbers are written with the file's own decimal separator. A page's paper size, width,
// height and orientation keep each other in step.
bool setPropertyValue(TfrxComponent* object, const PropertyInfo& info, const QString& value);

// The text a row shows for an object: lengths in the unit, enumerations in words, numbers
// with a dot whatever separator the file uses.
QString displayText(const TfrxComponent* object, const PropertyInfo& info, MeasureUnit unit);
// What the user typed into a row, as setPropertyValue takes it; nothing when the text does
// not read as a value of the row. Numbers may use a dot, a comma or a slash.
std::optional<QString> valueFromText(const PropertyInfo& info, const QString& text, MeasureUnit unit);
// Why the object cannot be named so (the naming rule's message); empty when it can.
QString nameProblem(const TfrxComponent* object, const QString& name);

} // namespace canvas
