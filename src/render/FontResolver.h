#pragma once

#include <QString>
#include <QStringList>

namespace render {

// Which installed face prints a font family a template names. Templates name the fonts of
// the machine they were made on; where one is not installed, fontconfig's substitute prints
// instead (a metric-compatible face where one is installed, so that text keeps its width).
// The engine and the canvas ask here, so that both pick the same face. Thread-safe; needs a
// QGuiApplication.
class FontResolver {
public:
    struct Choice {
        QString family;           // the face that prints
        bool substituted = false; // the named family is not installed
        // The face is one made to the metrics of the faces it stands in for (Liberation,
        // Carlito, Caladea): text keeps its width, so it is not worth a warning.
        bool sameMetrics = false;
    };

    static Choice resolve(const QString& family);
    // The families to give a QFont: the named one first (what the template says, and what
    // an editor shows), then the face that prints when it is missing.
    static QStringList familiesFor(const QString& family);
};

} // namespace render
