#pragma once

#include <QIcon>
#include <QString>

// Drawn icons for the formatting and alignment toolbars and the object tree, the same with
// or without an icon theme. Unknown kinds give an empty icon.
namespace tools {

QIcon toolIcon(const QString& kind);

} // namespace tools
