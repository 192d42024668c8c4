#pragma once

#include "PreparedPage.h"

#include <memory>

class TfrxComponent;

namespace render {

// How an object's text is set, for the printed page and the designer's canvas alike.
std::shared_ptr<TextStyle> textStyleOf(const ObjectStyle& style);
// Whether the object's text holds HTML tags (rich text always does, once read into them).
bool holdsHtml(const TfrxComponent* object);
// A text object's: its look and whether its text holds HTML tags.
std::shared_ptr<TextStyle> textStyleOf(const TfrxComponent* object);

} // namespace render
