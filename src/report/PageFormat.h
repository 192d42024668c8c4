#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class TfrxComponent;

namespace report {

enum class Orientation { Portrait, Landscape };

// A report page's paper, orientation, margins and columns, as its attributes say. Absent
// values read as an A4 portrait page with 10 mm margins and one column. The paper size is
// stored turned already: a landscape page's width is the paper's long side.
struct PageFormat {
    int paperCode = 9;
    double paperWidth = 210, paperHeight = 297; // millimetres
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10; // millimetres
    int columns = 1;
    double columnWidth = 0;              // millimetres; 0: the printable width shared out
    std::vector<double> columnPositions; // millimetres from the left margin

    bool landscape() const { return orientation == Orientation::Landscape; }
    // The sheet in pixels; sizes of a millimetre or less read as A4.
    QSizeF paperPixels() const;
    // The area inside the margins in pixels, never empty: margins are held to the sheet.
    QRectF printablePixels() const;

    static PageFormat of(const TfrxComponent* page);
    // "poLandscape" or its ordinal "1", in any letter case; anything else is portrait.
    static Orientation orientationFrom(const QString& value);
    // Writes the orientation in the page's own spelling: an ordinal where it has one.
    static void setOrientation(TfrxComponent* page, Orientation orientation);

    // The lengths of a page that Page Setup edits.
    enum class Length {
        PaperWidth,
        PaperHeight,
        LeftMargin,
        RightMargin,
        TopMargin,
        BottomMargin,
        ColumnWidth
    };
    // Writes one of them, in millimetres, in the file's number format.
    static void setLength(TfrxComponent* page, Length which, double millimetres);
};

} // namespace report
