#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace report {

// A colour as report files store it: a signed 32-bit value, 0x00BBGGRR for plain colours,
// 0xFF0000nn for the desktop's system colours, clNone and clDefault as markers, or a cl*
// name. Files of the cross-platform edition store opaque ARGB instead. A colour read from
// text writes back in the same spelling.
class Color {
public:
    static constexpr qint64 None = 0x1FFFFFFF;
    static constexpr qint64 Default = 0x20000000;

    // clNone.
    Color() = default;
    explicit Color(qint64 stored) : m_value(stored) {}
    static Color fromRgb(int red, int green, int blue);
    // A number (decimal, "$" or "0x" hexadecimal) or a cl* name in any letter case.
    static std::optional<Color> fromText(QStringView text);

    // The stored value as a signed 32-bit number.
    qint64 value() const;
    bool isNone() const { return value() == None; }
    bool isDefault() const { return value() == Default; }
    bool isSystem() const;
    // The colour to draw as 0xAARRGGBB; nothing for clNone, clDefault and values that mean
    // no colour. System colours as a light desktop theme shows them.
    std::optional<quint32> argb(bool storedAsArgb = false) const;
    // The spelling it was read in, else the signed decimal value.
    QString toText() const;

    // The cl* name of a stored value, if it has one.
    static QString nameOf(qint64 stored);

    bool operator==(const Color& other) const { return value() == other.value(); }

private:
    qint64 m_value = None;
    QString m_text;
};

} // namespace report
