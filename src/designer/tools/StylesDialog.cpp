/*
 * Edits a working copy of the report's named styles and writes it back only in apply. m_entries
 * pairs each style with the name it had when the dialog opened (empty for added ones), m_original
 * keeps the sheet as read, and list rows match m_entries index for index. Changing rows stores the
 * look editor's values into the old entry before the new one is shown; m_loading keeps the
 * editor's and list's change signals from writing back while the dialog fills them. checkNames
 * disables OK while any name is empty or repeats, ignoring case.
 */
#include "StylesDialog.h"

#include "designer/canvas/LookEditor.h"
#include "report/Color.h"
#include "report/Report.h"
#include "report/ReportComponent.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace tools {

StylesDialog::StylesDialog(TfrxReport* report, QWidget* parent) : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("StylesDialog"));
    setWindowTitle(tr("Styles"));
    // m_original is never edited, so apply can tell changed styles from unchanged ones.
    m_original = report::NamedStyle::readAll(*report);
    for (const report::NamedStyle& s : m_original)
        m_entries.push_back({s, s.name});

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("StyleList"));
    auto* add = new QPushButton(tr("&Add"), this);
    add->setObjectName(QStringLiteral("StyleAdd"));
    auto* remove = new QPushButton(tr("&Delete"), this);
    remove->setObjectName(QStringLiteral("StyleDelete"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Styles (double-click to rename):"), this));
    left->addWidget(m_list, 1);
    left->addLayout(listButtons);

    m_look = new LookEditor(false, this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("StyleMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    auto* right = new QVBoxLayout;
    right->addWidget(m_look);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &StylesDialog::addStyle);
    connect(remove, &QPushButton::clicked, this, &StylesDialog::removeCurrent);
    // Order matters: storeCurrent still sees the old m_current, so the edits land in the entry
    // being left.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        storeCurrent();
        m_current = row;
        showCurrent();
    });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_loading) return;
        const int row = m_list->row(item);
        // Rows outside m_entries are ignored; the stored name is trimmed, the list text is not.
        if (row >= 0 && row < static_cast<int>(m_entries.size()))
            m_entries[static_cast<size_t>(row)].style.name = item->text().trimmed();
        checkNames();
    });
    connect(m_look, &LookEditor::changed, this, [this] { storeCurrent(); });

    m_loading = true;
    for (const Entry& e : m_entries) {
        auto* item = new QListWidgetItem(e.style.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_loading = false;
    // Selecting row 0 shows it through currentRowChanged; the showCurrent call after it covers an
    // empty sheet by disabling the editor.
    if (!m_entries.empty()) m_list->setCurrentRow(0);
    showCurrent();
    checkNames();
    resize(700, 400);
}

void StylesDialog::addStyle() {
    storeCurrent();
    QSet<QString> taken;
    for (const Entry& e : m_entries)
        taken.insert(e.style.name.toLower());
    int n = 1;
    // Counts up from 1 past taken names, ignoring case: with Style1 and style2 taken, the new
    // style is Style3.
    while (taken.contains(tr("Style%1").arg(n).toLower()))
        ++n;
    // An empty look and an empty original name, so apply treats the style as new.
    m_entries.push_back({{tr("Style%1").arg(n), {}}, {}});
    m_loading = true;
    auto* item = new QListWidgetItem(m_entries.back().style.name, m_list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_loading = false;
    // The row change that follows calls storeCurrent again, which only writes the same values a
    // second time.
    m_list->setCurrentItem(item);
    checkNames();
}

void StylesDialog::removeCurrent() {
    if (m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return;
    const int row = m_current;
    // m_current is cleared before the row is taken, so the row change fired by takeItem cannot
    // store the editor into a shifted or erased entry.
    m_current = -1;
    m_entries.erase(m_entries.begin() + row);
    m_loading = true;
    delete m_list->takeItem(row);
    m_loading = false;
    // Whatever row the list now has current becomes the one shown, -1 when the list is empty.
    m_current = m_list->currentRow();
    showCurrent();
    checkNames();
}

void StylesDialog::showCurrent() {
    const bool any = m_current >= 0 && m_current < static_cast<int>(m_entries.size());
    m_look->setEnabled(any);
    // setLook may signal changed; m_loading keeps that from storing the look back at once.
    m_loading = true;
    m_look->setLook(any ? m_entries[static_cast<size_t>(m_current)].style.look : report::Look());
    m_loading = false;
}

void StylesDialog::storeCurrent() {
    // Does nothing while loading or when no row is current.
    if (m_loading || m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return;
    report::Look look = m_look->look();
    // A style without a fill writes none.
    if (look.fill == report::Color::None) look.fill.reset();
    m_entries[static_cast<size_t>(m_current)].style.look = look;
}

void StylesDialog::checkNames() {
    QStringList problems;
    QSet<QString> seen;
    for (const Entry& e : m_entries) {
        if (e.style.name.isEmpty())
            problems << tr("A style needs a name.");
        else if (seen.contains(e.style.name.toLower()))
            problems << tr("%1: the name is used twice.").arg(e.style.name);
        seen.insert(e.style.name.toLower());
    }
    problems.removeDuplicates();
    m_message->setText(problems.join(u'\n'));
    m_ok->setEnabled(problems.isEmpty());
}

bool StylesDialog::apply() {
    storeCurrent();
    std::vector<report::NamedStyle> sheet;
    for (const Entry& e : m_entries)
        sheet.push_back(e.style);
    // When writing fails, objects are left untouched and false comes back.
    if (!report::NamedStyle::writeAll(*m_report, sheet)) return false;
    // Objects follow their style: renamed, changed, or (removed) keep their look unnamed.
    m_report->Root()->ForEachDescendant([&](TfrxComponent* o) {
        const QString name = report::NamedStyle::styleNameOf(o);
        if (name.isEmpty()) return true;
        const Entry* entry = nullptr;
        // Objects are matched to entries by the name their style had when the dialog opened,
        // ignoring case; new entries never match, and the last match wins.
        for (const Entry& e : m_entries)
            if (!e.originalName.isEmpty() && e.originalName.compare(name, Qt::CaseInsensitive) == 0)
                entry = &e;
        if (entry) {
            const report::NamedStyle* before = report::NamedStyle::find(m_original, entry->originalName);
            // An entry with no original style, or one whose style now differs from it, is applied
            // to the object; an unchanged style leaves it alone.
            if (!before || *before != entry->style) report::NamedStyle::applyTo(o, &entry->style);
        } else if (report::NamedStyle::find(m_original, name)) {
            report::NamedStyle::applyTo(o, nullptr);
        }
        return true;
    });
    return true;
}

} // namespace tools
