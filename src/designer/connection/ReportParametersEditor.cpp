/*
 * Edits report parameter values as a two-column table of names and values, with Add and Remove
 * buttons. setValues fills the rows from a map and keeps each value as read on its value cell.
 * values reads the rows back, returning the value as read while its cell text still matches how it
 * was shown, and the edited text otherwise. problem reports a name given twice, ignoring letter
 * case. Remove is enabled only while cells are selected.
 */
#include "ReportParametersEditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace connection {

namespace {

// The value as read, kept on its cell so that an unchanged number stays a number.
constexpr int kReadValueRole = Qt::UserRole + 1;

// Bools show as lowercase true or false, and values() compares cell text against this same form.
// Other types use QVariant's string conversion, so a type that converts to an empty string shows
// blank.
QString shown(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

ReportParametersEditor::ReportParametersEditor(QWidget* parent)
    : QWidget(parent), m_table(new QTableWidget(0, 2, this)), m_add(new QPushButton(tr("Add"), this)),
      m_remove(new QPushButton(tr("Remove"), this)) {
    m_table->setObjectName(QStringLiteral("ReportParameters"));
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 150);
    m_table->verticalHeader()->hide();
    // Each row is one font line plus 6 pixels high; the minimum height below fits the header, four
    // such rows and the frame.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Room for a good few parameters before the list scrolls.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              4 * m_table->verticalHeader()->defaultSectionSize() +
                              2 * m_table->frameWidth());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setToolTip(tr("Values the report's parameters take in the preview and in orlinde-render, which "
                           "--set overrides. Numbers and dates (2024-01-31) are taken as such."));
    m_add->setObjectName(QStringLiteral("AddParameter"));
    m_remove->setObjectName(QStringLiteral("RemoveParameter"));
    // Remove stays disabled until the selection handler connected below sees selected cells.
    m_remove->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &ReportParametersEditor::addRow);
    connect(m_remove, &QPushButton::clicked, this, &ReportParametersEditor::removeSelectedRows);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_table->selectedItems().isEmpty()); });
}

void ReportParametersEditor::setValues(const QVariantMap& values) {
    // Clearing the rows first replaces any earlier content. A QVariantMap iterates in key order,
    // so the rows come out sorted by name.
    m_table->setRowCount(0);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(it.key()));
        auto* value = new QTableWidgetItem(shown(it.value()));
        // The original QVariant is stored next to its shown text so that values() can return it
        // unchanged.
        value->setData(kReadValueRole, it.value());
        m_table->setItem(row, 1, value);
    }
}

QVariantMap ReportParametersEditor::values() const {
    QVariantMap out;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* name = m_table->item(row, 0);
        // Rows with a missing or blank name are skipped. Names are trimmed, but values keep their
        // spaces.
        if (!name || name->text().trimmed().isEmpty()) continue;
        const QTableWidgetItem* value = m_table->item(row, 1);
        const QString text = value ? value->text() : QString();
        const QVariant read = value ? value->data(kReadValueRole) : QVariant();
        // A value read as the int 42 shows "42"; left unchanged it comes back as the int 42, while
        // an edit to "43" gives the string "43". Rows made with Add have no read value and always
        // give text. When two rows have the same trimmed name, the later row replaces the earlier
        // one in the map.
        out.insert(name->text().trimmed(), read.isValid() && shown(read) == text ? read : QVariant(text));
    }
    return out;
}

// Returns an empty string when no name repeats. Only the first repeat found is reported, using the
// later row's spelling.
QString ReportParametersEditor::problem() const {
    QSet<QString> seen;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* name = m_table->item(row, 0);
        if (!name || name->text().trimmed().isEmpty()) continue;
        // The engine finds parameters whatever the case of their letters.
        const QString key = name->text().trimmed().toCaseFolded();
        if (seen.contains(key))
            return tr("The report parameter %1 is given twice; keep one row for it.")
                .arg(name->text().trimmed());
        seen.insert(key);
    }
    return {};
}

void ReportParametersEditor::addRow() {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Both cells get empty items so that values() and problem() find items, and editing can start
    // at once on the name.
    m_table->setItem(row, 0, new QTableWidgetItem);
    m_table->setItem(row, 1, new QTableWidgetItem);
    m_table->setCurrentCell(row, 0);
    m_table->editItem(m_table->item(row, 0));
}

void ReportParametersEditor::removeSelectedRows() {
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    // Rows are removed from the highest index down, so each removal leaves the indices still to be
    // removed unchanged.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_table->removeRow(row);
}

} // namespace connection
