#pragma once

#include <QList>
#include <QString>

class QWidget;
class TfrxComponent;

// Loads an image file (PNG, JPEG, BMP) into picture objects, stored as templates store
// pictures, for the canvas's double-click and the inspector's Picture row.
class PictureLoader {
public:
    // Asks for a file and loads it into the objects; a file that cannot be loaded is
    // reported in a message box and changes nothing. True when an object changed.
    static bool chooseAndLoad(QWidget* parent, const QList<TfrxComponent*>& pictures);
    // Loads the file into the objects; false with *error set when it cannot be read, false
    // alone when every object held that picture already.
    static bool load(const QList<TfrxComponent*>& pictures, const QString& fileName, QString* error);

    // What a picture object holds, in words ("PNG image", "Bitmap"), or "(none)".
    static QString describe(const TfrxComponent* picture);
};
