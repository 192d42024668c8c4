/*
 * Performs the designer's edits on the report object tree: inserting objects and bands, moving,
 * aligning, resizing, restacking, removing, binding data sets and setting text. Boxes are written
 * through setBox, which writes a coordinate, rounded by tidy, only when it moves by more than the
 * tolerance in differs. New names come from uniqueName, which searches from the root of whatever
 * object it is given. Band placement uses bandsOf, which orders a page's bands by their top,
 * together with the print ranks from the object catalogue.
 */
#include "EditOperations.h"

#include "CanvasUnits.h"
#include "ObjectCatalog.h"
#include "ObjectStyle.h"
#include "PageLayout.h"
#include "report/AttributeNames.h"
#include "report/Frame.h"
#include "report/Report.h"

#include <QFontMetricsF>
#include <cmath>

namespace canvas::edit {

namespace {

// Climbs parents to the top of the tree; a null object gives null.
const TfrxComponent* rootOf(const TfrxComponent* o) {
    while (o && o->Parent())
        o = o->Parent();
    return o;
}

// Coordinates as the designer writes them: a few decimals are plenty at 96 dpi.
double tidy(double v) {
    // Rounds to five decimals, e.g. 12.3456789 becomes round(1234567.89) / 100000 = 12.34568.
    return std::round(v * 100000.0) / 100000.0;
}

// The tolerance keeps values that only differ by rounding from being rewritten.
bool differs(double a, double b) {
    return std::abs(a - b) > 1e-6;
}

// Memos of old files keep their lines in Memo.Text; new memos there follow suit.
QString memoAttributeForNewMemo(const TfrxComponent* anyObject) {
    // The first memo anywhere in the report that has a MemoText or Text attribute decides the
    // spelling; returning false ends the walk there.
    QString found;
    rootOf(anyObject)->ForEachDescendant([&found](TfrxComponent* o) {
        for (auto n : {report::attr::MemoText, report::attr::Text}) {
            if (kindOf(o) == ObjectKind::Memo && o->HasProp(n)) {
                found = o->AttributeName(n);
                return false;
            }
        }
        return true;
    });
    return found.isEmpty() ? report::attr::Text.toString() : found;
}

// Only direct band children of the page count; stable_sort keeps file order among bands with the
// same top.
QList<TfrxComponent*> bandsOf(const TfrxComponent* page) {
    QList<TfrxComponent*> out;
    for (int i = 0; i < page->ObjectCount(); ++i)
        if (kindOf(page->Objects(i)) == ObjectKind::Band) out.append(page->Objects(i));
    std::stable_sort(out.begin(), out.end(),
                     [](TfrxComponent* a, TfrxComponent* b) { return a->Top() < b->Top(); });
    return out;
}

constexpr double kBandGap = mmToPx(5); // between strips: room for the band captions

} // namespace

// Counts up from 1. alsoTaken is checked in lower case and the root's own name without regard to
// ASCII case. E.g. prefix "Memo" with Memo1 in the report and "memo2" in alsoTaken gives Memo3.
// With no root, only alsoTaken is checked.
QString uniqueName(const TfrxComponent* anyObjectOfReport, const QString& prefix,
                   const QSet<QString>& alsoTaken) {
    const TfrxComponent* root = rootOf(anyObjectOfReport);
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (alsoTaken.contains(name.toLower())) continue;
        if (!root || (!sameTextAscii(root->Name(), name) && !root->FindObject(name))) return name;
    }
}

// The tree's root is visited before its descendants. A name clashes if it is already in the report
// or was used earlier in the tree; taken also records names just assigned, so two copies of the
// same object get different new names.
void makeNamesUnique(TfrxComponent* tree, const TfrxComponent* anyObjectOfReport) {
    const TfrxComponent* root = rootOf(anyObjectOfReport);
    QSet<QString> taken;
    auto visit = [&](TfrxComponent* o) {
        // Objects that are not report objects keep their names and are not recorded.
        if (!isReportObject(o)) return true;
        const QString name = o->Name();
        if (taken.contains(name.toLower()) || (root && root->FindObject(name))) {
            const PaletteEntry* e = paletteEntry(o->RawElementName());
            o->SetName(uniqueName(root, e ? e->namePrefix : shortClassName(o->RawElementName()), taken));
        }
        taken.insert(o->Name().toLower());
        return true;
    };
    visit(tree);
    tree->ForEachDescendant(visit);
}

// The name is unique across the whole report, not just the container. Text objects get the font
// and ParentFont False so that font sticks, and memos get an empty text under the spelling other
// memos use. The remaining kinds get fixed starting attributes. Ownership passes to the container,
// and its returned pointer is handed back.
TfrxComponent* insertObject(TfrxComponent* container, const QByteArray& elementClass, const QRectF& rect,
                            const report::Font& font) {
    if (!container) return nullptr;
    const PaletteEntry* entry = paletteEntry(elementClass);
    const QString prefix = entry ? entry->namePrefix : shortClassName(elementClass);
    std::unique_ptr<TfrxComponent> obj = frxCreateObject(elementClass);
    obj->SetName(uniqueName(container, prefix));
    obj->SetLeft(tidy(rect.left()));
    obj->SetTop(tidy(rect.top()));
    obj->SetWidth(tidy(rect.width()));
    obj->SetHeight(tidy(rect.height()));
    const ObjectKind kind = entry && entry->dialogControl ? ObjectKind::DialogControl : ObjectKind::Other;
    if (elementClass == "TfrxMemoView" || elementClass == "TfrxSysMemoView" ||
        elementClass == "TfrxRichView") {
        font.writeTo(obj.get());
        obj->SetProp(report::attr::ParentFont.toString(), QStringLiteral("False"));
        if (elementClass != "TfrxRichView") obj->SetProp(memoAttributeForNewMemo(container), QString());
    } else if (elementClass == "TfrxLineView") {
        report::Frame::setSides(obj.get(), report::Frame::Top);
    } else if (elementClass == "TfrxShapeView") {
        obj->SetProp(report::attr::Shape.toString(), QStringLiteral("skRectangle"));
    } else if (elementClass == "TfrxBarCodeView") {
        obj->SetProp(report::attr::BarType.toString(), QStringLiteral("bcCode128"));
        obj->SetProp(report::attr::Rotation.toString(), QStringLiteral("0"));
        obj->SetProp(report::attr::Text.toString(), QStringLiteral("12345678"));
    } else if (elementClass == "TfrxCheckBoxView") {
        obj->SetProp(report::attr::CheckColor.toString(), QStringLiteral("0"));
        obj->SetProp(report::attr::Checked.toString(), QStringLiteral("True"));
        obj->SetProp(report::attr::CheckStyle.toString(), QStringLiteral("csCheck"));
    } else if (elementClass == "TfrxGradientView") {
        obj->SetProp(report::attr::BeginColor.toString(), QStringLiteral("16777215"));
        obj->SetProp(report::attr::EndColor.toString(), QStringLiteral("8421504"));
        obj->SetProp(report::attr::Style.toString(), QStringLiteral("gsHorizontal"));
    } else if (elementClass == "TfrxPictureView") {
        obj->SetProp(report::attr::Stretched.toString(), QStringLiteral("True"));
        obj->SetProp(report::attr::KeepAspectRatio.toString(), QStringLiteral("True"));
    }
    // Edit and memo controls start with their name as Text, list, combo and date edit controls get
    // neither, and every other dialog control shows its name as Caption.
    if (kind == ObjectKind::DialogControl) {
        const QString name = obj->Name();
        if (elementClass == "TfrxEditControl" || elementClass == "TfrxMemoControl")
            obj->SetProp(report::attr::Text.toString(), name);
        else if (elementClass != "TfrxListBoxControl" && elementClass != "TfrxComboBoxControl" &&
                 elementClass != "TfrxDateEditControl")
            obj->SetProp(report::attr::Caption.toString(), name);
    }
    return container->AddObject(std::move(obj));
}

// The height comes from the palette, or is 6 mm. The new band goes after the last band whose print
// rank is at most its own, so it follows any of the same rank. With no such band it goes at the
// first band's top, or 0 if that is lower down.
TfrxComponent* insertBand(TfrxComponent* page, const QByteArray& elementClass) {
    if (!page) return nullptr;
    const PaletteEntry* entry = paletteEntry(elementClass);
    const double height = entry ? entry->defaultSize.height() : mmToPx(6);
    const int rank = bandPrintRank(elementClass);
    const QList<TfrxComponent*> bands = bandsOf(page);
    double top = 0;
    int after = -1;
    for (int i = 0; i < bands.size(); ++i)
        if (bandPrintRank(bands[i]->RawElementName()) <= rank) after = i;
    if (after >= 0)
        top = bands[after]->Top() + bands[after]->Height() + kBandGap;
    else if (!bands.isEmpty())
        top = std::min(0.0, bands.first()->Top());
    // Make room: the bands from the insertion point move down together, keeping their spacing.
    if (after + 1 < bands.size()) {
        // The shift makes sure the next band starts one gap below the new one. E.g. top 100,
        // height 20, gap 5 mm (about 18.9 px) and next top 130 give a shift of about 8.9, applied
        // to every band from there down. With room to spare, nothing moves.
        const double shift = top + height + kBandGap - bands[after + 1]->Top();
        if (shift > 0)
            for (int i = after + 1; i < bands.size(); ++i)
                bands[i]->SetTop(tidy(bands[i]->Top() + shift));
    }
    // Bands span the page's printable width and start at its left edge.
    const double width = pageGeometry(page).printable.width();
    TfrxComponent* band = insertObject(page, elementClass, QRectF(0, top, width, height));
    return band;
}

bool setBox(TfrxComponent* o, const QRectF& r) {
    bool changed = false;
    // The comma operator lets each test both write the value and record the change.
    if (differs(o->Left(), r.left())) o->SetLeft(tidy(r.left())), changed = true;
    if (differs(o->Top(), r.top())) o->SetTop(tidy(r.top())), changed = true;
    if (differs(o->Width(), r.width())) o->SetWidth(tidy(r.width())), changed = true;
    if (differs(o->Height(), r.height())) o->SetHeight(tidy(r.height())), changed = true;
    return changed;
}

// No move happens for an object without a parent, a null target or the same parent. The position
// is in the new parent's coordinates and the size is kept.
bool reparent(TfrxComponent* object, TfrxComponent* newParent, const QPointF& pos) {
    TfrxComponent* old = object->Parent();
    if (!old || !newParent || old == newParent) return false;
    std::unique_ptr<TfrxComponent> owned = old->TakeObject(object);
    if (!owned) return false;
    TfrxComponent* o = newParent->AddObject(std::move(owned));
    setBox(o, QRectF(pos, QSizeF(o->Width(), o->Height())));
    return true;
}

// Selection order is kept and duplicates are dropped; each object's ancestors are looked up in the
// input list.
QList<TfrxComponent*> outermost(const QList<TfrxComponent*>& objects) {
    QList<TfrxComponent*> out;
    for (TfrxComponent* o : objects) {
        bool inside = false;
        for (const TfrxComponent* p = o->Parent(); p && !inside; p = p->Parent())
            inside = objects.contains(p);
        if (!inside && !out.contains(o)) out.append(o);
    }
    return out;
}

// Only outermost objects are taken, so a child is never touched after its parent has been
// destroyed. Objects without a parent are skipped.
bool remove(const QList<TfrxComponent*>& objects) {
    bool any = false;
    for (TfrxComponent* o : outermost(objects)) {
        if (TfrxComponent* p = o->Parent()) {
            p->TakeObject(o); // the returned owner destroys it here
            any = true;
        }
    }
    return any;
}

// The first object is the reference. Both rectangles are compared in page coordinates, but the
// difference is added to the object's own Left/Top, so objects in different bands line up. E.g.
// reference at page left 50 and object at page left 80 give dx -30 to its local left.
bool align(const QList<TfrxComponent*>& objects, Alignment how) {
    if (objects.size() < 2) return false;
    const QRectF ref = pageRect(objects.first());
    bool changed = false;
    for (int i = 1; i < objects.size(); ++i) {
        TfrxComponent* o = objects[i];
        const QRectF r = pageRect(o);
        double dx = 0, dy = 0;
        switch (how) {
        case Alignment::Lefts:
            dx = ref.left() - r.left();
            break;
        case Alignment::Rights:
            dx = ref.right() - r.right();
            break;
        case Alignment::Tops:
            dy = ref.top() - r.top();
            break;
        case Alignment::Bottoms:
            dy = ref.bottom() - r.bottom();
            break;
        case Alignment::HorizontalCentres:
            dx = ref.center().x() - r.center().x();
            break;
        case Alignment::VerticalCentres:
            dy = ref.center().y() - r.center().y();
            break;
        }
        changed |= setBox(o, QRectF(o->Left() + dx, o->Top() + dy, o->Width(), o->Height()));
    }
    return changed;
}

// Width keeps each object's own height, Height keeps its own width, and Both copies both from the
// first object.
bool matchSize(const QList<TfrxComponent*>& objects, SizeMatch how) {
    if (objects.size() < 2) return false;
    const TfrxComponent* ref = objects.first();
    bool changed = false;
    for (int i = 1; i < objects.size(); ++i) {
        TfrxComponent* o = objects[i];
        const double w = how == SizeMatch::Height ? o->Width() : ref->Width();
        const double h = how == SizeMatch::Width ? o->Height() : ref->Height();
        changed |= setBox(o, QRectF(o->Left(), o->Top(), w, h));
    }
    return changed;
}

// Each object becomes the last child of its parent, in selection order, so the last one selected
// ends up last of all.
bool bringToFront(const QList<TfrxComponent*>& objects) {
    bool changed = false;
    for (TfrxComponent* o : outermost(objects)) {
        TfrxComponent* p = o->Parent();
        const int i = p ? p->IndexOfObject(o) : -1;
        if (i >= 0 && i != p->ObjectCount() - 1) {
            p->MoveObject(i, p->ObjectCount() - 1);
            changed = true;
        }
    }
    return changed;
}

bool sendToBack(const QList<TfrxComponent*>& objects) {
    bool changed = false;
    QList<TfrxComponent*> list = outermost(objects);
    // The list is reversed because each object is put at index 0. With A, B, B goes to 0 and then
    // A, so the result starts A, B.
    std::reverse(list.begin(), list.end());
    for (TfrxComponent* o : list) {
        TfrxComponent* p = o->Parent();
        const int i = p ? p->IndexOfObject(o) : -1;
        if (i > 0) {
            p->MoveObject(i, 0);
            changed = true;
        }
    }
    return changed;
}

// Swaps by top order while keeping the gap between the two. E.g. upper top 0, height 40 and lower
// top 60, height 20 give a gap of 20: lower moves to 0 and upper to 0 + 20 + 20 = 40.
bool moveBand(TfrxComponent* band, bool up) {
    TfrxComponent* page = band ? band->Parent() : nullptr;
    if (!page) return false;
    const QList<TfrxComponent*> bands = bandsOf(page);
    const int i = static_cast<int>(bands.indexOf(band));
    const int j = up ? i - 1 : i + 1;
    if (i < 0 || j < 0 || j >= bands.size()) return false;
    TfrxComponent* upper = bands[std::min(i, j)];
    TfrxComponent* lower = bands[std::max(i, j)];
    const double gap = lower->Top() - (upper->Top() + upper->Height());
    const double top = upper->Top();
    lower->SetTop(tidy(top));
    upper->SetTop(tidy(top + lower->Height() + gap));
    // Keep the file order in step with the print order.
    const int ui = page->IndexOfObject(upper), li = page->IndexOfObject(lower);
    if (ui < li) page->MoveObject(li, ui);
    return true;
}

// E.g. Orders and Amount give [Orders."Amount"].
QString fieldReference(const QString& table, const QString& field) {
    return QStringLiteral("[%1.\"%2\"]").arg(table, field);
}

// Names are matched without regard to case. The report's own list is searched first, then the
// global lookup, and a data set found there is added to the report if missing.
void bindDataSet(TfrxComponent* object, const QString& userName) {
    if (userName.isEmpty()) {
        object->SetDataSet(nullptr);
        return;
    }
    if (TfrxReport* report = object->Report()) {
        for (const TfrxDataSetItem& item : report->DataSets()) {
            if (item.DataSet && sameText(item.DataSet->UserName(), userName)) {
                object->SetDataSet(item.DataSet);
                return;
            }
        }
    }
    if (TfrxDataSet* ds = frxFindDataSet(userName)) {
        object->SetDataSet(ds);
        if (TfrxReport* report = object->Report(); report && report->IndexOfDataSet(ds) < 0)
            report->AddDataSet(ds);
        return;
    }
    // No such data set in this run: keep the name, as a file read without it would.
    object->SetDataSet(nullptr);
    object->SetProp(report::attr::DataSetName.toString(), userName);
}

TfrxComponent* dropField(TfrxComponent* container, const QString& table, const QString& field,
                         const QPointF& pos, const report::Font& font) {
    if (!container) return nullptr;
    const QString text = fieldReference(table, field);
    // The memo starts at 25 x 5 mm only so that its font can be read; the box is reset below.
    TfrxComponent* memo =
        insertObject(container, "TfrxMemoView", QRectF(pos, QSizeF(mmToPx(25), mmToPx(5))), font);
    setMemoText(memo, text);
    const QFontMetricsF fm(fontOf(memo));
    // Padding is added around the measured text, e.g. an advance of 100.3 gives ceil(108.3) = 109
    // px. The height is never below 5 mm.
    const double width = std::ceil(fm.horizontalAdvance(text) + 2 * 2 + 4);
    const double height = std::max(mmToPx(5), std::ceil(fm.height() + 2 * 1));
    QPointF at = pos;
    if (kindOf(container) == ObjectKind::Band) {
        // Inside a band the memo is kept within the band's height and off its left edge; when the
        // band is shorter than the memo, it sits at y 0.
        at.setY(std::clamp(at.y(), 0.0, std::max(0.0, container->Height() - height)));
        at.setX(std::max(0.0, at.x()));
    }
    setBox(memo, QRectF(at, QSizeF(width, height)));
    // Only a data band that has no data set name yet takes the dropped table.
    if (kindOf(container) == ObjectKind::Band && isDataBandClass(container->RawElementName()) &&
        container->DataSetName().isEmpty())
        bindDataSet(container, table);
    return memo;
}

// A null page gives null, and nothing is bound.
TfrxComponent* dropTable(TfrxComponent* page, const QString& table) {
    TfrxComponent* band = insertBand(page, "TfrxMasterData");
    if (band) bindDataSet(band, table);
    return band;
}

QString memoText(const TfrxComponent* object) {
    // Memo views join their lines with LF; other objects give their display text.
    if (auto* m = dynamic_cast<const TfrxCustomMemoView*>(object)) return m->Memo().join(u'\n');
    return displayTextOf(object);
}

// CRLF is reduced to LF first, so an unchanged text returns false. A memo view stores lines, and
// an empty text gives no lines rather than one empty line. Other objects keep their text as one
// CRLF-joined value under the first existing spelling among Text, MemoText and Caption, or else
// under Text.
bool setMemoText(TfrxComponent* object, const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (memoText(object) == normal) return false;
    const QStringList lines = normal.split(u'\n');
    if (auto* m = dynamic_cast<TfrxCustomMemoView*>(object)) {
        m->SetMemo(normal.isEmpty() ? QStringList() : lines);
        return true;
    }
    for (auto n : {report::attr::Text, report::attr::MemoText, report::attr::Caption}) {
        if (const QString spelled = object->AttributeName(n); !spelled.isEmpty()) {
            object->SetProp(spelled, lines.join(QStringLiteral("\r\n")));
            return true;
        }
    }
    object->SetProp(report::attr::Text.toString(), lines.join(QStringLiteral("\r\n")));
    return true;
}

} // namespace canvas::edit
