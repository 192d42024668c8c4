/*
 * Edits the report's variable list as a two-level tree of categories and variables and writes it
 * back in apply. The list lives in a Variables child of the report root whose items hold Name and
 * Value; a name starting with a space marks a category, and the variables after it belong to it.
 * The constructor reads that list, and the older binary form, which makes the dialog read-only,
 * into the tree; entries flattens the tree back into the same form, and check parses names and
 * expressions after every edit. apply rewrites the list only when the flattened entries differ
 * from those read at start.
 */
#include "VariablesDialog.h"

#include "render/Expression.h"
#include "report/AttributeNames.h"
#include "report/Component.h"
#include "report/Exception.h"
#include "report/PropData.h"
#include "report/Report.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tools {

namespace {

// Set to true on category rows only.
constexpr int kCategoryRole = Qt::UserRole + 1;

// The first root child named Variables, or null when the report has none.
TfrxComponent* variablesOf(TfrxReport* report) {
    TfrxComponent* root = report->Root();
    for (int i = 0; i < root->ObjectCount(); ++i)
        if (root->Objects(i)->RawElementName() == "Variables") return root->Objects(i);
    return nullptr;
}

} // namespace

VariablesDialog::VariablesDialog(TfrxReport* report, QWidget* parent) : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("VariablesDialog"));
    setWindowTitle(tr("Report Variables"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("VariableTree"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Name"), tr("Expression")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->header()->resizeSection(0, 200);
    m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("VariableCheck"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);

    auto* addCat = new QPushButton(tr("Add &Category"), this);
    auto* addVar = new QPushButton(tr("Add &Variable"), this);
    auto* remove = new QPushButton(tr("&Delete"), this);
    m_editExpression = new QPushButton(tr("&Expression..."), this);
    m_editExpression->setObjectName(QStringLiteral("EditVariableExpression"));
    m_editExpression->setToolTip(tr("Edit the variable's expression in the expression editor"));
    auto* side = new QVBoxLayout;
    side->addWidget(addCat);
    side->addWidget(addVar);
    side->addWidget(remove);
    side->addWidget(m_editExpression);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_tree, 1);
    row->addLayout(side);
    auto* hint = new QLabel(tr("An expression is what the variable stands for: 42, 'text', "
                               "<Orders.\"Amount\"> * 1.25, ... Texts use it as [Name]."),
                            this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(hint);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A new category opens its name for editing, a new variable its expression column.
    connect(addCat, &QPushButton::clicked, this,
            [this] { m_tree->editItem(addCategory(tr("Category")), 0); });
    connect(addVar, &QPushButton::clicked, this,
            [this] { m_tree->editItem(addVariable(tr("Variable"), {}), 1); });
    connect(remove, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(m_editExpression, &QPushButton::clicked, this, [this] { editCurrentExpression(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The expression button works only on a variable and only when editing is allowed.
        m_editExpression->setEnabled(!m_readOnly && item && !item->data(0, kCategoryRole).toBool());
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this] {
        // Per-item checks are skipped while loading; one check runs at the end.
        if (!m_filling) check();
    });

    // The list as the template has it.
    m_filling = true;
    if (TfrxComponent* list = variablesOf(report)) {
        for (int i = 0; i < list->ObjectCount(); ++i) {
            const TfrxComponent* item = list->Objects(i);
            const QString name = item->Prop(report::attr::Name);
            // m_original keeps names exactly as stored, leading space included, for the comparison
            // in apply.
            m_original.append({name, item->Prop(report::attr::Value)});
            // A variable goes under the category read last (the current item's).
            if (name.startsWith(u' '))
                addCategory(name.mid(1));
            else
                addVariable(name, item->Prop(report::attr::Value));
        }
    }
    // Older templates keep their variables in a binary property: shown, not edited here.
    if (const std::optional<QByteArray> bytes =
            TfrxPropData::FromHex(report->Root()->Prop(report::attr::PropData).toLatin1()))
        if (const auto old = TfrxPropData::ReadVariables(*bytes, report->Root()->CodePage());
            old && !old->empty()) {
            for (const TfrxPropData::Variable& v : *old)
                if (v.Name.startsWith(u' '))
                    addCategory(v.Name.mid(1));
                else
                    addVariable(v.Name, v.Value);
            m_readOnly = true;
        }
    m_tree->expandAll();
    m_filling = false;
    // One check after loading reports problems in the template as it is.
    check();
    if (m_readOnly) {
        m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QPushButton* b : {addCat, addVar, remove, m_editExpression})
            b->setEnabled(false);
        m_status->setText(tr("This report keeps its variables in an older form: they are shown here "
                             "but not edited."));
    }
    resize(620, 460);
}

QTreeWidgetItem* VariablesDialog::addCategory(const QString& name) {
    auto* item = new QTreeWidgetItem(m_tree, {name});
    item->setData(0, kCategoryRole, true);
    // Categories are always top-level and become current, so the variables added next while
    // loading go under them.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    m_tree->setCurrentItem(item);
    return item;
}

QTreeWidgetItem* VariablesDialog::addVariable(const QString& name, const QString& expression) {
    // Into the current category (the category of the current variable), else at the top.
    QTreeWidgetItem* current = m_tree->currentItem();
    // Example: with a variable inside Totals current, the new item goes into Totals; with a
    // top-level variable current, parent() is null and the item goes to the top.
    QTreeWidgetItem* category = current && current->data(0, kCategoryRole).toBool()
                                    ? current
                                    : (current ? current->parent() : nullptr);
    auto* item = category ? new QTreeWidgetItem(category, {name, expression})
                          : new QTreeWidgetItem(m_tree, {name, expression});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    if (category) category->setExpanded(true);
    m_tree->setCurrentItem(item);
    if (!m_filling) check();
    return item;
}

bool VariablesDialog::editCurrentExpression() {
    QTreeWidgetItem* item = m_tree->currentItem();
    // Categories, read-only mode, or an unset editExpression callback give false.
    if (m_readOnly || !item || item->data(0, kCategoryRole).toBool() || !editExpression) return false;
    QString expression = item->text(1);
    // The callback gets the trimmed name and may change the expression in place; a refusal or an
    // unchanged text leaves the item alone.
    if (!editExpression(item->text(0).trimmed(), expression) || expression == item->text(1)) return false;
    // Setting the text emits itemChanged, which runs check.
    item->setText(1, expression);
    return true;
}

void VariablesDialog::removeCurrent() {
    // Removing a category removes its variables with it; with no current item nothing is removed.
    delete m_tree->currentItem();
    check();
}

QList<VariablesDialog::Entry> VariablesDialog::entries() const {
    QList<Entry> out;
    // Variables outside any category first, as the list is read back in order.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = m_tree->topLevelItem(i);
        if (!top->data(0, kCategoryRole).toBool()) out.append({top->text(0).trimmed(), top->text(1)});
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = m_tree->topLevelItem(i);
        if (!top->data(0, kCategoryRole).toBool()) continue;
        // Example: top-level A plus category Sales holding B gives A, " Sales", B; categories
        // carry an empty value.
        out.append({u' ' + top->text(0).trimmed(), QString()});
        for (int j = 0; j < top->childCount(); ++j)
            out.append({top->child(j)->text(0).trimmed(), top->child(j)->text(1)});
    }
    return out;
}

void VariablesDialog::check() {
    QStringList found;
    for (const Entry& e : entries()) {
        // Category rows have no expression to check.
        if (e.name.startsWith(u' ')) continue;
        // Empty names are not reported here.
        if (!TComponent::IsValidIdent(e.name) && !e.name.isEmpty())
            found << tr("%1: a name is letters, digits and _ only").arg(e.name);
        // Blank expressions are allowed and not parsed.
        if (e.value.trimmed().isEmpty()) continue;
        const render::Expression parsed = render::Expression::parse(e.value);
        if (!parsed.isValid()) found << tr("%1: %2").arg(e.name, parsed.errorString());
    }
    m_status->setText(found.isEmpty() ? tr("Every expression reads.") : found.join(u'\n'));
    QPalette pal = m_status->palette();
    // Problems turn the text red; otherwise it takes the dialog's usual text colour.
    pal.setColor(QPalette::WindowText,
                 found.isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xb0, 0x10, 0x10));
    m_status->setPalette(pal);
}

QString VariablesDialog::problems() const {
    // Empty when the label shows the success message, otherwise whatever the label shows.
    return m_status->text() == tr("Every expression reads.") ? QString() : m_status->text();
}

bool VariablesDialog::apply() {
    const QList<Entry> now = entries();
    // False when nothing is written: read-only, or the entries equal those read at start.
    if (m_readOnly || now == m_original) return false;
    TfrxComponent* root = m_report->Root();
    TfrxComponent* list = variablesOf(m_report);
    if (!list) {
        // Where templates keep it: after the data set list, before the pages.
        list = root->AddObject(frxCreateObject("Variables"));
        int at = 0;
        for (int i = 0; i < root->ObjectCount(); ++i)
            if (root->Objects(i)->RawElementName() == "Datasets") at = i + 1;
        root->MoveObject(root->IndexOfObject(list), at);
    }
    // The old items are all taken out before the current entries are added back in tree order.
    while (list->ObjectCount() > 0)
        list->TakeObject(0);
    for (const Entry& e : now) {
        TfrxComponent* item = list->AddObject(frxCreateObject("item"));
        item->SetProp(report::attr::Name.toString(), e.name);
        // Category items get only a name.
        if (!e.name.startsWith(u' ')) item->SetProp(report::attr::Value.toString(), e.value);
    }
    return true;
}

} // namespace tools
