#include "designer/DataTreeWidget.h"

#include "report/Report.h"

#include <QHeaderView>
#include <QMimeData>
#include <QSet>

TDataTreeWidget::TDataTreeWidget(QWidget* Parent) : QTreeWidget(Parent) {
    setObjectName(QStringLiteral("DataTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(true);
}

void TDataTreeWidget::SetSortFields(bool Value) {
    if (FSortFields == Value) return;
    FSortFields = Value;
    Fill(FReport);
}

void TDataTreeWidget::Fill(const TfrxReport* Report) {
    FReport = Report;
    QSet<QString> collapsed;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->isExpanded()) collapsed.insert(topLevelItem(i)->text(0));
    clear();
    if (!Report) return;
    QFont bold = font();
    bold.setBold(true);
    for (const TfrxDataSetItem& entry : Report->DataSets()) {
        if (!entry.DataSet) continue;
        auto* table = new QTreeWidgetItem(this, QStringList{entry.DataSet->UserName()});
        table->setFont(0, bold);
        table->setData(0, Qt::UserRole, entry.DataSet->UserName());
        table->setToolTip(
            0, tr("Drag onto a page to add a data band bound to %1").arg(entry.DataSet->UserName()));
        QStringList fields = entry.DataSet->FieldNames();
        if (FSortFields) fields.sort(Qt::CaseInsensitive);
        for (const QString& field : fields) {
            auto* item = new QTreeWidgetItem(table, QStringList{field});
            item->setData(0, Qt::UserRole, entry.DataSet->UserName());
        }
        table->setExpanded(!collapsed.contains(table->text(0)));
    }
}

QList<QPair<QString, QStringList>> TDataTreeWidget::Tables() const {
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

QStringList TDataTreeWidget::mimeTypes() const {
    return {QString::fromLatin1(MimeType)};
}

QMimeData* TDataTreeWidget::mimeData(const QList<QTreeWidgetItem*>& Items) const {
    if (Items.isEmpty()) return nullptr;
    const QTreeWidgetItem* item = Items.first();
    const QString table = item->data(0, Qt::UserRole).toString();
    // "Table" for a whole table, "Table\nField" for a field.
    const QString payload = item->parent() ? table + u'\n' + item->text(0) : table;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), payload.toUtf8());
    mime->setText(item->parent() ? QStringLiteral("[%1.\"%2\"]").arg(table, item->text(0)) : table);
    return mime;
}
