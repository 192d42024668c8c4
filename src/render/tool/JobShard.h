#pragma once

#include <QString>
#include <optional>

namespace rendertool {

// Part I of N of a job file (--shard I/N, I from 0 as a Kubernetes Indexed Job counts): the
// jobs whose line number L has (L - 1) mod N = I. Decided by the line alone, so that N
// machines given the same file take disjoint parts that together are the whole.
struct JobShard {
    int index = 0;
    int count = 1;

    // "I/N" with 0 <= I < N; null with *error otherwise.
    static std::optional<JobShard> parse(const QString& text, QString* error);
    bool holds(int line) const { return (line - 1) % count == index; }
};

} // namespace rendertool
