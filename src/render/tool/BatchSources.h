#pragma once

#include "render/DataConfig.h"
#include "render/TableSchema.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TfrxReport;

namespace rendertool {

// A template read once for every job that names it.
struct LoadedReport {
    QString path;
    std::unique_ptr<TfrxReport> report;
    QList<render::TableSchema> tables; // what sample rows are made for
    QString error;                     // it could not be read
    ~LoadedReport();
};

// A data configuration read once.
struct LoadedData {
    QString path; // empty: sample rows only
    render::DataConfig config;
    QString error;
};

// Templates and data configurations of a batch, each read once and then shared by the
// workers, which only read them. Loading runs on the calling thread: the report hooks it
// sets are process-wide.
class BatchSources {
public:
    using AskPassword = std::function<std::optional<QString>(const QString& file)>;
    struct Trust {
        QStringList allowPaths, allowHosts;
        int statementTimeout = -1;
    };
    BatchSources(std::optional<QString> password, AskPassword ask, int sampleRows, qint64 seed, Trust trust);

    std::shared_ptr<const LoadedReport> report(const QString& path);
    // dataArgument as --data takes it (configuration, folder, SQLite file); empty: samples.
    // What it may reach is the user's to say, per report, as for a single render.
    std::shared_ptr<const LoadedData> data(const QString& dataArgument, const QString& reportPath);

private:
    std::optional<QString> m_password;
    AskPassword m_ask;
    int m_sampleRows;
    qint64 m_seed;
    Trust m_trust;
    QHash<QString, std::shared_ptr<const LoadedReport>> m_reports;
    QHash<QString, std::shared_ptr<const LoadedData>> m_data;
};

} // namespace rendertool
