#pragma once

#include "report/Font.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

class TfrxComponent;

// Changes to a page's objects as the designer makes them. Each function changes only
// the attributes that its edit is about, so that a saved file differs from the one read
// exactly where the author changed something.
namespace canvas::edit {

// The smallest "<prefix><n>" not yet used by any object of the report, nor in alsoTaken
// (lower-case names).
QString uniqueName(const TfrxComponent* anyObjectOfReport, const QString& prefix,
                   const QSet<QString>& alsoTaken = {});
// Gives every object of a detached tree that is about to join the report a name no
// other object of the report (or of the tree) has.
void makeNamesUnique(TfrxComponent* tree, const TfrxComponent* anyObjectOfReport);

// A new object of the class in container (a band, a dialog page or a report page), at
// rect in the container's coordinates; default settings for its kind, text objects with font.
TfrxComponent* insertObject(TfrxComponent* container, const QByteArray& elementClass, const QRectF& rect,
                            const report::Font& font = report::Font::defaults());
// A new band, placed among the page's bands in print order; the bands below it move down.
TfrxComponent* insertBand(TfrxComponent* page, const QByteArray& elementClass);

// Sets the object's box (in its parent's coordinates), writing only values that change.
// Returns whether anything changed.
bool setBox(TfrxComponent* object, const QRectF& rect);
// Moves the object into another band (or back onto the page) at pos in its coordinates.
bool reparent(TfrxComponent* object, TfrxComponent* newParent, const QPointF& pos);

// Drops objects whose parent (at any depth) is in the list too.
QList<TfrxComponent*> outermost(const QList<TfrxComponent*>& objects);
// Removes the objects (and what they hold) from the report.
bool remove(const QList<TfrxComponent*>& objects);

enum class Alignment { Lefts, Rights, Tops, Bottoms, HorizontalCentres, VerticalCentres };
enum class SizeMatch { Width, Height, Both };
// Aligns/resizes the objects to the first of them; page coordinates, across bands.
bool align(const QList<TfrxComponent*>& objects, Alignment how);
bool matchSize(const QList<TfrxComponent*>& objects, SizeMatch how);
bool bringToFront(const QList<TfrxComponent*>& objects);
bool sendToBack(const QList<TfrxComponent*>& objects);
// Swaps a band with its neighbour above (up) or below it on the page.
bool moveBand(TfrxComponent* band, bool up);

// Text for a data field reference: [Table."Field"].
QString fieldReference(const QString& table, const QString& field);
// A text object showing [Table."Field"] at pos in the band (or page), sized to its font.
// An unbound data band takes the table as its data set.
TfrxComponent* dropField(TfrxComponent* container, const QString& table, const QString& field,
                         const QPointF& pos, const report::Font& font = report::Font::defaults());
// A master data band bound to the table.
TfrxComponent* dropTable(TfrxComponent* page, const QString& table);
// Binds a band (or any object) to the data set of the report's list with that user name,
// or stores just the name when no such data set exists; an empty name unbinds.
void bindDataSet(TfrxComponent* object, const QString& userName);

// The text of a text object and a way to set it that keeps the attribute name the file uses.
QString memoText(const TfrxComponent* object);
bool setMemoText(TfrxComponent* object, const QString& text);

} // namespace canvas::edit
