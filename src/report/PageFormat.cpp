/*
 * Reads a report page's paper, orientation, margins and columns from its attributes into a
 * PageFormat, with defaults for absent values, and turns that format into pixel sizes for the
 * canvas. Writes go straight back to the page's attributes: orientation in whichever spelling the
 * page already uses, and lengths under a name picked from a table indexed by the Length enum.
 */
#include "PageFormat.h"

#include "AttributeCodec.h"
#include "Length.h"
#include "ReportComponent.h"

#include <QRegularExpression>
#include <algorithm>

namespace report {

namespace {
constexpr double kA4Width = 210, kA4Height = 297;
} // namespace

Orientation PageFormat::orientationFrom(const QString& value) {
    const QString v = value.trimmed();
    return v.compare(u"poLandscape", Qt::CaseInsensitive) == 0 || v == u"1" ? Orientation::Landscape
                                                                            : Orientation::Portrait;
}

void PageFormat::setOrientation(TfrxComponent* page, Orientation orientation) {
    const bool landscape = orientation == Orientation::Landscape;
    const QString current = page->Prop(u"Orientation");
    // A current value that parses as a number means the page stores the ordinal, so the ordinal is
    // written back; otherwise the enum name is used.
    if (!current.isEmpty() && frxParseNumber(current.trimmed())) {
        page->SetProp(QStringLiteral("Orientation"), landscape ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (landscape || page->HasProp(u"Orientation")) {
        // Portrait is the default: a page that does not say is left as it is.
        page->SetProp(QStringLiteral("Orientation"),
                      landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    }
}

void PageFormat::setLength(TfrxComponent* page, Length which, double millimetres) {
    // Indexed by Length's ordinal, so this order must match the enum's.
    static constexpr const char* kNames[] = {"PaperWidth", "PaperHeight",  "LeftMargin", "RightMargin",
                                             "TopMargin",  "BottomMargin", "ColumnWidth"};
    page->SetPropDouble(QString::fromLatin1(kNames[static_cast<int>(which)]), millimetres);
}

PageFormat PageFormat::of(const TfrxComponent* page) {
    PageFormat f;
    f.paperCode = page->PropInt(u"PaperSize", 9);
    f.paperWidth = page->PropDouble(u"PaperWidth", kA4Width);
    f.paperHeight = page->PropDouble(u"PaperHeight", kA4Height);
    f.orientation = orientationFrom(page->Prop(u"Orientation"));
    f.leftMargin = page->PropDouble(u"LeftMargin", 10);
    f.topMargin = page->PropDouble(u"TopMargin", 10);
    f.rightMargin = page->PropDouble(u"RightMargin", 10);
    f.bottomMargin = page->PropDouble(u"BottomMargin", 10);
    // Columns is held to 1..20: a stored 0 reads as 1, and 50 reads as 20.
    f.columns = std::clamp(page->PropInt(u"Columns", 1), 1, 20);
    f.columnWidth = page->PropDouble(u"ColumnWidth");
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    // Each non-empty line of the positions text that parses as a number becomes one position;
    // other lines are dropped without error.
    for (const QString& line : page->Prop(u"ColumnPositions.Text").split(lineBreaks, Qt::SkipEmptyParts))
        if (const std::optional<double> v = frxParseNumber(line.trimmed())) f.columnPositions.push_back(*v);
    return f;
}

QSizeF PageFormat::paperPixels() const {
    return QSizeF(millimetresToPixels(paperWidth > 1 ? paperWidth : kA4Width),
                  millimetresToPixels(paperHeight > 1 ? paperHeight : kA4Height));
}

QRectF PageFormat::printablePixels() const {
    const QSizeF paper = paperPixels();
    const double l = millimetresToPixels(leftMargin), t = millimetresToPixels(topMargin);
    const double r = millimetresToPixels(rightMargin), b = millimetresToPixels(bottomMargin);
    // Left and top margins are held to half the sheet, and right and bottom edges stay at least
    // one pixel past them; e.g. margins wider than the paper still give a one-pixel area.
    QRectF area(std::clamp(l, 0.0, paper.width() / 2), std::clamp(t, 0.0, paper.height() / 2), 0, 0);
    area.setRight(std::max(area.left() + 1, paper.width() - std::max(r, 0.0)));
    area.setBottom(std::max(area.top() + 1, paper.height() - std::max(b, 0.0)));
    return area;
}

} // namespace report
