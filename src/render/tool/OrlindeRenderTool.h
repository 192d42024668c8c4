#pragma once

#include "RenderToolIo.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr int kRenderExitClean = 0;
inline constexpr int kRenderExitWarnings = 1;
inline constexpr int kRenderExitUsage = 2;
inline constexpr int kRenderExitNothing = 3; // a report or data that cannot be read: nothing rendered

// Arguments without the program name. Returns the exit status.
int runOrlindeRender(const QStringList& Arguments, const rendertool::RenderToolIo& Io);

QString orlindeRenderHelp();
