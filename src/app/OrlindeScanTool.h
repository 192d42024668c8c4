#pragma once

#include "ScanToolIo.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr int kScanExitClean = 0;
inline constexpr int kScanExitErrors = 1;
inline constexpr int kScanExitUsage = 2;

// Arguments without the program name. Returns the exit status.
int runOrlindeScan(const QStringList& Arguments, const app::ScanToolIo& Io);

QString OrlindeScanHelp();
