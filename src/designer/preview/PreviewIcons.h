#pragma once

#include <QIcon>

// The preview's toolbar icons, drawn here so that they look the same on every desktop.
namespace PreviewIcons {
QIcon print();
// A sheet with an arrow leaving it.
QIcon exportDocument();
QIcon firstPage();
QIcon previousPage();
QIcon nextPage();
QIcon lastPage();
QIcon findPrevious();
QIcon findNext();
} // namespace PreviewIcons
