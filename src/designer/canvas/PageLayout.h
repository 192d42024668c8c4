#pragma once

#include "ObjectCatalog.h"

#include <QRectF>
#include <QSizeF>

class TfrxComponent;

namespace canvas {

// Where a page and its objects lie, in page pixels (96 per inch) from the paper's
// top-left corner. Objects are placed relative to their parent object; objects
// directly on a page relative to the printable area (a report page's margins, a dialog's
// client area).
struct PageGeometry {
    PageKind kind = PageKind::Other;
    QSizeF paper;     // whole sheet, or dialog window, or data page area
    QRectF printable; // inside the margins / the client area
    QString title;    // a dialog's caption
};

PageGeometry pageGeometry(const TfrxComponent* page);

// The object's box relative to its parent object's box (or to the printable area for
// objects directly on the page). Data page components without a place of their own are
// laid out in a row by their index.
QRectF localRect(const TfrxComponent* object);
// The box in page pixels.
QRectF pageRect(const TfrxComponent* object);

// Whether a band's caption fits into the free space above its strip (where the
// designer that wrote the file left room for it) rather than over its objects.
bool bandCaptionFitsAbove(const TfrxComponent* band);

// The page an object is on (the nearest page ancestor), or null.
const TfrxComponent* pageOf(const TfrxComponent* object);
bool isPageObject(const TfrxComponent* object);

} // namespace canvas
