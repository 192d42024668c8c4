#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace rendertool {

// orlinde-render: runs a report template over data and writes the finished report as PDF or
// PNG, without a window.
struct RenderToolIo {
    std::function<void(const QByteArray&)> out; // JSON Lines: warnings, a batch's results
    std::function<void(const QByteArray&)> err; // messages for the user
    // Asks for the password of a protected report (without echo); nothing when none can be given.
    std::function<std::optional<QString>(const QString& File)> askPassword;
    // Shows "page N of M" while rendering (a terminal's status line); unset: nothing shown.
    std::function<void(int Page, int TotalPages)> progress;
    // Shows a line of status (a batch's progress) in place of the last; empty clears it. Unset
    // where nobody watches (stderr is no terminal).
    std::function<void(const QString& Line)> status;
};

} // namespace rendertool
