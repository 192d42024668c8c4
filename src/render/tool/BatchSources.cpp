/*
 * Loads the templates and data configurations of a batch, and caches each by key, so that every
 * job naming one shares a single read. A failed read is cached as well, with its error. report()
 * loads a template, with password prompts attached only while loading. data() reads a
 * configuration, then overlays the user's trust for the report and the batch's sampling settings.
 */
#include "BatchSources.h"

#include "DataArgument.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "report/ToolLoadPrompts.h"

namespace rendertool {

LoadedReport::~LoadedReport() = default;

BatchSources::BatchSources(std::optional<QString> password, AskPassword ask, int sampleRows, qint64 seed,
                           Trust trust)
    : m_password(std::move(password)), m_ask(std::move(ask)), m_sampleRows(sampleRows), m_seed(seed),
      m_trust(std::move(trust)) {}

std::shared_ptr<const LoadedReport> BatchSources::report(const QString& path) {
    // A cache hit returns even a failed load as it was.
    if (auto it = m_reports.constFind(path); it != m_reports.cend()) return *it;
    auto loaded = std::make_shared<LoadedReport>();
    loaded->path = path;
    loaded->report = std::make_unique<TfrxReport>();
    report::ToolLoadPrompts prompts(m_password, m_ask);
    prompts.startReport(path);
    // The prompts object is local, so it is detached again before it goes out of scope.
    loaded->report->SetPrompts(&prompts);
    QStringList& errors = prompts.errors();
    bool ok = false;
    try {
        ok = loaded->report->LoadFromFile(path, true);
    } catch (const Exception& e) {
        errors << e.Message();
    }
    loaded->report->SetPrompts(nullptr);
    // A load that failed without a message gets a general one.
    if (!ok && errors.isEmpty()) errors << QStringLiteral("cannot read %1").arg(path);
    if (errors.isEmpty())
        loaded->tables = render::reportTables(*loaded->report);
    else
        loaded->error = QStringLiteral("%1: %2").arg(path, errors.join(QStringLiteral("; ")));
    m_reports.insert(path, loaded);
    return loaded;
}

std::shared_ptr<const LoadedData> BatchSources::data(const QString& dataArgument, const QString& reportPath) {
    // The report path is part of the key because trust is read per report, so one data file used
    // by two reports is loaded twice.
    const QString key = reportPath + u'\n' + dataArgument;
    if (auto it = m_data.constFind(key); it != m_data.cend()) return *it;
    auto loaded = std::make_shared<LoadedData>();
    loaded->path = dataArgument;
    if (!dataArgument.isEmpty()) {
        if (std::optional<render::DataConfig> c = configFor(dataArgument, &loaded->error))
            loaded->config = *c;
    }
    // The configuration's own allowed paths survive the user's trust replacing it; the command
    // line's are added after them.
    const QStringList named = loaded->config.trust.allowedPaths;
    loaded->config.trust = render::DataTrust::fromUserSettings(reportPath);
    loaded->config.trust.allowedPaths << named << m_trust.allowPaths;
    loaded->config.trust.allowedHosts << m_trust.allowHosts;
    // A negative value keeps the timeout from the user's settings.
    if (m_trust.statementTimeout >= 0)
        loaded->config.trust.statementTimeoutSeconds = m_trust.statementTimeout;
    // Negative sample and seed values keep the configuration's own.
    if (m_sampleRows >= 0) loaded->config.sampleRows = m_sampleRows;
    if (m_seed >= 0) loaded->config.seed = static_cast<quint64>(m_seed);
    m_data.insert(key, loaded);
    return loaded;
}

} // namespace rendertool
