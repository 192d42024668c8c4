// Feeds arbitrary bytes to the data configuration parser, as a report.data.json beside a
// template would: it must give a configuration or an error, and what it gives must write
// back to JSON and be read again without a crash.
#include "render/DataConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 65536) return 0;
    const QByteArray json(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QString error;
    const std::optional<render::DataConfig> config =
        render::DataConfig::fromJson(json, QStringLiteral("/nonexistent/report"), &error);
    if (!config) return 0;
    (void)render::DataConfig::fromJson(config->toJson(), QStringLiteral("/nonexistent/report"), &error);
    return 0;
}
