/*
 * Tracks one render's cancel flag, elapsed time and growth of resident memory since construction.
 * check() reads the flag on every call, but the clock only on every 64th call and /proc/self/statm
 * only on every 1024th, so a limit can be passed by that many calls' work before it is noticed.
 */
#include "RenderBudget.h"

#include <QFile>
#include <unistd.h>

namespace render {

RenderBudget::RenderBudget(const std::atomic<bool>* cancel, qint64 timeLimitMs, qint64 memoryLimitBytes)
    : m_cancel(cancel), m_timeLimitMs(timeLimitMs), m_memoryLimitBytes(memoryLimitBytes) {
    // The baseline is read only when a memory limit is set, so memory held before the render does
    // not count against it.
    if (m_memoryLimitBytes > 0) m_baseResident = residentBytes();
    m_clock.start();
}

QString RenderBudget::check() {
    // Cancelling is checked before the call count, on every call.
    if (m_cancel && m_cancel->load(std::memory_order_relaxed)) return QStringLiteral("cancelled");
    ++m_calls;
    if (m_timeLimitMs > 0 && m_calls % 64 == 0 && m_clock.elapsed() > m_timeLimitMs)
        return QStringLiteral("the report took longer than the time limit of %1 s; stopped")
            .arg(static_cast<double>(m_timeLimitMs) / 1000.0);
    if (m_memoryLimitBytes > 0 && m_calls % 1024 == 0) {
        const qint64 grown = residentBytes() - m_baseResident;
        if (grown > m_memoryLimitBytes)
            return QStringLiteral("the report needed more than the memory limit of %1 MiB; stopped")
                .arg(m_memoryLimitBytes >> 20);
    }
    return {};
}

qint64 RenderBudget::defaultMemoryLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    // When sysconf cannot tell, the limit is 4 GiB.
    if (pages <= 0 || size <= 0) return qint64(4) << 30;
    return static_cast<qint64>(pages) * size / 2;
}

qint64 RenderBudget::residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    // The second statm field is resident pages: 2500 pages of 4096 bytes give 10240000. When
    // reading fails this is 0, so growth goes negative and never passes the limit.
    return fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace render
