#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

namespace canvas {

// A named paper size as report pages store it: the printer's paper number and the portrait
// width and height in millimetres.
struct PaperSize {
    int code;
    QString name;
    QSizeF millimetres;
};

// The paper number of a size the user gives by hand.
inline constexpr int kCustomPaper = 256;

// The sizes offered by name, most common first.
const QList<PaperSize>& paperSizes();
// The size with that number; null for custom and unknown numbers.
const PaperSize* paperSize(int code);
// The named size whose portrait or landscape dimensions are these (within 0.5 mm);
// kCustomPaper when none.
int paperCodeFor(double widthMm, double heightMm);

} // namespace canvas
