#pragma once

#include <QFile>
#include <QString>

namespace render {

// Opens a data file for reading only when it is a regular file: a FIFO, device or socket
// named as data would block the render or never end. The check is made on the opened file,
// and opening does not wait for a FIFO's writer.
class RegularFile {
public:
    // False with the reason in error ("cannot read X: it is a FIFO").
    static bool open(QFile& file, const QString& path, QString* error);
};

} // namespace render
