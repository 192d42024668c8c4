/*
 * Finds, for each object, the inspector row that a format key stands for, and reads or writes
 * through that row. Toolbar edits thereby use the catalog's own value conversions.
 */
#include "FormatOperations.h"

#include "designer/canvas/PropertyCatalog.h"

#include <optional>

namespace tools {

namespace {

// Read-only rows and rows with another bit are skipped. The fill key matches any Color row of the
// Fill group; every other key must match the attribute exactly. The first match wins.
std::optional<canvas::PropertyInfo> rowFor(const TfrxComponent* object, const FormatKey& key) {
    // The fill is a brush's colour in newer files and a plain Color in older ones.
    const bool fill = key.attribute == kFillColour;
    for (const canvas::PropertyInfo& info : canvas::propertiesOf(object)) {
        if (info.type == canvas::PropertyType::ReadOnly || info.bit != key.bit) continue;
        if (fill ? info.group == u"Fill" && info.type == canvas::PropertyType::Color
                 : info.attribute == key.attribute)
            return info;
    }
    return std::nullopt;
}

} // namespace

bool hasFormat(const TfrxComponent* object, const FormatKey& key) {
    return rowFor(object, key).has_value();
}

QString formatValue(const QList<TfrxComponent*>& objects, const FormatKey& key) {
    for (const TfrxComponent* o : objects)
        if (const std::optional<canvas::PropertyInfo> info = rowFor(o, key))
            return canvas::propertyValue(o, *info);
    return {};
}

bool applyFormat(const QList<TfrxComponent*>& objects, const FormatKey& key, const QString& value) {
    bool changed = false;
    // |= still visits every object after the first change.
    for (TfrxComponent* o : objects)
        if (const std::optional<canvas::PropertyInfo> info = rowFor(o, key))
            changed |= canvas::setPropertyValue(o, *info, value);
    return changed;
}

bool applyFrameSides(const QList<TfrxComponent*>& objects, int mask) {
    bool changed = false;
    // Each side bit is set on or off from the mask; e.g. 5 turns bits 1 and 4 on and bits 2 and 8
    // off.
    for (int bit : {1, 2, 4, 8})
        changed |= applyFormat(objects, {canvas::rows::FrameSides.toString(), bit},
                               (mask & bit) ? QStringLiteral("True") : QStringLiteral("False"));
    return changed;
}

} // namespace tools
