/*
 * Reads and writes an object's highlights, which come in two stored forms: Highlight.* attributes
 * on the object itself, or Highlight items under a Highlights child element. readAll prefers the
 * child list. writeAll first compares with readAll and returns at once when nothing changed.
 * Otherwise it picks one form, removes the other form, and writes each highlight through writeOne,
 * which only touches values that differ.
 */
#include "Highlight.h"

#include "ReportComponent.h"

namespace report {

namespace {

const QString kPrefix = QStringLiteral("Highlight.");

TfrxComponent* itemListOf(const TfrxComponent* object) {
    for (int i = 0; i < object->ObjectCount(); ++i)
        if (object->Objects(i)->RawElementName() == "Highlights") return object->Objects(i);
    return nullptr;
}

// Matches both the capitalised and the lower-case prefix, whereas removeAttributeForm ignores case
// entirely.
bool hasAttributeForm(const TfrxComponent* object) {
    bool found = false;
    object->ForEachAttribute([&](const TfrxAttribute& a) {
        found = a.Name.startsWith("Highlight.") || a.Name.startsWith("highlight.");
        return !found;
    });
    return found;
}

// Climbs to the top component and reads its Version.
QString rootVersion(const TfrxComponent* object) {
    const TfrxComponent* o = object;
    while (o->Parent())
        o = o->Parent();
    return o->Prop(u"Version");
}

// Starts from defaults in which font and fill apply, frame does not, and the object stays visible.
// The look starts from defaultLook, so a highlight without Font.Color reads as red text.
Highlight readOne(const TfrxComponent* object, const QString& prefix) {
    Highlight h;
    h.condition = object->Prop(prefix + QStringLiteral("Condition"));
    h.applyFont = object->PropBool(prefix + QStringLiteral("ApplyFont"), true);
    h.applyFill = object->PropBool(prefix + QStringLiteral("ApplyFill"), true);
    h.applyFrame = object->PropBool(prefix + QStringLiteral("ApplyFrame"), false);
    h.visible = object->PropBool(prefix + QStringLiteral("Visible"), true);
    h.look = Look::read(object, prefix, Highlight::defaultLook());
    return h;
}

void writeOne(TfrxComponent* object, const QString& prefix, const Highlight& h) {
    h.look.write(object, prefix);
    // A flag equal to its default is removed. Otherwise it is set only when the stored value
    // differs.
    const auto flag = [&](const char* name, bool value, bool byDefault) {
        const QString n = prefix + QLatin1String(name);
        if (value == byDefault)
            object->RemoveProp(n);
        else if (object->PropBool(n, byDefault) != value)
            object->SetPropBool(n, value);
    };
    flag("ApplyFont", h.applyFont, true);
    flag("ApplyFill", h.applyFill, true);
    flag("ApplyFrame", h.applyFrame, false);
    flag("Visible", h.visible, true);
    // The condition is always present, even when empty. It is written when its text differs or
    // when the attribute is absent.
    if (object->Prop(prefix + QStringLiteral("Condition")) != h.condition ||
        !object->HasProp(prefix + QStringLiteral("Condition")))
        object->SetProp(prefix + QStringLiteral("Condition"), h.condition);
}

void removeAttributeForm(TfrxComponent* object) {
    QList<QByteArray> names;
    object->ForEachAttribute([&](const TfrxAttribute& a) {
        // Names are collected first and removed after the walk, so the attribute list is not
        // changed while it is being visited.
        if (a.Name.toLower().startsWith("highlight.")) names.append(a.Name);
        return true;
    });
    for (const QByteArray& n : names)
        object->RemoveProp(QString::fromLatin1(n));
}

} // namespace

Look Highlight::defaultLook() {
    Look look;
    look.fontColor = 255; // red
    return look;
}

std::vector<Highlight> Highlight::readAll(const TfrxComponent* object) {
    std::vector<Highlight> out;
    // Items are read with an empty prefix, since each item holds its attributes unprefixed.
    if (const TfrxComponent* list = itemListOf(object)) {
        for (int i = 0; i < list->ObjectCount(); ++i)
            out.push_back(readOne(list->Objects(i), QString()));
        return out;
    }
    // The attribute form counts only when Highlight.Condition exists.
    if (object->HasProp(kPrefix + QStringLiteral("Condition"))) out.push_back(readOne(object, kPrefix));
    return out;
}

void Highlight::writeAll(TfrxComponent* object, const std::vector<Highlight>& highlights) {
    if (readAll(object) == highlights) return;
    // Version "4.15" yields section "4", which is below 5, so the attribute form is used. A
    // missing Version gives toInt 0 and also chooses attributes.
    const bool attributes = highlights.size() == 1 &&
                            (hasAttributeForm(object) || rootVersion(object).section(u'.', 0, 0).toInt() < 5);
    if (attributes) {
        // Drops any item list, so the two forms never coexist.
        if (TfrxComponent* items = itemListOf(object)) object->TakeObject(items);
        writeOne(object, kPrefix, highlights.front());
        return;
    }
    removeAttributeForm(object);
    TfrxComponent* list = itemListOf(object);
    if (highlights.empty()) {
        if (list) object->TakeObject(list);
        return;
    }
    if (!list) list = object->AddObject(frxCreateObject("Highlights"));
    // Existing items are discarded and rebuilt in the given order.
    while (list->ObjectCount() > 0)
        list->TakeObject(0);
    for (const Highlight& h : highlights)
        writeOne(list->AddObject(frxCreateObject("item")), QString(), h);
}

} // namespace report
