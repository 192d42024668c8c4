#pragma once

#include "LoadPrompts.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace report {

// What the command-line tools' loads ask: the password from the password file when one was
// given, else the one Ask gets (from the terminal), asked once per report; the errors are
// collected for the tool's own output.
class ToolLoadPrompts : public LoadPrompts {
public:
    using Ask = std::function<std::optional<QString>(const QString& reportPath)>;

    ToolLoadPrompts(std::optional<QString> filePassword, Ask ask);

    // The next loads are of this report: its password is asked anew and its errors start empty.
    void startReport(const QString& path);
    QStringList& errors() { return m_errors; }

    std::optional<QString> reportPassword(TfrxReport& report) override;
    void showLoadErrors(TfrxReport& report, const QStringList& errors) override;

private:
    std::optional<QString> m_filePassword;
    Ask m_ask;
    QString m_path;
    std::optional<std::optional<QString>> m_asked;
    QStringList m_errors;
};

} // namespace report
