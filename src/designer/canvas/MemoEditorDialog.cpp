#include "MemoEditorDialog.h"

#include "EditOperations.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

MemoEditorDialog::MemoEditorDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Text Editor"));
    resize(760, 440);

    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(10);
    m_editor->setFont(mono);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Find field"));
    m_filter->setClearButtonEnabled(true);
    auto* insert = new QPushButton(tr("&Insert Field"), this);

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(tr("Tables and fields"), right));
    rl->addWidget(m_filter);
    rl->addWidget(m_tree, 1);
    rl->addWidget(insert);

    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(tr("Text (data fields as [Table.\"Field\"], expressions in brackets)"), left));
    ll->addWidget(m_editor, 1);

    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(insert, &QPushButton::clicked, this, &MemoEditorDialog::insertCurrent);
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent()) insertCurrent();
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString&) { fillTree(); });
    m_editor->setFocus();
}

void MemoEditorDialog::setText(const QString& text) {
    m_editor->setPlainText(text);
}

QString MemoEditorDialog::text() const {
    return m_editor->toPlainText();
}

void MemoEditorDialog::setTargetName(const QString& name) {
    setWindowTitle(tr("Text Editor – %1").arg(name));
}

void MemoEditorDialog::setFieldProvider(const FieldProvider& provider) {
    m_provider = provider;
    fillTree();
}

void MemoEditorDialog::fillTree() {
    m_tree->clear();
    if (!m_provider) return;
    const QString filter = m_filter->text().trimmed();
    for (const auto& [table, fields] : m_provider()) {
        auto* t = new QTreeWidgetItem(m_tree, {table});
        QFont bold = t->font(0);
        bold.setBold(true);
        t->setFont(0, bold);
        for (const QString& f : fields) {
            if (!filter.isEmpty() && !f.contains(filter, Qt::CaseInsensitive) &&
                !table.contains(filter, Qt::CaseInsensitive))
                continue;
            new QTreeWidgetItem(t, {f});
        }
        t->setExpanded(true);
    }
}

void MemoEditorDialog::insertField(const QString& table, const QString& field) {
    if (table.isEmpty() || field.isEmpty()) return;
    m_editor->insertPlainText(canvas::edit::fieldReference(table, field));
    m_editor->setFocus();
}

void MemoEditorDialog::insertCurrent() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent()) return;
    insertField(item->parent()->text(0), item->text(0));
}
