/*
 * Adds tables found by a connection probe, with their field names, to the designer tables. When a
 * parent widget is given, add first lets the user untick tables in a checklist dialog. For each
 * chosen table it fetches the registry's data set by name, passing Owner, and adds the fields the
 * data set lacks, counting tables and fields. Any failure is recorded per table instead of
 * stopping the others. describe turns a Result into one message.
 */
#include "RegistryImport.h"

#include "data/DesignerTables.h"
#include "report/Exception.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("RegistryImport", text);
}

// Which of the found tables to add; all are ticked to begin with.
QList<ConnectionProbe::Table> choose(const QList<ConnectionProbe::Table>& found, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AddToDesignerTablesDialog"));
    dialog.setWindowTitle(tr("Add to Designer Tables"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Tables found in the connection, with their fields:"), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const ConnectionProbe::Table& t : found) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2)").arg(t.name, t.fields.join(QStringLiteral(", "))), list);
        // The flags leave out ItemIsSelectable, so rows can be ticked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(520, 380);
    // Cancel or closing the dialog returns an empty list, and add then adds nothing.
    if (dialog.exec() != QDialog::Accepted) return {};
    QList<ConnectionProbe::Table> chosen;
    // The list rows were created in the order of found, so row i maps back to found.at(i).
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) chosen << found.at(i);
    return chosen;
}

} // namespace

RegistryImport::Result RegistryImport::add(const QList<ConnectionProbe::Table>& found,
                                           TDesignerTables& registry, TComponent* owner, QWidget* parent) {
    Result result;
    // Without a parent every found table is taken without asking.
    const QList<ConnectionProbe::Table> tables = parent ? choose(found, parent) : found;
    for (const ConnectionProbe::Table& t : tables) {
        try {
            TfrxUserDataSet* key = registry.GetfrxUserDataSetByName(t.name, owner);
            int added = 0;
            for (const QString& field : t.fields)
                added += TDesignerTables::AddFieldIfMissing(key, registry.Item(key), field);
            result.fields += added;
            // A table counts when it gained at least one field, or when it has no fields at all.
            // For example, fields {id, name} where id already exists add 1 field and count 1
            // table. A table whose fields all exist adds 0 and is not counted, but its name still
            // goes to names.
            result.tables += added > 0 || t.fields.isEmpty();
            result.names << key->UserName();
        } catch (const std::exception& e) {
            result.refused << QStringLiteral("%1: %2").arg(t.name, QString::fromUtf8(e.what()));
        }
    }
    return result;
}

QString RegistryImport::describe(const Result& result) {
    QString text =
        tr("Added to the designer tables: %1 table(s), %2 field(s).").arg(result.tables).arg(result.fields);
    if (!result.refused.isEmpty())
        text += u' ' + tr("Not added: %1").arg(result.refused.join(QStringLiteral("; ")));
    return text;
}
