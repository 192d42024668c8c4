#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// The application's default error display: what an escaped failure ends up in. A message
// box captioned with the application title, an error icon and an OK button.

// The text as the box shows it: a full stop is added when the last character's code is
// above that of the full stop, so "Name is wrong" gains one while "Bad name 'x'" (an
// apostrophe sorts before '.') and "Done." stay as they are.
QString DefaultErrorText(const QString& message);

// Shows the message (modal) through the current handler.
void showDefaultError(QWidget* parent, const QString& message);

// Shows a caught failure: our exceptions by their message, an allocation failure as "Not
// enough memory", anything else by what(). A silent abort (EAbort) shows nothing.
void showDefaultError(QWidget* parent, const std::exception& error);

// Runs an event handler's body and sends anything that escapes it to the default error
// display, as the event loop would. Returns false when it failed (silently or not).
bool RunGuarded(QWidget* parent, const std::function<void()>& body);

// Tests replace the display to capture what would be shown, without a modal box. The
// handler gets the message before the full-stop rule; returns the previous handler.
using DefaultErrorHandler = std::function<void(QWidget* parent, const QString& message)>;
DefaultErrorHandler setDefaultErrorHandler(DefaultErrorHandler handler);

// The box itself, as the default handler shows it; exposed so that its look can be checked.
class QMessageBox;
QMessageBox* CreateDefaultErrorBox(QWidget* parent, const QString& message);
