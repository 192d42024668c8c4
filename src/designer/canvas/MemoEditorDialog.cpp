/*
 * A text editor dialog with a plain-text editor on the left and a filterable tree of data fields
 * and language entries on the right. Each edit reruns check, which underlines the problems
 * checkMemoText reports and, when a sample source is set, evaluates the text over the first record
 * through a SampleData built on first use. fillTree rebuilds the tree whenever the filter, the
 * field provider or the report object changes. Item roles tell entries from fields and hold an
 * entry's insert text and description. editExpression reuses the dialog for a single expression:
 * it wraps the expression in brackets on the way in and unwraps it on the way out.
 */
#include "MemoEditorDialog.h"

#include "EditOperations.h"
#include "ExpressionCatalog.h"
#include "render/DisplayFormat.h"
#include "render/SampleEvaluator.h"
#include "report/ReportComponent.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kEntryRole = Qt::UserRole + 1; // not a field: a value, an aggregate, a function
// The insert text and description are set only on language entries; field items carry neither.
constexpr int kInsertRole = Qt::UserRole + 2;
constexpr int kDescriptionRole = Qt::UserRole + 3;
} // namespace

MemoEditorDialog::MemoEditorDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Text Editor"));
    resize(760, 440);

    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // The TypeWriter hint lets Qt choose a fixed-width substitute when the named family is
    // missing.
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(10);
    m_editor->setFont(mono);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Find"));
    m_filter->setClearButtonEnabled(true);
    auto* insert = new QPushButton(tr("&Insert"), this);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("EntryDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("ExpressionCheck"));
    m_check->setWordWrap(true);
    m_check->setTextFormat(Qt::PlainText);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("ExpressionValue"));
    m_value->setWordWrap(true);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(tr("Fields, values and functions"), right));
    rl->addWidget(m_filter);
    rl->addWidget(m_tree, 1);
    rl->addWidget(m_description);
    rl->addWidget(insert);

    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel(tr("Text (data fields as [Table.\"Field\"], expressions in brackets)"), left);
    ll->addWidget(m_heading);
    ll->addWidget(m_editor, 1);
    ll->addWidget(m_check);
    ll->addWidget(m_value);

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
        // Activating a top-level table or category inserts nothing; only child items are inserted.
        if (item && item->parent()) insertCurrent();
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString&) { fillTree(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { describeCurrent(); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { check(); });
    m_editor->setFocus();
}

MemoEditorDialog::~MemoEditorDialog() = default;

void MemoEditorDialog::setText(const QString& text) {
    m_editor->setPlainText(text);
    check();
}

void MemoEditorDialog::setReportObject(const TfrxComponent* object) {
    m_object = object;
    fillTree();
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

void MemoEditorDialog::setSampleSource(const SampleSource& source) {
    m_sampleSource = source;
    // Drops the cached sample data so that the next value shown is built from the new source.
    m_samples.reset();
    check();
}

void MemoEditorDialog::setValueFormat(const render::DisplayFormat& format) {
    m_valueFormat = std::make_unique<render::DisplayFormat>(format);
    check();
}

void MemoEditorDialog::fillTree() {
    m_tree->clear();
    const QString filter = m_filter->text().trimmed();
    // With no provider there are no tables. A table stays in the tree even when the filter hides
    // all its fields, and a table whose name matches the filter keeps all of them.
    for (const auto& [table, fields] : m_provider ? m_provider() : QList<QPair<QString, QStringList>>()) {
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
    // The rest of the language, by category; closed, so that the fields come first.
    QTreeWidgetItem* category = nullptr;
    for (const canvas::ExpressionEntry& e : canvas::expressionEntries(m_object)) {
        if (!filter.isEmpty() && !e.name.contains(filter, Qt::CaseInsensitive)) continue;
        // Entries are grouped by consecutive runs of the same category. A category that comes back
        // after a different one gets a second node.
        if (!category || category->text(0) != e.category) {
            category = new QTreeWidgetItem(m_tree, {e.category});
            category->setData(0, kEntryRole, true);
            QFont italic = category->font(0);
            italic.setItalic(true);
            category->setFont(0, italic);
            // Categories are closed unless a filter is set; then they open so the matches are
            // visible.
            category->setExpanded(!filter.isEmpty());
        }
        auto* item = new QTreeWidgetItem(category, {e.name});
        item->setData(0, kEntryRole, true);
        item->setData(0, kInsertRole, e.insertText);
        item->setData(0, kDescriptionRole,
                      e.description + QStringLiteral("\n") + tr("Example: %1").arg(e.example));
        item->setToolTip(0, item->data(0, kDescriptionRole).toString());
    }
}

void MemoEditorDialog::describeCurrent() {
    QTreeWidgetItem* item = m_tree->currentItem();
    // A top-level item (a table or a category) has no description.
    if (!item || !item->parent()) {
        m_description->clear();
        return;
    }
    if (item->data(0, kEntryRole).toBool())
        m_description->setText(item->data(0, kDescriptionRole).toString());
    else
        m_description->setText(
            tr("Field %1 of %2\nExample: %3")
                .arg(item->text(0), item->parent()->text(0),
                     canvas::edit::fieldReference(item->parent()->text(0), item->text(0))));
}

void MemoEditorDialog::check() {
    const QList<canvas::ExpressionProblem> problems = canvas::checkMemoText(m_editor->toPlainText());
    QList<QTextEdit::ExtraSelection> marks;
    for (const canvas::ExpressionProblem& p : problems) {
        QTextEdit::ExtraSelection mark;
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        mark.cursor = QTextCursor(m_editor->document());
        mark.cursor.setPosition(p.start);
        // A problem of zero length still underlines one character.
        mark.cursor.setPosition(p.start + std::max(1, p.length), QTextCursor::KeepAnchor);
        marks.append(mark);
    }
    m_editor->setExtraSelections(marks);
    QPalette pal = m_check->palette();
    pal.setColor(QPalette::WindowText,
                 problems.isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xb0, 0x10, 0x10));
    m_check->setPalette(pal);
    showValue(problems.isEmpty());
    if (problems.isEmpty()) {
        m_check->setText(tr("Every expression reads."));
        return;
    }
    const canvas::ExpressionProblem& first = problems.first();
    // Only the first problem is quoted in the message; the rest are only underlined.
    const QString source = m_editor->toPlainText().mid(first.start, first.length);
    m_check->setText(tr("[%1]: %2").arg(source, first.message));
}

void MemoEditorDialog::showValue(bool readable) {
    // Without a sample source, the value line is hidden.
    if (!m_sampleSource) {
        m_value->hide();
        return;
    }
    m_value->show();
    if (!readable) {
        m_value->setText(tr("Value over the first record: none while an expression does not read."));
        return;
    }
    // Built once per sample source; setSampleSource resets it.
    if (!m_samples) {
        m_samples = std::make_unique<SampleData>(m_sampleSource());
        if (m_samples->evaluator) {
            // A field written without its table is one of the band's.
            for (const TfrxComponent* c = m_object; c; c = c->Parent())
                if (!c->DataSetName().isEmpty()) {
                    // Uses the dataset name of the nearest component, going up from the object.
                    // With no object, or no component that has a dataset name, no current table is
                    // set.
                    m_samples->evaluator->setCurrentTable(c->DataSetName());
                    break;
                }
        }
    }
    if (!m_samples->evaluator) {
        // The evaluator could not be built, so the source's error text is shown instead.
        m_value->setText(tr("No value over the first record: %1").arg(m_samples->error));
        return;
    }
    const render::SampleEvaluator::Outcome out =
        m_samples->evaluator->evaluateText(m_editor->toPlainText(), m_valueFormat.get());
    if (!out.ok) {
        m_value->setText(tr("No value over the first record of %1: %2").arg(m_samples->source, out.error));
        return;
    }
    // A long text is shown by its first lines.
    QStringList lines = out.text.split(u'\n');
    // For example, a five-line value shows its first three lines, with " …" after the third.
    if (lines.size() > 3) {
        lines = lines.mid(0, 3);
        lines.last() += QStringLiteral(" …");
    }
    m_value->setText(tr("Value over the first record of %1: %2").arg(m_samples->source, lines.join(u'\n')));
}

bool MemoEditorDialog::editExpression(QWidget* parent, QString& expression, const QString& targetName,
                                      const TfrxComponent* object, const FieldProvider& fields,
                                      const SampleSource& samples) {
    MemoEditorDialog editor(parent);
    editor.setWindowTitle(tr("Expression Editor – %1").arg(targetName));
    editor.m_heading->setText(tr("Expression, in brackets (data fields as [Table.\"Field\"])"));
    editor.setFieldProvider(fields);
    editor.setReportObject(object);
    // For example, " Value < 0 " enters as "[Value < 0]", and an empty or blank expression enters
    // as empty text.
    editor.setText(expression.trimmed().isEmpty() ? QString() : u'[' + expression.trimmed() + u']');
    editor.setSampleSource(samples);
    // On Cancel, expression is left as it was.
    if (editor.exec() != QDialog::Accepted) return false;
    // For example, "[Value < 0]" comes back as "Value < 0". "[A] + [B]" has two opening brackets
    // and comes back as typed.
    QString text = editor.text().trimmed();
    // One bracketed expression is the expression; anything else is taken as typed.
    if (text.startsWith(u'[') && text.endsWith(u']') && text.count(u'[') == 1)
        text = text.mid(1, text.size() - 2).trimmed();
    expression = text;
    return true;
}

QString MemoEditorDialog::checkText() const {
    // Returns empty when everything reads. It compares against the same translated message that
    // check writes.
    return m_check->text() == tr("Every expression reads.") ? QString() : m_check->text();
}

void MemoEditorDialog::insertField(const QString& table, const QString& field) {
    // An empty table or field name inserts nothing.
    if (table.isEmpty() || field.isEmpty()) return;
    m_editor->insertPlainText(canvas::edit::fieldReference(table, field));
    m_editor->setFocus();
}

void MemoEditorDialog::insertCurrent() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent()) return;
    if (!item->data(0, kEntryRole).toBool()) {
        insertField(item->parent()->text(0), item->text(0));
        return;
    }
    // Inside an expression already (an open bracket before the cursor on its line that is
    // not closed): no brackets of its own.
    const QTextCursor cursor = m_editor->textCursor();
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    // lastIndexOf gives -1 when the character is absent. For example, "[Sum(" counts as inside (0
    // > -1), while "abc" does not (-1 > -1), so the entry is inserted bracketed.
    const bool inside = before.lastIndexOf(u'[') > before.lastIndexOf(u']');
    const QString text = item->data(0, kInsertRole).toString();
    m_editor->insertPlainText(inside ? text : u'[' + text + u']');
    m_editor->setFocus();
}
