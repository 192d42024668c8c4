/*
 * Keeps one fixed table of named paper sizes and answers two lookups on it: which entry carries a
 * given paper number, and which entry a width and height match in either orientation. Both lookups
 * scan the table in its listed order and return the first hit.
 */
#include "PaperSizes.h"

#include <cmath>

namespace canvas {

const QList<PaperSize>& paperSizes() {
    // Paper numbers are those of the printer interface that templates were written with.
    static const QList<PaperSize> sizes = {
        {9, QStringLiteral("A4"), {210, 297}},
        {11, QStringLiteral("A5"), {148, 210}},
        {8, QStringLiteral("A3"), {297, 420}},
        {70, QStringLiteral("A6"), {105, 148}},
        {12, QStringLiteral("B4 (JIS)"), {257, 364}},
        {13, QStringLiteral("B5 (JIS)"), {182, 257}},
        {1, QStringLiteral("Letter"), {215.9, 279.4}},
        {5, QStringLiteral("Legal"), {215.9, 355.6}},
        {7, QStringLiteral("Executive"), {184.15, 266.7}},
        {3, QStringLiteral("Tabloid"), {279.4, 431.8}},
        {20, QStringLiteral("Envelope #10"), {104.8, 241.3}},
        {27, QStringLiteral("Envelope DL"), {110, 220}},
        {28, QStringLiteral("Envelope C5"), {162, 229}},
    };
    return sizes;
}

// A linear scan that returns a pointer into the function-local static list, so the pointer stays
// valid for the rest of the program.
const PaperSize* paperSize(int code) {
    for (const PaperSize& p : paperSizes())
        if (p.code == code) return &p;
    return nullptr;
}

// Each side is compared within 0.5 mm, both as given and swapped, so landscape pages are
// recognised too. For example, 297 x 210 matches A4 swapped and gives 9, while 220 x 297 matches
// nothing and gives kCustomPaper. The scan stops at the first match, so table order settles any
// overlap.
int paperCodeFor(double widthMm, double heightMm) {
    auto near = [](double a, double b) { return std::abs(a - b) < 0.5; };
    for (const PaperSize& p : paperSizes()) {
        const double w = p.millimetres.width(), h = p.millimetres.height();
        if ((near(w, widthMm) && near(h, heightMm)) || (near(h, widthMm) && near(w, heightMm))) return p.code;
    }
    return kCustomPaper;
}

} // namespace canvas
