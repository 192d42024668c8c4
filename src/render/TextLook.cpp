/*
 * Builds the look of an object's text: the general object style's font, colour, alignment,
 * wrapping, gaps and rotation go into a new TextStyle, and for a component the HTML and
 * right-to-left flags are added on top.
 */
#include "TextLook.h"

#include "report/AttributeNames.h"
#include "report/ObjectKind.h"
#include "report/ReportComponent.h"

namespace render {

std::shared_ptr<TextStyle> textStyleOf(const ObjectStyle& s) {
    auto t = std::make_shared<TextStyle>();
    t->font = s.font;
    // Without hinting, glyph outlines are not snapped to the device pixel grid.
    t->font.setHintingPreference(QFont::PreferNoHinting);
    t->color = s.fontColor;
    t->alignment = s.alignment;
    t->justify = s.justify;
    t->wordWrap = s.wordWrap;
    t->gapX = s.gapX;
    t->gapY = s.gapY;
    t->rotation = s.rotation;
    return t;
}

bool holdsHtml(const TfrxComponent* object) {
    return object->PropBool(report::attr::AllowHTMLTags) ||
           report::objectKindOf(object) == report::ObjectKind::RichText;
}

std::shared_ptr<TextStyle> textStyleOf(const TfrxComponent* object) {
    auto t = textStyleOf(styleOf(object));
    t->html = holdsHtml(object);
    t->rightToLeft = object->PropBool(report::attr::RTLReading);
    return t;
}

} // namespace render
