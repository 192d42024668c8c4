#pragma once

#include "PreparedPage.h"

class QPainter;
class QTextDocument;

namespace render {

// Draws finished pages: for PDF, PNG and the designer's preview. Coordinates are page pixels
// (96 per inch); scale the painter for other resolutions.
struct PaintPageOptions {
    bool paperBackground = true; // fill the sheet white first
};

void paintPreparedPage(QPainter& painter, const PreparedPage& page, const PaintPageOptions& options = {});
void paintPreparedItem(QPainter& painter, const PreparedItem& item);

// The pieces, shared with the designer's canvas so that both draw objects alike.
void paintFrame(QPainter& painter, const FrameStyle& frame, const QRectF& rect);
void paintBox(QPainter& painter, const BoxStyle& box, const QRectF& rect); // fill, then frame
void paintText(QPainter& painter, const TextStyle& style, const QRectF& rect, const QString& text);
// A text with HTML tags laid out for a box of the given inner width (gaps not included).
void layoutHtmlText(QTextDocument& document, const TextStyle& style, double width, const QString& text);
void paintShape(QPainter& painter, ShapeKind shape, const BoxStyle& box, const QRectF& rect);
void paintGradient(QPainter& painter, const GradientItem& gradient, const QRectF& rect);
void paintCheckBox(QPainter& painter, bool checked, const QColor& color, const QRectF& rect);
void paintPicture(QPainter& painter, const PictureItem& picture, const QRectF& rect);

} // namespace render
