#pragma once

#include "render/DataConfig.h"

#include <optional>

namespace rendertool {

// The kind of thing --data names: a configuration, a folder of CSV files or an SQLite file.
// *direct tells whether it named a database file or CSV folder itself.
std::optional<render::DataConfig> configFor(const QString& data, QString* error, bool* direct = nullptr);

} // namespace rendertool
