/*
 * Builds the text of a batch's status line: update limits output to one line per 250 ms by the
 * clock started at construction, and format puts the count, the rate and the time left together.
 */
#include "ProgressLine.h"

#include <cmath>

namespace rendertool {

namespace {

QString duration(double seconds) {
    const qint64 s = std::llround(seconds);
    // Hours appear only from one hour up: 3725 s gives "1:02:05", and 65 s gives "1:05".
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QChar(u'0'))
            .arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
}

} // namespace

ProgressLine::ProgressLine(QString unit) : m_unit(std::move(unit)) {
    m_clock.start();
}

QString ProgressLine::update(qint64 done, qint64 total, bool force) {
    const qint64 now = m_clock.elapsed();
    // The first call, with m_shownAt still -1, always returns a line, and a forced line also
    // restarts the 250 ms wait.
    if (!force && m_shownAt >= 0 && now - m_shownAt < 250) return {};
    m_shownAt = now;
    return format(m_unit, done, total, static_cast<double>(now) / 1000.0);
}

QString ProgressLine::format(const QString& unit, qint64 done, qint64 total, double seconds) {
    QString line = total > 0 ? QStringLiteral("Rendered %1 of %2 %3").arg(done).arg(total).arg(unit)
                             : QStringLiteral("Rendered %1 %2").arg(done).arg(unit);
    // No rate is shown before half a second has passed. For example, 120 done after 2.66 s gives
    // 45.1/s, and with a total of 2000 the remaining 1880 take 41.7 s, shown as "0:42".
    if (done > 0 && seconds >= 0.5) {
        const double rate = static_cast<double>(done) / seconds;
        // One decimal is shown below 10 per second and none from there up.
        line += QStringLiteral(", %1/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0);
        if (total > done)
            line += QStringLiteral(", %1 left").arg(duration(static_cast<double>(total - done) / rate));
    }
    return line;
}

} // namespace rendertool
