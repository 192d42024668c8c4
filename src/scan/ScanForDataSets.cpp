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

// The report's data-set list and its definition memo, read from a temporary copy.
void scanReportObject(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner) {
    Stream.seek(0);
    auto report = std::make_unique<TfrxReport>(nullptr);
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

void ScanForDataSets(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner) {
    scanReportObject(Stream, Tables, AOwner);

    // Released on the way out, also on failure.
    const QByteArray bytes = allBytes(Stream);
    Stream.seek(Stream.size());
    scan::ReportTextPasses::Run(
        {bytes.constData(), static_cast<size_t>(bytes.size())},
        [&](std::string_view name) { Tables.GetfrxUserDataSetByName(fromUtf8(name), AOwner); },
        [&](std::string_view table, std::string_view field) {
            TfrxUserDataSet* t = Tables.GetfrxUserDataSetByName(fromUtf8(table), AOwner);
            TDesignerTables::AddFieldIfMissing(t, Tables.Item(t), fromUtf8(field));
        });
}
