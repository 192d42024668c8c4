/*
 * Reads an object's background from the brush attribute Fill.BackColor, falling back to the older
 * Color attribute; with neither, backColor stays empty.
 */
#include "Fill.h"

#include "ReportComponent.h"

namespace report {

Fill Fill::of(const TfrxComponent* object) {
    Fill f;
    if (object->HasProp(u"Fill.BackColor"))
        f.backColor = Color::fromText(object->Prop(u"Fill.BackColor"));
    else if (object->HasProp(u"Color"))
        f.backColor = Color::fromText(object->Prop(u"Color"));
    return f;
}

} // namespace report
