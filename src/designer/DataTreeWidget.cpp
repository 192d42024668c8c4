/*
 * Shows the report's data-set list as a tree. fill clears it and recreates one bold top-level item
 * per bound data set, with its field names as children, and stores the table's user name in
 * UserRole on every item. mimeData turns the dragged item into the data-field payload, and
 * tables() reads the shown items back. setSortFields refills from the report last given to fill.
 */
#include "designer/DataTreeWidget.h"

#include "designer/canvas/DataFieldMime.h"
#include "report/Report.h"

#include <QHeaderView>
#include <QMimeData>
#include <QSet>

DataTreeWidget::DataTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("DataTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    // The tree is a drag source only; nothing can be dropped onto it.
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(true);
}

void DataTreeWidget::setSortFields(bool on) {
    if (m_sortFields == on) return;
    m_sortFields = on;
    // Uses the pointer remembered by fill, so that report must still exist; before any fill it is
    // null and the tree is just cleared.
    fill(m_report);
}

void DataTreeWidget::fill(const TfrxReport* report) {
    m_report = report;
    // The collapsed state is keyed by the shown user name. A table collapsed before a refill stays
    // collapsed, and tables not seen before start expanded.
    QSet<QString> collapsed;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->isExpanded()) collapsed.insert(topLevelItem(i)->text(0));
    clear();
    if (!report) return;
    QFont bold = font();
    bold.setBold(true);
    for (const TfrxDataSetItem& entry : report->DataSets()) {
        if (!entry.DataSet) continue;
        auto* table = new QTreeWidgetItem(this, QStringList{entry.DataSet->UserName()});
        table->setFont(0, bold);
        // Every item, field items included, carries the table's user name, so mimeData gets the
        // table without going to the parent.
        table->setData(0, Qt::UserRole, entry.DataSet->UserName());
        table->setToolTip(
            0, tr("Drag onto a page to add a data band bound to %1").arg(entry.DataSet->UserName()));
        QStringList fields = entry.DataSet->FieldNames();
        // Sorting changes only what is shown; otherwise fields appear in the order FieldNames
        // gives them.
        if (m_sortFields) fields.sort(Qt::CaseInsensitive);
        for (const QString& field : fields) {
            auto* item = new QTreeWidgetItem(table, QStringList{field});
            item->setData(0, Qt::UserRole, entry.DataSet->UserName());
        }
        table->setExpanded(!collapsed.contains(table->text(0)));
    }
}

QList<QPair<QString, QStringList>> DataTreeWidget::tables() const {
    QList<QPair<QString, QStringList>> result;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* table = topLevelItem(i);
        QStringList fields;
        for (int j = 0; j < table->childCount(); ++j)
            fields << table->child(j)->text(0);
        result.append({table->text(0), fields});
    }
    return result;
}

QStringList DataTreeWidget::mimeTypes() const {
    return {QString::fromLatin1(canvas::kDataFieldMimeType)};
}

QMimeData* DataTreeWidget::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Only the first item is used, matching the single-selection mode.
    if (items.isEmpty()) return nullptr;
    const QTreeWidgetItem* item = items.first();
    const QString table = item->data(0, Qt::UserRole).toString();
    // "Table" for a whole table, "Table\nField" for a field.
    const QString payload = item->parent() ? table + u'\n' + item->text(0) : table;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(canvas::kDataFieldMimeType), payload.toUtf8());
    // The plain-text form is an expression for text targets: a field "Amount" of "Orders" gives
    // [Orders."Amount"], a whole table just "Orders".
    mime->setText(item->parent() ? QStringLiteral("[%1.\"%2\"]").arg(table, item->text(0)) : table);
    return mime;
}
