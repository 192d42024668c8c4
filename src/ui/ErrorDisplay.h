#pragma once

#include <QString>

class QWidget;

namespace ui {

// Where a window's failures are shown. A window is given one when it is made; the widgets
// and dialogs inside it find it through their parents, so that a toolbar or a panel shows
// its failures the way its window does.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    // Shows the message (modal) over parent; the message is as the failure gave it, before
    // the full-stop rule of the box.
    virtual void showError(QWidget* parent, const QString& message) = 0;

    // Gives window this display; it must outlive the window.
    static void attach(QWidget* window, ErrorDisplay& display);
    // The display of the nearest widget from widget up through its parents that was given
    // one; null when none was.
    static ErrorDisplay* of(const QWidget* widget);
};

} // namespace ui
