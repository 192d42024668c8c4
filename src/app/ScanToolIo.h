#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace app {

// orlinde-scan: runs the designer's whole load path on report files without a window and
// prints, for each, the tables and fields the registry then holds and the load's errors.
struct ScanToolIo {
    std::function<void(const QByteArray&)> out; // JSON lines
    std::function<void(const QByteArray&)> err; // messages for the user
    // Asks for the password of File (without echo); nothing when none can be given.
    std::function<std::optional<QString>(const QString& File)> askPassword;
};

} // namespace app
