#pragma once

#include "report/ObjectKind.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <algorithm>

class TfrxComponent;

namespace canvas {

// How the canvas treats an object: what it draws and how it edits it.
using report::ObjectKind;
using report::PageKind;

// One entry of the insert palette.
struct PaletteEntry {
    QByteArray elementClass; // e.g. "TfrxMasterData"
    QString caption;         // what the palette shows
    QString namePrefix;      // new objects are named prefix + number
    QSizeF defaultSize;      // pixels; a band's width follows the page
    bool band = false;
    bool dialogControl = false;
};

ObjectKind kindOf(const TfrxComponent* object);
PageKind pageKindOf(const TfrxComponent* page);
bool isBandClass(const QByteArray& elementClass);
bool isDataBandClass(const QByteArray& elementClass);
// The element's class without its "Tfrx" prefix and "View"/"Control" suffix: "Memo", "MasterData".
QString shortClassName(const QByteArray& elementClass);
// A band's place in print order, for sorting strips of equal Top and for new bands.
int bandPrintRank(const QByteArray& elementClass);

// Report objects are the named elements below a page; sub-elements such as a memo's
// <Formats> items are parts of their object.
bool isReportObject(const TfrxComponent* object);
// The number of report objects below the page (all depths).
int countReportObjects(const TfrxComponent* page);

const QList<PaletteEntry>& paletteEntries();
const PaletteEntry* paletteEntry(const QByteArray& elementClass);

// The same objects in the same order. (QList's own comparison hands null pointers to
// memcmp for empty lists, which the sanitizer rightly reports.)
inline bool sameObjects(const QList<TfrxComponent*>& a, const QList<TfrxComponent*>& b) {
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

} // namespace canvas
