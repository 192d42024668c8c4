#pragma once

#include <QList>
#include <QString>

class TfrxComponent;

// Formatting over a whole selection, written the way the inspector writes each attribute
// (the file's own spelling of enumerations, a font of its own for an object that took its
// parent's), so that one toolbar click is one consistent edit.
namespace tools {

// Stands for the fill colour attribute, whichever of the two the object uses.
inline const QString kFillColour = QStringLiteral("Fill");

// The attributes the formatting toolbar writes; Bit picks a font style or frame side.
struct FormatKey {
    QString attribute;
    int bit = 0;
};

// Whether the object has a row for the key (a text has a font, a line has none).
bool hasFormat(const TfrxComponent* object, const FormatKey& key);
// The value of the first object that has the row; empty when none has.
QString formatValue(const QList<TfrxComponent*>& objects, const FormatKey& key);
// Sets the value on every object that has the row; true when any changed.
bool applyFormat(const QList<TfrxComponent*>& objects, const FormatKey& key, const QString& value);
// All four frame sides on or off.
bool applyFrameSides(const QList<TfrxComponent*>& objects, int mask);

} // namespace tools
