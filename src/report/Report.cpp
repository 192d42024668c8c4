#include "Report.h"

TfrxReport::TfrxReport(TComponent* AOwner) : TComponent(AOwner) {}
TfrxReport::~TfrxReport() = default;
bool TfrxReport::LoadFromStream(QIODevice&) { return false; }
bool TfrxReport::LoadFromFile(const QString&, bool) { return false; }
void TfrxReport::SaveToStream(QIODevice&, bool, bool, bool) {}
void TfrxReport::SaveToFile(const QString&) {}
std::vector<TfrxDataSetItem>& TfrxReport::DataSets() { return FDataSets; }
int TfrxReport::PagesCount() const { return 0; }
TfrxPage* TfrxReport::Pages(int) const { return nullptr; }
QStringList& TfrxReport::Errors() { return FErrors; }
TfrxFR2Events& frxFR2Events() {
    static TfrxFR2Events events;
    return events;
}
