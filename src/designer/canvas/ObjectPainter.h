#pragma once

#include "ObjectCatalog.h"
#include "ObjectStyle.h"
#include "render/PreparedPage.h"

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class TfrxComponent;

namespace canvas {

// What an object looks like, read from its attributes once; painting it then needs no
// attribute parsing. The designer keeps one per object, the page renderer makes them as
// it goes.
struct ObjectAppearance {
    ObjectKind kind = ObjectKind::Other;
    QByteArray elementClass;
    QString name;
    QString text;    // memo lines, caption, expression
    QString dataSet; // a band's bound data set, or a group header's condition
    ObjectStyle style;
    // Texts and rich texts: set the way the printed page sets them.
    std::shared_ptr<const render::TextStyle> textStyle;
    int shape = 0; // shapes: rectangle, round rectangle, ellipse, triangle, diamond, diagonals
    bool diagonal = false;
    bool captionAbove = false; // bands: caption tab above the strip
    bool checked = true;
    QColor gradientBegin = Qt::white, gradientEnd = Qt::black;
    int gradientStyle = 0;
    bool stretched = true, keepAspect = true, center = false;
    const TfrxComponent* object = nullptr;
    // Cross-tabs: their grid as designed, from the object's top-left corner.
    std::shared_ptr<const std::vector<render::PreparedItem>> crossTabGrid;

    static ObjectAppearance of(const TfrxComponent* object);
};

struct PaintOptions {
    // The designer's extras: band strips and captions, outlines of empty objects.
    bool design = true;
    // A band's tinted strip with the band itself. The canvas draws every strip under all
    // objects instead, so that objects on the page are not hidden by bands that come later
    // in the file (the printed page has no strips to hide them).
    bool bandStrip = true;
};

// Draws one object into rect, the object's own box in page pixels.
void paintObject(QPainter& painter, const ObjectAppearance& look, const QRectF& rect,
                 const PaintOptions& options);

// The colour a band strip is tinted with, by band class.
QColor bandTint(const QByteArray& elementClass);
// The caption of a band strip: "MasterData1: Orders".
QString bandCaption(const ObjectAppearance& look);
// Height of a band's caption tab, drawn above the strip when there is room, else inside it.
inline constexpr double kBandCaptionHeight = 13.0;
// Where the caption tab of a band with this box lies.
QRectF bandCaptionRect(const ObjectAppearance& look, const QRectF& bandRect);

} // namespace canvas
