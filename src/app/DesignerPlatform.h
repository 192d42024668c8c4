#pragma once

#include <QString>

class TfrxReport;
class TDesignerTables;
class TComponent;
class Exception;
namespace report {
class LoadPrompts;
} // namespace report

namespace app {

// What the data module needs from the desktop, kept behind an interface so that the
// data module's logic runs and is tested without a window.
class DesignerPlatform {
public:
    virtual ~DesignerPlatform() = default;

    // Runs the designer on the report, modally; returns when the user has closed it.
    virtual void designReport(TfrxReport* Report) = 0;
    // Asks the application to end once control returns to its loop.
    virtual void terminate() = 0;

    // The screen cursor: remembered, set to the hourglass, restored.
    virtual int screenCursor() const = 0;
    virtual void setScreenCursor(int Cursor) = 0;

    // The application's default error display.
    virtual void showException(const QString& Message) = 0;
    // The platform's simple message box: no icon, an OK button, the application title.
    virtual void showMessage(const QString& Text) = 0;
    // A passing note in the designer window's status bar; nothing where there is none.
    virtual void showStatus(const QString& Text) { static_cast<void>(Text); }
    // Shows the table editor modally on the registry; the editor is owned by Owner.
    virtual void showTablesEditor(TDesignerTables* Tables, TComponent* Owner) = 0;
    // What the data module's report asks when it loads (its password, its errors); null: nothing.
    virtual report::LoadPrompts* reportPrompts() const = 0;
};

} // namespace app

inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;
