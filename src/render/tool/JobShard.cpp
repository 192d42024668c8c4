/*
 * Parses the --shard argument "I/N" into a JobShard, refusing anything but two integers with 0 <=
 * I < N.
 */
#include "JobShard.h"

namespace rendertool {

std::optional<JobShard> JobShard::parse(const QString& text, QString* error) {
    const qsizetype slash = text.indexOf(u'/');
    bool okIndex = false, okCount = false;
    JobShard s;
    // slash > 0 needs an index before the slash; with no slash, or a leading one as in "/3", both
    // ok flags stay false and the check below fails.
    if (slash > 0) {
        s.index = text.left(slash).toInt(&okIndex);
        s.count = text.mid(slash + 1).toInt(&okCount);
    }
    if (!okIndex || !okCount || s.count < 1 || s.index < 0 || s.index >= s.count) {
        *error = QStringLiteral("--shard takes I/N with 0 <= I < N (part I of N), not '%1'").arg(text);
        return std::nullopt;
    }
    return s;
}

} // namespace rendertool
