/*
 * Keeps the process-wide registry of live datasets and the shared cell that every DataSetRef
 * reads. The constructor creates the cell pointing at the new dataset and appends it to the list;
 * the destructor clears the cell first, so existing references read null, and then takes the
 * dataset off the list. Lookup by user name scans the list in creation order.
 */
#include "DataSet.h"

#include <algorithm>

namespace {
// A function-local static, so the list exists before the first dataset is constructed, whatever
// the order of static initialisation.
std::vector<TfrxDataSet*>& processDataSets() {
    static std::vector<TfrxDataSet*> list;
    return list;
}
} // namespace

DataSetRef::DataSetRef(TfrxDataSet* DataSet) {
    if (DataSet) m_cell = DataSet->FSelf;
}

TfrxDataSet::TfrxDataSet(TComponent* AOwner)
    : TComponent(AOwner), FSelf(std::make_shared<TfrxDataSet*>(this)) {
    processDataSets().push_back(this);
}

TfrxDataSet::~TfrxDataSet() {
    *FSelf = nullptr;
    std::erase(processDataSets(), this);
}

void TfrxDataSet::SetName(const QString& NewName) {
    TComponent::SetName(NewName);
    // The base call runs first, so a rejected name leaves the user name alone. Only an empty user
    // name is filled: SetName("Orders") on a fresh dataset gives user name Orders, and a later
    // rename keeps it.
    if (FUserName.isEmpty()) FUserName = NewName;
}

const std::vector<TfrxDataSet*>& frxDataSetList() {
    return processDataSets();
}

TfrxDataSet* frxFindDataSet(const QString& AUserName) {
    for (TfrxDataSet* ds : processDataSets())
        if (sameText(ds->UserName(), AUserName)) return ds;
    return nullptr;
}
