/*
 * Lists each enabled dataset in the process as a checkable item, ticked if the report already uses
 * it. Each item carries a pointer to its dataset. apply then compares every tick with the report's
 * list and adds or removes datasets to match.
 */
#include "designer/ReportDataDialog.h"

#include "report/Report.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The custom data role under which each item stores its dataset pointer.
constexpr int kDataSetRole = Qt::UserRole + 1;

// Returns null for an item with no dataset data, such as the placeholder row.
TfrxDataSet* DataSetOf(const QListWidgetItem* Item) {
    return static_cast<TfrxDataSet*>(Item->data(kDataSetRole).value<void*>());
}
} // namespace

designer::ReportDataDialog::ReportDataDialog(TfrxReport* Report, QWidget* Parent)
    : QDialog(Parent), m_report(Report), m_list(new QListWidget(this)) {
    setWindowTitle(tr("Select Report Datasets"));
    setObjectName(QStringLiteral("ReportDataDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Datasets the report uses:"), this));
    layout->addWidget(m_list);
    for (TfrxDataSet* ds : frxDataSetList()) {
        if (!ds->Enabled()) continue;
        auto* item = new QListWidgetItem(ds->UserName(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The tick starts from whether the report already holds the dataset.
        item->setCheckState(Report->IndexOfDataSet(ds) >= 0 ? Qt::Checked : Qt::Unchecked);
        item->setData(kDataSetRole, QVariant::fromValue(static_cast<void*>(ds)));
    }
    // With no enabled datasets, adds one disabled row that has no dataset data, so apply skips it.
    if (m_list->count() == 0) {
        auto* none = new QListWidgetItem(
            tr("(no datasets: run Designer > Skeniranje or add tables with Tablice...)"), m_list);
        none->setFlags(Qt::NoItemFlags);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 420);
}

bool designer::ReportDataDialog::apply() {
    bool changed = false;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        TfrxDataSet* ds = DataSetOf(item);
        if (!ds) continue;
        // The dataset may have gone while the dialog was open.
        const auto& all = frxDataSetList();
        // A pointer no longer in the process list is skipped rather than used.
        if (std::find(all.begin(), all.end(), ds) == all.end()) continue;
        const int index = m_report->IndexOfDataSet(ds);
        // Only mismatches change the report. Adding happens only when the dataset is absent and
        // removing only when it is present, so ticks that already match do nothing.
        if (item->checkState() == Qt::Checked && index < 0) {
            m_report->AddDataSet(ds);
            changed = true;
        } else if (item->checkState() != Qt::Checked && index >= 0) {
            m_report->RemoveDataSet(index);
            changed = true;
        }
    }
    return changed;
}
