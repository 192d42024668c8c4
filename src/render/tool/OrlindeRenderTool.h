#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// orlinde-render: runs a report template over data and writes the finished report as PDF or
// PNG, without a window.
struct TOrlindeRenderIo {
    std::function<void(const QByteArray&)> Out; // warnings as JSON Lines (--warnings-json)
    std::function<void(const QByteArray&)> Err; // messages for the user
    // Asks for the password of a protected report (without echo); nothing when none can be given.
    std::function<std::optional<QString>(const QString& File)> AskPassword;
    // Shows "page N of M" while rendering (a terminal's status line); unset: nothing shown.
    std::function<void(int Page, int TotalPages)> Progress;
};

inline constexpr int kRenderExitClean = 0;
inline constexpr int kRenderExitWarnings = 1; // also: could not be rendered
inline constexpr int kRenderExitUsage = 2;

// Arguments without the program name. Returns the exit status.
int RunOrlindeRender(const QStringList& Arguments, const TOrlindeRenderIo& Io);

QString OrlindeRenderHelp();
