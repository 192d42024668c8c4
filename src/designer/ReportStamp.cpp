#include "designer/ReportStamp.h"

#include "report/Report.h"

namespace ReportStamp {

QString dateTimeValue(const QDateTime& when) {
    // Wall-clock time: the day count plus the time of day, whatever daylight saving did.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(when.date())) +
                        when.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'f', 10);
}

void markCreated(TfrxReport* report, const QDateTime& when) {
    report->Root()->SetProp(QStringLiteral("ReportOptions.CreateDate"), dateTimeValue(when));
    markChanged(report, when);
}

void markChanged(TfrxReport* report, const QDateTime& when) {
    report->Root()->SetProp(QStringLiteral("ReportOptions.LastChange"), dateTimeValue(when));
}

} // namespace ReportStamp
