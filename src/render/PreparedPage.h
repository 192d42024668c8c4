#pragma once

#include "ObjectStyle.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace render {

// Finished pages: positioned drawables with everything resolved (text evaluated and
// formatted, bands laid out). Coordinates are page pixels (96 per inch) from the top-left
// corner of the paper, like the template's own. Styles are shared between the instances of
// one template object, so that a long report stays small.

// Fill and frame of a box.
struct BoxStyle {
    QColor fill; // invalid: transparent
    FrameStyle frame;
};

// How a text is set inside its box.
struct TextStyle {
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool justify = false;
    bool wordWrap = true;
    double gapX = 2, gapY = 1;
    int rotation = 0;  // degrees, counter-clockwise
    bool html = false; // the text holds simple HTML tags (<b>, <i>, <u>, <sup>, <font>)
    // Paragraphs read right to left; otherwise their first strong letter decides.
    bool rightToLeft = false;
    // Lines are given by the text; with wordWrap also broken to fit the box.
    int drawFlags() const;
    // With the paragraph direction for text: right to left when the style says so or the
    // text's first strong letter is a right-to-left one.
    int drawFlagsFor(const QString& text) const;
};

struct TextItem {
    std::shared_ptr<const TextStyle> style;
    std::shared_ptr<const BoxStyle> box;
    QString text;
};

struct LineItem {
    QPointF from, to;
    QColor color = Qt::black;
    double width = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };

struct ShapeItem {
    ShapeKind shape = ShapeKind::Rectangle;
    std::shared_ptr<const BoxStyle> box;
};

struct PictureItem {
    QImage image; // implicitly shared between instances
    bool stretched = true, keepAspect = true, center = false;
    std::shared_ptr<const BoxStyle> box;
};

// A one- or two-dimensional code, drawn from its encoding (see Barcode.h).
struct BarcodeItem {
    int symbology = 0; // libzint symbology number
    QString data;
    bool showText = true;
    int rotation = 0; // 0, 90, 180, 270
    QColor color = Qt::black;
    std::shared_ptr<const BoxStyle> box;
};

struct CheckBoxItem {
    bool checked = false;
    QColor color = Qt::black;
    std::shared_ptr<const BoxStyle> box;
};

struct GradientItem {
    QColor begin = Qt::white, end = Qt::black;
    int style = 0; // horizontal, vertical, elliptic, rectangle, vertical centre, horizontal centre
    std::shared_ptr<const BoxStyle> box;
};

struct PreparedItem {
    QRectF rect;        // the object's box on the page (for a line: its bounding box)
    QString objectName; // the template object it comes from
    std::variant<TextItem, LineItem, ShapeItem, PictureItem, BarcodeItem, CheckBoxItem, GradientItem> content;
};

// Where a band instance went: for tests, outlines in a preview and finding an object.
struct PreparedBand {
    QString bandName;
    QRectF rect;
};

struct PreparedPage {
    int number = 0;   // 1-based, in the whole document
    QSizeF paperSize; // page pixels
    QRectF printable; // inside the margins
    bool landscape = false;
    QString templatePage; // name of the template's report page
    std::vector<PreparedBand> bands;
    std::vector<PreparedItem> items;
};

} // namespace render
