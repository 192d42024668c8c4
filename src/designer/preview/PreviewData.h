#pragma once

#include "render/DataConfig.h"
#include "render/DataProvider.h"
#include "render/FormatSettings.h"
#include "render/TableSchema.h"

#include <QString>
#include <memory>
#include <optional>

// Where the preview's data comes from: the data configuration beside the report when there
// is one (the file orlinde-render reads too), else generated sample rows for every table of
// the designer's registry.
class PreviewData {
public:
    static constexpr int kSampleRows = 10;

    // Reads the configuration that belongs to ReportFile (none for an unsaved report). Its
    // databases ask prompts (may be null; must outlive the preview's renders).
    static PreviewData forReport(const QString& reportFile, QList<render::TableSchema> tables,
                                 render::DatabasePrompts* prompts);

    bool isSample() const { return !m_config.has_value(); }
    // How numbers and dates are written (the preview's locale).
    const render::FormatSettings& formatSettings() const { return m_format; }
    void setFormatSettings(const render::FormatSettings& format) { m_format = format; }
    // "Sample data: 10 rows per table", "Data: orders.data.json".
    QString description() const;
    // A configuration that could not be read: the preview then uses sample rows and says why.
    QString configError() const { return m_configError; }
    const std::optional<render::DataConfig>& config() const { return m_config; }
    QString configPath() const { return m_configPath; }

    // Makes the provider; may run on any thread (database connections belong to the thread
    // that makes them). Null with *error set when a connection fails.
    std::unique_ptr<render::DataProvider> createProvider(QString* error) const;

    // Connects to each database once on this (the user's) thread, so that a password the
    // client's own settings do not give is asked now and kept for the session.
    void askPasswords() const;

private:
    QList<render::TableSchema> m_tables;
    std::optional<render::DataConfig> m_config;
    QString m_configPath;
    QString m_configError;
    render::FormatSettings m_format;
};
