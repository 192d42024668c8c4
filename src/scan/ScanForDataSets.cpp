#include "ScanForDataSets.h"

#include "ReportText.h"
#include "ScanForExtraFields.h"
#include "ScanPatterns.h"
#include "data/DesignerTables.h"
#include "report/Report.h"

#include <QBuffer>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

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
        Tables.GetfrxUserDataSetByName(name, AOwner);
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

// Applies the field pass's matches, skipping the conversions and lookups for a reference
// already handled in this scan: the registry only grows meanwhile, so it would change nothing.
class FieldPass {
public:
    FieldPass(TDesignerTables& Tables, TComponent* AOwner) : FTables(Tables), FOwner(AOwner) {}

    void Add(std::string_view Table, std::string_view Field) {
        std::string key;
        key.reserve(Table.size() + Field.size() + 1);
        key.append(Table).push_back('\0');
        key.append(Field);
        if (FDone.count(key)) return;
        TfrxUserDataSet* table = FTables.GetfrxUserDataSetByName(fromUtf8(Table), FOwner);
        TDesignerTables::AddFieldIfMissing(table, FTables.Item(table), fromUtf8(Field));
        FDone.insert(std::move(key));
    }

private:
    TDesignerTables& FTables;
    TComponent* FOwner;
    std::unordered_set<std::string> FDone;
};

} // namespace

void ScanForDataSets(QIODevice& Stream, TDesignerTables& Tables, TComponent* AOwner) {
    scanReportObject(Stream, Tables, AOwner);

    TReportText text;
    {
        const QByteArray bytes = allBytes(Stream);
        text = TReportText::Decode({bytes.constData(), static_cast<size_t>(bytes.size())});
    }
    Stream.seek(Stream.size());

    const TScanPatterns& patterns = TScanPatterns::Instance();
    std::unordered_set<std::string> dataSetsDone;
    patterns.ForEachDataSetName(text.View(), [&](std::string_view name) {
        if (dataSetsDone.insert(std::string(name)).second)
            Tables.GetfrxUserDataSetByName(fromUtf8(name), AOwner);
    });
    FieldPass fields(Tables, AOwner);
    patterns.ForEachFieldReference(
        text.View(), [&](std::string_view table, std::string_view field) { fields.Add(table, field); });
}
