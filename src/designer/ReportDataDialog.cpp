#include "designer/ReportDataDialog.h"

#include "report/Report.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kDataSetRole = Qt::UserRole + 1;

TfrxDataSet* DataSetOf(const QListWidgetItem* Item) {
    return static_cast<TfrxDataSet*>(Item->data(kDataSetRole).value<void*>());
}
} // namespace

designer::ReportDataDialog::ReportDataDialog(TfrxReport* Report, QWidget* Parent)
    : QDialog(Parent), FReport(Report), FList(new QListWidget(this)) {
    setWindowTitle(tr("Select Report Datasets"));
    setObjectName(QStringLiteral("ReportDataDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Datasets the report uses:"), this));
    layout->addWidget(FList);
    for (TfrxDataSet* ds : frxDataSetList()) {
        if (!ds->Enabled()) continue;
        auto* item = new QListWidgetItem(ds->UserName(), FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Report->IndexOfDataSet(ds) >= 0 ? Qt::Checked : Qt::Unchecked);
        item->setData(kDataSetRole, QVariant::fromValue(static_cast<void*>(ds)));
    }
    if (FList->count() == 0) {
        auto* none = new QListWidgetItem(
            tr("(no datasets: run Designer > Skeniranje or add tables with Tablice...)"), FList);
        none->setFlags(Qt::NoItemFlags);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 420);
}

bool designer::ReportDataDialog::Apply() {
    bool changed = false;
    for (int i = 0; i < FList->count(); ++i) {
        QListWidgetItem* item = FList->item(i);
        TfrxDataSet* ds = DataSetOf(item);
        if (!ds) continue;
        // The dataset may have gone while the dialog was open.
        const auto& all = frxDataSetList();
        if (std::find(all.begin(), all.end(), ds) == all.end()) continue;
        const int index = FReport->IndexOfDataSet(ds);
        if (item->checkState() == Qt::Checked && index < 0) {
            FReport->AddDataSet(ds);
            changed = true;
        } else if (item->checkState() != Qt::Checked && index >= 0) {
            FReport->RemoveDataSet(index);
            changed = true;
        }
    }
    return changed;
}
