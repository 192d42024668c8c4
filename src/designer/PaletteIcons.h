#pragma once

#include <QIcon>
#include <QString>

// Small drawn icons for the object palette and the designer's commands, so that the window
// looks the same with or without an icon theme.
QIcon PaletteIcon(const QString& Kind);
