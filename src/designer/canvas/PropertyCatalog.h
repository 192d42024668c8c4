#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
    ReadOnly
};

// One row of the inspector: an attribute (or a part of one, for font style and frame
// sides) with its group, editor and the value an absent attribute stands for.
struct PropertyInfo {
    QString group;
    QString attribute; // attribute name as written in files
    QString caption;   // what the inspector shows
    PropertyType type = PropertyType::Text;
    QStringList enumValues; // identifiers, in ordinal order
    QString defaultValue;
    int bit = 0; // for FontStyleBit and FrameSide
};

// The rows for an object, in display order: the known properties of its kind, then every
// other attribute it has (kept and editable as text).
QList<PropertyInfo> propertiesOf(const TfrxComponent* object);
// The rows a whole selection has in common (by attribute and caption).
QList<PropertyInfo> commonProperties(const QList<TfrxComponent*>& objects);

// The value a row shows for an object.
QString propertyValue(const TfrxComponent* object, const PropertyInfo& info);
// Writes a row's value; true when the object changed. Enumerations keep the style the
// file uses (identifiers or ordinals); font sizes are points, stored as pixel heights.
bool setPropertyValue(TfrxComponent* object, const PropertyInfo& info, const QString& value);

} // namespace canvas
