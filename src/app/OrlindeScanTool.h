#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// orlinde-scan: runs the designer's whole load path on report files without a window and
// prints, for each, the tables and fields the registry then holds and the load's errors.
struct TOrlindeScanIo {
    std::function<void(const QByteArray&)> Out; // JSON lines
    std::function<void(const QByteArray&)> Err; // messages for the user
    // Asks for the password of File (without echo); nothing when none can be given.
    std::function<std::optional<QString>(const QString& File)> AskPassword;
};

inline constexpr int kScanExitClean = 0;
inline constexpr int kScanExitErrors = 1;
inline constexpr int kScanExitUsage = 2;

// Arguments without the program name. Returns the exit status.
int RunOrlindeScan(const QStringList& Arguments, const TOrlindeScanIo& Io);

QString OrlindeScanHelp();
