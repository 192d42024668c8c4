#pragma once

#include "Color.h"

#include <QString>
#include <optional>

class TfrxComponent;

namespace report {

// An object's font as its Font.* attributes say, each taken from the object itself or,
// while the font is inherited (ParentFont), from the nearest parent that says it.
struct Font {
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    QString name = QStringLiteral("Arial");
    bool nameGiven = false; // some object on the way names a family
    // Pixels as stored: Font.Height's magnitude, or Font.Size in points converted; unchecked.
    double pixelSize = 13;
    int style = 0;
    std::optional<Color> color = Color(0); // nothing: the stored text is no colour
    int charset = 1;                       // the system's default character set

    // What new objects get: Arial, 13 pixels high, black, no style.
    static Font defaults();
    static Font of(const TfrxComponent* object);
    // Font.Height of a size in pixels, as new objects store it: negative.
    int storedHeight() const;
    // Writes every Font.* attribute, as a new object stores its font.
    void writeTo(TfrxComponent* object) const;
    // Style bits from "3" or a set of names ("[fsBold,fsItalic]").
    static int styleFrom(const QString& stored);
};

} // namespace report
