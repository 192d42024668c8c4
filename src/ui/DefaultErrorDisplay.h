#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class QWidget;

// The application's default error display: what an escaped failure ends up in. A message
// box captioned with the application title, an error icon and an OK button.

// The text as the box shows it: a full stop is added when the last character's code is
// above that of the full stop, so "Name is wrong" gains one while "Bad name 'x'" (an
// apostrophe sorts before '.') and "Done." stay as they are.
QString DefaultErrorText(const QString& message);

// Shows the message (modal) through the error display of parent's window (ui::ErrorDisplay),
// or in the box when that window was given none.
void showDefaultError(QWidget* parent, const QString& message);

// Shows a caught failure: our exceptions by their message, an allocation failure as "Not
// enough memory", anything else by what(). A silent abort (EAbort) shows nothing.
void showDefaultError(QWidget* parent, const std::exception& error);

// What showDefaultError shows for a caught failure; nothing for a silent abort.
std::optional<QString> defaultErrorMessage(const std::exception& error);

// Runs an event handler's body and sends anything that escapes it to the default error
// display, as the event loop would. Returns false when it failed (silently or not).
bool RunGuarded(QWidget* parent, const std::function<void()>& body);

// The box itself (modal); what the desktop's error display shows.
void showDefaultErrorBox(QWidget* parent, const QString& message);
class QMessageBox;
QMessageBox* CreateDefaultErrorBox(QWidget* parent, const QString& message);
