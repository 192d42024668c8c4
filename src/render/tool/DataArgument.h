#pragma once

#include "render/DataConfig.h"

#include <optional>

namespace rendertool {

// The kind of thing --data names: a configuration, a folder of CSV files or an SQLite file.
std::optional<render::DataConfig> configFor(const QString& data, QString* error);

} // namespace rendertool
