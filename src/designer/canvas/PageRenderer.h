#pragma once

#include "ObjectPainter.h"

#include <QSizeF>

class QPainter;
class TfrxPage;
class TfrxComponent;

namespace canvas {
struct PagePaintOptions {
    // The designer's view: margins, band strips and captions, outlines of frameless
    // objects. Off for previews and print: only what prints.
    bool design = false;
    bool paperBackground = true;
};
} // namespace canvas

// Draws a page exactly as the designer's canvas draws it (the canvas's items call the
// same object painter), in page pixels from the paper's top-left corner; scale the
// painter for other resolutions.
class PageRenderer {
public:
    static void paintPage(QPainter& painter, const TfrxComponent* page,
                          const canvas::PagePaintOptions& options = {});
    // Paper size in page pixels (96 per inch).
    static QSizeF pageSize(const TfrxComponent* page);
    // Number of report objects paintPage draws for the page.
    static int objectCount(const TfrxComponent* page);
    // The sheet itself (white paper, or a dialog window with its caption).
    static void paintSheet(QPainter& painter, const TfrxComponent* page, bool design);
};
