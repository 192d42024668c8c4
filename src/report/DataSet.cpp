#include "DataSet.h"

#include <algorithm>

namespace {
std::vector<TfrxDataSet*>& processDataSets() {
    static std::vector<TfrxDataSet*> list;
    return list;
}
} // namespace

TfrxDataSet::TfrxDataSet(TComponent* AOwner) : TComponent(AOwner) {
    processDataSets().push_back(this);
}

TfrxDataSet::~TfrxDataSet() {
    std::erase(processDataSets(), this);
}

void TfrxDataSet::SetName(const QString& NewName) {
    TComponent::SetName(NewName);
    if (FUserName.isEmpty()) FUserName = NewName;
}

const std::vector<TfrxDataSet*>& frxDataSetList() {
    return processDataSets();
}

TfrxDataSet* frxFindDataSet(const QString& AUserName) {
    for (TfrxDataSet* ds : processDataSets())
        if (SameText(ds->UserName(), AUserName)) return ds;
    return nullptr;
}
