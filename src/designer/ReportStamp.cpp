#include "designer/ReportStamp.h"

#include "report/Report.h"

namespace ReportStamp {

QString dateTimeValue(const QDateTime& when) {
    // Wall-clock time: the day count plus the time of day, whatever daylight saving did.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(when.date())) +
                        when.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'f', 10);
}

namespace {

// Written with the decimal separator the file already uses there.
void stamp(TfrxReport* report, const QString& attribute, const QDateTime& when) {
    QString value = dateTimeValue(when);
    if (report->Root()->Prop(attribute).contains(u',')) value.replace(u'.', u',');
    report->Root()->SetProp(attribute, value);
}

} // namespace

void markCreated(TfrxReport* report, const QDateTime& when) {
    stamp(report, QStringLiteral("ReportOptions.CreateDate"), when);
    markChanged(report, when);
}

void markChanged(TfrxReport* report, const QDateTime& when) {
    stamp(report, QStringLiteral("ReportOptions.LastChange"), when);
}

} // namespace ReportStamp
