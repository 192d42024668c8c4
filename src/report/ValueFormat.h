#pragma once

#include <QString>

class TfrxComponent;

namespace report {

// How a text object stores the format of its values: DisplayFormat.Kind, .FormatStr, the
// separators and HideZeros. The kind reads as "fkNumeric" or as its ordinal "1".
struct ValueFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString formatStr;
    QString decimalSeparator;  // empty: the locale's
    QString thousandSeparator; // empty: the locale's
    bool hideZeros = false;

    static ValueFormat of(const TfrxComponent* object);
    // Writes what differs from the object's attributes; the kind in the object's own spelling.
    void writeTo(TfrxComponent* object) const;

    // Out-of-range ordinals and unknown names read as Text.
    static Kind kindFrom(const QString& stored);
    static QString kindName(Kind kind);
    bool operator==(const ValueFormat&) const = default;
};

} // namespace report
