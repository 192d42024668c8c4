#include "ScanForDataSets.h"

#include "ReportTextPasses.h"
#include "ScanForExtraFields.h"
#include "ScanPatterns.h"
#include "data/DesignerTables.h"
#include "report/Report.h"

#include <QBuffer>
#include <memory>

namespace {

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The copy's questions go to the user; its errors are the same bytes' errors, which the
// user's own load reports once.
class CopyLoadPrompts : public report::LoadPrompts {
public:
    explicit CopyLoadPrompts(report::LoadPrompts* user) : m_user(user) {}
    std::optional<QString> reportPassword(TfrxReport& report) override {
        return m_user ? m_user->reportPassword(report) : std::nullopt;
    }
    void showLoadErrors(TfrxReport&, const QStringList&) override {}

private:
    report::LoadPrompts* m_user;
};

// The report's data-set list and its definition memo, read from a temporary copy.
void scanReportObject(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner,
                      report::LoadPrompts* Prompts) {
    Stream.seek(0);
    auto report = std::make_unique<TfrxReport>(nullptr);
    CopyLoadPrompts prompts(Prompts);
    report->SetPrompts(&prompts);
    report->LoadFromStream(Stream);
    // Names first, so that the report reacting to new datasets cannot disturb the walk.
    QStringList listed;
    for (const TfrxDataSetItem& item : report->DataSets())
        listed.append(item.DataSetName());
    for (const QString& name : listed)
        Tables.GetReportDataSetByName(name, AOwner);
    if (report->PagesCount() >= 2) {
        const TfrxComponent* found = report->Pages(0)->FindObject(QStringLiteral("definicija"));
        if (const auto* memo = dynamic_cast<const TfrxMemoView*>(found))
            ScanForExtraFields(memo->Memo(), MakeScannerAddField(Tables, AOwner));
    }
}

// The whole stream's bytes; a memory stream's own buffer is shared, not copied.
QByteArray allBytes(QIODevice& Stream) {
    if (auto* buffer = qobject_cast<QBuffer*>(&Stream)) return buffer->data();
    Stream.seek(0);
    return Stream.readAll();
}

} // namespace

void ScanForDataSets(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner,
                     report::LoadPrompts* Prompts) {
    scanReportObject(Stream, Tables, AOwner, Prompts);

    // Released on the way out, also on failure.
    const QByteArray bytes = allBytes(Stream);
    Stream.seek(Stream.size());
    scan::ReportTextPasses::run(
        {bytes.constData(), static_cast<size_t>(bytes.size())},
        [&](std::string_view name) { Tables.GetfrxUserDataSetByName(fromUtf8(name), AOwner); },
        [&](std::string_view table, std::string_view field) {
            TfrxUserDataSet* t = Tables.GetfrxUserDataSetByName(fromUtf8(table), AOwner);
            TDesignerTables::AddFieldIfMissing(t, Tables.Item(t), fromUtf8(field));
        });
}
