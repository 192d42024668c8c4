/*
 * Edits the conditional looks of one report object as a working copy that is read on construction
 * and written back only by apply. The list widget on the left mirrors m_list, and m_current
 * indexes the entry shown in the "Selected condition" group. showCurrent loads that group's
 * widgets from the entry and storeCurrent reads them back. Every edit to the condition, the
 * visibility box or the look stores the entry at once, then refreshes the list text and the syntax
 * check. m_loading stops showCurrent's own widget writes from being stored back, and the "…"
 * button goes through editCondition, which edit connects to the expression editor.
 */
#include "HighlightDialog.h"

#include "LookEditor.h"
#include "ObjectStyle.h"
#include "render/Expression.h"
#include "report/ReportComponent.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

HighlightDialog::HighlightDialog(TfrxComponent* object, QWidget* parent)
    : QDialog(parent), m_object(object), m_list(report::Highlight::readAll(object)) {
    setObjectName(QStringLiteral("HighlightDialog"));
    // object must not be null, because its Name is read here and it is dereferenced again further
    // down.
    setWindowTitle(tr("Highlight – %1").arg(object->Name()));

    m_conditions = new QListWidget(this);
    m_conditions->setObjectName(QStringLiteral("HighlightList"));
    auto* add = new QPushButton(tr("&Add"), this);
    add->setObjectName(QStringLiteral("HighlightAdd"));
    auto* remove = new QPushButton(tr("&Delete"), this);
    remove->setObjectName(QStringLiteral("HighlightDelete"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Conditions (the first that holds applies):"), this));
    left->addWidget(m_conditions, 1);
    left->addLayout(listButtons);

    m_condition = new QLineEdit(this);
    m_condition->setObjectName(QStringLiteral("HighlightCondition"));
    m_condition->setPlaceholderText(tr("Value < 0"));
    auto* more = new QToolButton(this);
    more->setText(QStringLiteral("…"));
    more->setToolTip(tr("Edit the condition with fields, functions and variables"));
    auto* conditionRow = new QHBoxLayout;
    conditionRow->addWidget(m_condition, 1);
    conditionRow->addWidget(more);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("HighlightCheck"));
    m_check->setTextFormat(Qt::PlainText);
    m_check->setWordWrap(true);

    m_look = new LookEditor(true, this);
    // The preview starts from the object's own style, so it shows only what the selected highlight
    // changes on top of it.
    m_look->setBase(canvas::styleOf(object), canvas::reportUsesArgb(object));
    m_visible = new QCheckBox(tr("Visible while the condition holds"), this);

    auto* form = new QFormLayout;
    form->addRow(tr("Condition:"), conditionRow);
    form->addRow(QString(), m_check);
    form->addRow(m_look);
    form->addRow(QString(), m_visible);
    auto* editor = new QGroupBox(tr("Selected condition"), this);
    editor->setLayout(form);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addWidget(editor, 5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &HighlightDialog::addHighlight);
    connect(remove, &QPushButton::clicked, this, &HighlightDialog::removeCurrent);
    // The order matters: the shown entry is stored under the old m_current before the index moves.
    // Otherwise the edits would be lost or written into the newly selected entry.
    connect(m_conditions, &QListWidget::currentRowChanged, this, [this](int row) {
        storeCurrent();
        m_current = row;
        showCurrent();
    });
    connect(more, &QToolButton::clicked, this, [this] {
        QString text = m_condition->text();
        // With editCondition unset the button does nothing. A false return from the editor leaves
        // the condition text as it was.
        if (editCondition && editCondition(text)) m_condition->setText(text);
    });
    const auto changed = [this] {
        // Returns while showCurrent loads the widgets, so loading an entry does not rebuild the
        // list or recheck it part way through.
        if (m_loading) return;
        storeCurrent();
        updateList();
        updateCheck();
        m_look->setPreviewNote(m_visible->isChecked() ? QString() : tr("(hidden)"));
    };
    connect(m_condition, &QLineEdit::textChanged, this, changed);
    connect(m_visible, &QCheckBox::toggled, this, changed);
    connect(m_look, &LookEditor::changed, this, changed);

    updateList();
    // Selecting row 0 fires currentRowChanged, which sets m_current and shows that entry. The
    // showCurrent call after it also covers an empty list, where it disables the editor group.
    if (!m_list.empty()) m_conditions->setCurrentRow(0);
    showCurrent();
    resize(760, 440);
}

void HighlightDialog::addHighlight() {
    // Keeps the shown edits in the current entry before the list grows.
    storeCurrent();
    m_list.push_back(report::Highlight());
    updateList();
    // The new default Highlight is last. Selecting its row fires the row handler, which stores the
    // old entry and shows the new one.
    m_conditions->setCurrentRow(static_cast<int>(m_list.size()) - 1);
    m_condition->setFocus();
}

void HighlightDialog::removeCurrent() {
    // With nothing selected, removing is a no-op.
    if (m_current < 0 || m_current >= static_cast<int>(m_list.size())) return;
    const int row = m_current;
    // m_current is cleared before the erase so that a row change fired by the selection below
    // cannot store the shown widgets into the entry that moves up into the removed slot. For
    // example, removing row 1 of 3 moves the old row 2 to index 1.
    m_current = -1;
    m_list.erase(m_list.begin() + row);
    updateList();
    // Selects the row that took the removed one's place, or the new last row. For example,
    // removing row 2 of 3 selects row 1, and emptying the list passes -1, which clears the
    // selection.
    m_conditions->setCurrentRow(std::min(row, static_cast<int>(m_list.size()) - 1));
    showCurrent();
}

void HighlightDialog::updateList() {
    // Blocks currentRowChanged so that renaming and trimming rows does not run the store/show
    // handler part way through the rebuild.
    const QSignalBlocker block(m_conditions);
    // Rows are reused rather than rebuilt. Surplus trailing rows are deleted, the remaining ones
    // are renamed and missing ones are appended.
    while (m_conditions->count() > static_cast<int>(m_list.size()))
        delete m_conditions->takeItem(m_conditions->count() - 1);
    for (size_t i = 0; i < m_list.size(); ++i) {
        const QString text =
            m_list[i].condition.trimmed().isEmpty() ? tr("(no condition)") : m_list[i].condition;
        if (static_cast<int>(i) < m_conditions->count())
            m_conditions->item(static_cast<int>(i))->setText(text);
        else
            m_conditions->addItem(text);
    }
    // Puts the selection back on m_current, since the signals were blocked while the rows changed.
    if (m_current >= 0 && m_current < m_conditions->count()) m_conditions->setCurrentRow(m_current);
}

void HighlightDialog::showCurrent() {
    const bool any = m_current >= 0 && m_current < static_cast<int>(m_list.size());
    // Enables the editor group only when an entry is selected.
    for (QWidget* w : findChildren<QGroupBox*>())
        w->setEnabled(any);
    // While m_loading is set, the change handlers fired by the writes below return early and
    // storeCurrent is a no-op.
    m_loading = true;
    // With no entry selected, a default Highlight blanks the widgets.
    const report::Highlight h = any ? m_list[static_cast<size_t>(m_current)] : report::Highlight();
    m_condition->setText(h.condition);
    m_look->setLook(h.look, {h.applyFont, h.applyFill, h.applyFrame});
    m_visible->setChecked(h.visible);
    // A highlight that hides the object shows "(hidden)" in place of the preview.
    m_look->setPreviewNote(h.visible ? QString() : tr("(hidden)"));
    m_loading = false;
    // Runs after the guard, because the textChanged handler skipped the check during loading.
    updateCheck();
}

void HighlightDialog::storeCurrent() {
    // Does nothing while loading or when no valid entry is selected.
    if (m_loading || m_current < 0 || m_current >= static_cast<int>(m_list.size())) return;
    report::Highlight& h = m_list[static_cast<size_t>(m_current)];
    h.condition = m_condition->text();
    h.look = m_look->look();
    // The look editor's three apply boxes map onto the highlight's applyFont, applyFill and
    // applyFrame.
    const render::LookStyle::Parts parts = m_look->parts();
    h.applyFont = parts.font;
    h.applyFill = parts.fill;
    h.applyFrame = parts.frame;
    h.visible = m_visible->isChecked();
}

void HighlightDialog::updateCheck() {
    const QString text = m_condition->text().trimmed();
    QString message;
    bool bad = false;
    // An empty condition is not an error: it shows a hint in the normal text colour.
    if (text.isEmpty()) {
        message = tr("A condition is an expression: Value < 0, <Orders.\"Total\"> > 1000, ...");
    } else {
        // The condition is only parsed here; nothing is evaluated.
        const render::Expression parsed = render::Expression::parse(text);
        bad = !parsed.isValid();
        message = bad ? parsed.errorString() : tr("The condition reads.");
    }
    m_check->setText(message);
    QPalette pal = m_check->palette();
    // Red marks a parse error. Otherwise the dialog's own text colour is used, which also restores
    // it once an error is fixed.
    pal.setColor(QPalette::WindowText,
                 bad ? QColor(0xb0, 0x10, 0x10) : palette().color(QPalette::WindowText));
    m_check->setPalette(pal);
}

bool HighlightDialog::edit(TfrxComponent* object, QWidget* parent,
                           const MemoEditorDialog::FieldProvider& fields,
                           const MemoEditorDialog::SampleSource& samples) {
    HighlightDialog dialog(object, parent);
    // The lambda captures the dialog and the fields and samples by reference. That holds because
    // it can only run during exec, inside this function.
    dialog.editCondition = [&dialog, object, &fields, &samples](QString& condition) {
        return MemoEditorDialog::editExpression(&dialog, condition, object->Name(), object, fields, samples);
    };
    // Short-circuit: on Cancel, apply is never called and nothing is written.
    return dialog.exec() == QDialog::Accepted && dialog.apply();
}

bool HighlightDialog::apply() {
    // Pulls in what the widgets show before the comparison.
    storeCurrent();
    // Compares with a fresh read of the object, so a list that ends up equal writes nothing and
    // returns false (for example, one entry added and then deleted).
    if (report::Highlight::readAll(m_object) == m_list) return false;
    report::Highlight::writeAll(m_object, m_list);
    return true;
}
