/*
 * Chooses where the preview's data comes from. forReport looks for the data configuration file
 * beside the report and reads it. createProvider builds a provider from that configuration, or
 * sample rows when there is none. askPasswords opens each PostgreSQL connection on the calling
 * thread so any prompts appear there, before providers are made elsewhere.
 */
#include "PreviewData.h"

#include "render/PostgresDataProvider.h"
#include "render/SampleDataProvider.h"

#include <QCoreApplication>
#include <QFileInfo>

PreviewData PreviewData::forReport(const QString& reportFile, QList<render::TableSchema> tables,
                                   render::DatabasePrompts* prompts) {
    PreviewData d;
    d.m_tables = std::move(tables);
    // No report file, or no configuration file, leaves the sample source with no error; only a
    // file that exists but cannot be read records an error.
    if (reportFile.isEmpty()) return d;
    d.m_configPath = render::DataConfig::pathForReport(reportFile);
    if (!QFileInfo::exists(d.m_configPath)) return d;
    QString error;
    d.m_config = render::DataConfig::readFile(d.m_configPath, &error);
    if (!d.m_config)
        d.m_configError = error;
    else {
        d.m_config->trust = render::DataTrust::fromUserSettings(reportFile);
        d.m_config->prompts = prompts;
    }
    return d;
}

QString PreviewData::description() const {
    if (m_config)
        return QCoreApplication::translate("PreviewData", "Data: %1").arg(QFileInfo(m_configPath).fileName());
    return QCoreApplication::translate("PreviewData", "Sample data: %n rows per table", nullptr, kSampleRows);
}

std::unique_ptr<render::DataProvider> PreviewData::createProvider(QString* error) const {
    if (m_config) {
        // A copy, so the approved hosts can be refreshed while the stored configuration stays
        // unchanged and the method stays const.
        render::DataConfig config = *m_config;
        // A server approved while the passwords were asked counts at once.
        config.trust.allowedHosts = render::DataTrust::approvedHosts();
        return render::createDataProvider(config, m_tables, error);
    }
    return std::make_unique<render::SampleDataProvider>(m_tables, kSampleRows, 1);
}

void PreviewData::askPasswords() const {
    if (!m_config) return;
    for (const render::DataConnectionConfig& c : m_config->connections) {
        // Only PostgreSQL connections are opened; others are skipped.
        if (c.driver.compare(u"postgresql", Qt::CaseInsensitive) != 0) continue;
        QString ignored; // a failure shows when the report is rendered
        render::openPostgresConnection(c, {}, m_config->trust, m_config->prompts, &ignored);
    }
}
