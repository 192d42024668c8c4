#pragma once

#include <QDateTime>
#include <QString>

class TfrxReport;

// The creation and change dates a report file carries (ReportOptions.CreateDate and
// ReportOptions.LastChange), as days since 30 December 1899, local time.
namespace ReportStamp {

QString dateTimeValue(const QDateTime& when);
// Both dates for a report that never had a file.
void markCreated(TfrxReport* report, const QDateTime& when = QDateTime::currentDateTime());
void markChanged(TfrxReport* report, const QDateTime& when = QDateTime::currentDateTime());

} // namespace ReportStamp
