#pragma once

#include <QElapsedTimer>
#include <QString>
#include <atomic>

namespace render {

// What one render may spend: a cancel flag another thread sets, a time limit and a limit on
// the memory the process gains while it runs. check() is cheap enough for every band and
// record; it looks at the clock and the memory only now and then.
class RenderBudget {
public:
    // timeLimitMs, memoryLimitBytes: 0 for none.
    RenderBudget(const std::atomic<bool>* cancel, qint64 timeLimitMs, qint64 memoryLimitBytes);

    // Empty while the render may go on; else why it must stop.
    QString check();

    // Half the machine's memory: a report that needs more is broken or hostile.
    static qint64 defaultMemoryLimit();
    // The process's resident memory, 0 when it cannot be read.
    static qint64 residentBytes();

private:
    const std::atomic<bool>* m_cancel;
    qint64 m_timeLimitMs;
    qint64 m_memoryLimitBytes;
    qint64 m_baseResident = 0;
    quint64 m_calls = 0;
    QElapsedTimer m_clock;
};

} // namespace render
