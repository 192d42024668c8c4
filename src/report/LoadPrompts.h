#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TfrxReport;

namespace report {

// What a load asks of the person who opened the report. Whoever opens a report hands it one
// (the designer its dialogs, the command-line tools their password file and terminal); a
// report without one opens no protected report and keeps its errors in Errors() only.
class LoadPrompts {
public:
    virtual ~LoadPrompts() = default;

    // The password of an encrypted or protected report; nothing when the user cancels.
    virtual std::optional<QString> reportPassword(TfrxReport& report) = 0;
    // Told after a load that ended with errors.
    virtual void showLoadErrors(TfrxReport& report, const QStringList& errors) = 0;
};

} // namespace report
