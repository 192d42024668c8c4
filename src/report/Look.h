#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class TfrxComponent;

namespace report {

// Font, colours and frame as a named style or a highlight stores them: the same attribute
// names a text object uses (Font.Name, Fill.BackColor, Frame.Typ ...), under a prefix.
// Colours stay in the stored signed decimal form.
struct Look {
    QString fontName = QStringLiteral("Arial");
    int fontHeight = -13; // pixels, negative as stored
    int fontStyle = 0;    // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int fontCharset = 1;
    qint64 fontColor = 0;
    std::optional<qint64> fill; // none: the fill is left as it is
    int frameTyp = 0;           // bits: 1 left, 2 right, 4 top, 8 bottom
    double frameWidth = 1;
    std::optional<qint64> frameColor;

    // Missing attributes keep the defaults given in look.
    static Look read(const TfrxComponent* object, const QString& prefix, Look look);
    static Look read(const TfrxComponent* object, const QString& prefix);
    void write(TfrxComponent* object, const QString& prefix) const;
    // Copies font, fill and frame onto a text object's own attributes.
    void applyTo(TfrxComponent* object) const;

    bool operator==(const Look&) const = default;
};

} // namespace report
