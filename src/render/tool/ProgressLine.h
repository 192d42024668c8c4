#pragma once

#include <QElapsedTimer>
#include <QString>

namespace rendertool {

// The status line of a long render on a terminal: how much is done, the rate, and the time
// left when the total is known ("Rendered 120 of 2000 reports, 45.1/s, 0:41 left").
class ProgressLine {
public:
    explicit ProgressLine(QString unit); // plural: "reports", "pages"

    // The line for done of total (total <= 0: unknown); empty while it should not change yet
    // (at most a few lines a second), unless force.
    QString update(qint64 done, qint64 total, bool force = false);
    // The line for done of total after seconds, without a clock.
    static QString format(const QString& unit, qint64 done, qint64 total, double seconds);

private:
    QString m_unit;
    QElapsedTimer m_clock;
    qint64 m_shownAt = -1;
};

} // namespace rendertool
