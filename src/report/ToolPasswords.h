#pragma once

#include <QString>
#include <optional>

// What the command-line tools share for protected reports: passwords from a file or the
// terminal (never from the command line).

// The first line of the file, without its line end; nothing with *Error set when unreadable.
std::optional<QString> readPasswordFile(const QString& Path, QString* Error);

// Reads a password from the controlling terminal without echo, after showing Prompt;
// nothing without a terminal.
std::optional<QString> askPasswordOnTerminal(const QString& Prompt);
