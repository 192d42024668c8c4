/*
 * Reads and writes a font, fill and frame stored as attributes under a name prefix. read overlays
 * whatever attributes are present onto a starting Look. write touches only attributes whose text
 * would change, and removes defaults and absent optionals. applyTo writes with no prefix onto a
 * text object and takes the object off its parent's font.
 */
#include "Look.h"

#include "ReportComponent.h"

namespace report {

namespace {

// An absent attribute, or one that is not a plain signed integer, gives nothing, so the caller
// keeps its current value.
std::optional<qint64> colorProp(const TfrxComponent* object, const QString& name) {
    if (!object->HasProp(name)) return std::nullopt;
    bool ok = false;
    const qint64 v = object->Prop(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Writes only what differs, so that an unchanged look leaves the file's bytes alone.
void setProp(TfrxComponent* object, const QString& name, const QString& value) {
    if (!object->HasProp(name) || object->Prop(name) != value) object->SetProp(name, value);
}

} // namespace

// Each attribute present overrides the corresponding field of look. Missing or unparsable colours
// keep what look already had.
Look Look::read(const TfrxComponent* object, const QString& prefix, Look look) {
    const auto p = [&](const char* name) { return prefix + QLatin1String(name); };
    look.fontName = object->Prop(p("Font.Name"), look.fontName);
    look.fontHeight = object->PropInt(p("Font.Height"), look.fontHeight);
    look.fontStyle = object->PropInt(p("Font.Style"), look.fontStyle);
    look.fontCharset = object->PropInt(p("Font.Charset"), look.fontCharset);
    if (const auto c = colorProp(object, p("Font.Color"))) look.fontColor = *c;
    // Older files give the fill as a plain Color.
    if (const auto c = colorProp(object, p("Fill.BackColor")))
        look.fill = c;
    else if (const auto old = colorProp(object, p("Color")))
        look.fill = old;
    look.frameTyp = object->PropInt(p("Frame.Typ"), look.frameTyp);
    look.frameWidth = object->PropDouble(p("Frame.Width"), look.frameWidth);
    // An absent Frame.Color keeps the given frameColor rather than clearing it.
    if (const auto c = colorProp(object, p("Frame.Color"))) look.frameColor = c;
    return look;
}

Look Look::read(const TfrxComponent* object, const QString& prefix) {
    return read(object, prefix, Look());
}

// The font and Frame.Typ attributes are always ensured present, but rewritten only when their text
// differs.
void Look::write(TfrxComponent* object, const QString& prefix) const {
    const auto p = [&](const char* name) { return prefix + QLatin1String(name); };
    setProp(object, p("Font.Charset"), QString::number(fontCharset));
    setProp(object, p("Font.Color"), QString::number(fontColor));
    setProp(object, p("Font.Height"), QString::number(fontHeight));
    setProp(object, p("Font.Name"), fontName);
    setProp(object, p("Font.Style"), QString::number(fontStyle));
    setProp(object, p("Frame.Typ"), QString::number(frameTyp));
    // Width 1 is the default and is stored as no attribute. Any other width is set only when the
    // stored number differs.
    if (frameWidth == 1)
        object->RemoveProp(p("Frame.Width"));
    else if (object->PropDouble(p("Frame.Width"), 1) != frameWidth)
        object->SetPropDouble(p("Frame.Width"), frameWidth);
    if (frameColor)
        setProp(object, p("Frame.Color"), QString::number(*frameColor));
    else
        object->RemoveProp(p("Frame.Color"));
    // The fill goes where the object keeps it: older files have a plain Color.
    const QString fillName = object->HasProp(p("Color")) && !object->HasProp(p("Fill.BackColor"))
                                 ? p("Color")
                                 : p("Fill.BackColor");
    // Without a fill, the attribute in the chosen place is removed.
    if (fill)
        setProp(object, fillName, QString::number(*fill));
    else
        object->RemoveProp(fillName);
}

void Look::applyTo(TfrxComponent* object) const {
    write(object, QString());
    // The object's own font now, not its band's.
    if (object->PropBool(u"ParentFont", true)) object->SetPropBool(QStringLiteral("ParentFont"), false);
}

} // namespace report
