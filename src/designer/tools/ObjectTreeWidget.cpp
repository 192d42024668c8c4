/*
 * Shows the report's pages and their report objects as a three-column tree (name, kind with band
 * detail, lock) and turns edits of names and check boxes into report changes. Each item stores
 * under kPathRole its chain of child indices from the report root, and page items also store their
 * number among pages; objectAt walks that path afresh and itemFor compares paths. rebuild
 * recreates every item from the report and restores expansion by path key. onItemChanged applies a
 * rename, lock or visibility change and emits modelChanged; m_filling mutes it during rebuild, and
 * m_inItemChanged with m_rebuildPending turn a rebuild asked for inside that signal into a queued
 * call.
 */
#include "ObjectTreeWidget.h"

#include "designer/canvas/ObjectCatalog.h"
#include "designer/canvas/PageLayout.h"
#include "designer/canvas/PropertyCatalog.h"
#include "report/AttributeNames.h"
#include "report/Exception.h"
#include "report/ObjectLock.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QHeaderView>
#include <QSet>

namespace tools {

namespace {

// Holds a QList<int> of child indices starting from the report root.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kPageRole = Qt::UserRole + 2; // a page's number among the report's pages

// Turns a path into a set key, for example {0, 2, 5} into "0.2.5".
QString pathKey(const QList<int>& path) {
    QStringList steps;
    for (int i : path)
        steps << QString::number(i);
    return steps.join(u'.');
}

// Walks up to the object with no parent, prepending each index, so the root gives an empty path
// and a page a single index, the same form rebuild and addChildren store.
QList<int> pathOf(const TfrxComponent* object) {
    QList<int> path;
    for (const TfrxComponent* o = object; o && o->Parent(); o = o->Parent())
        path.prepend(o->Parent()->IndexOfObject(o));
    return path;
}

QString kindText(const TfrxComponent* o) {
    // A palette caption wins; otherwise the short class name of the element.
    if (const canvas::PaletteEntry* e = canvas::paletteEntry(o->RawElementName())) return e->caption;
    return canvas::shortClassName(o->RawElementName());
}

// What a band prints for: its data set or group condition, shown beside its kind.
QString detailText(const TfrxComponent* o) {
    // Non-bands get no detail, so their kind column shows the kind alone; a band's condition takes
    // precedence over its data set name.
    if (canvas::kindOf(o) != canvas::ObjectKind::Band) return {};
    if (const QString condition = o->Prop(report::attr::Condition); !condition.isEmpty()) return condition;
    return o->DataSetName();
}

} // namespace

ObjectTreeWidget::ObjectTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ObjectTree"));
    setColumnCount(3);
    setHeaderLabels({tr("Object"), tr("Kind"), tr("Lock")});
    // The name column takes the free width, and the lock column fits its contents; with
    // stretchLastSection off the lock column does not widen.
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The names keep most of a narrow dock; long kinds are cut at the end.
    header()->setSectionResizeMode(1, QHeaderView::Interactive);
    // The kind column starts 110 pixels wide and the user may resize it.
    header()->resizeSection(1, 110);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts with the edit key or a click on an already selected item; only column 0 text
    // is read back.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setUniformRowHeights(true);
    // Only top-level (page) items carry kPageRole, so the click walks up to the page first; for a
    // page item objectAt returns the page itself.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QTreeWidgetItem* top = item;
        while (top->parent())
            top = top->parent();
        if (TfrxComponent* o = objectAt(item)) emit objectChosen(top->data(0, kPageRole).toInt(), o);
    });
    connect(this, &QTreeWidget::itemChanged, this, &ObjectTreeWidget::onItemChanged);
}

void ObjectTreeWidget::setReport(TfrxReport* report) {
    m_report = report;
    rebuild();
}

void ObjectTreeWidget::rebuild() {
    // The flag is cleared by every normal rebuild; inside onItemChanged's signal it is set and the
    // rebuild returns, leaving onItemChanged to queue it.
    m_rebuildPending = m_inItemChanged;
    if (m_rebuildPending) return;
    // Expanded branches stay expanded, by place.
    QSet<QString> expanded;
    // An empty tree means there is no earlier expansion to restore, so defaults apply instead; a
    // report without pages keeps the tree empty and defaults again next time.
    bool first = topLevelItemCount() == 0;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded()) expanded.insert(pathKey((*it)->data(0, kPathRole).value<QList<int>>()));
    // setCheckState and setText emit itemChanged while filling; m_filling keeps onItemChanged from
    // treating them as user edits.
    m_filling = true;
    clear();
    if (m_report) {
        TfrxComponent* root = m_report->Root();
        // pageNumber counts pages only, while the path uses the index among all root children; the
        // two differ when non-page objects come before pages.
        int pageNumber = 0;
        for (int i = 0; i < root->ObjectCount(); ++i) {
            auto* page = dynamic_cast<TfrxPage*>(root->Objects(i));
            if (!page) continue;
            auto* item = new QTreeWidgetItem(this);
            item->setData(0, kPageRole, pageNumber++);
            item->setText(0, page->Name());
            item->setText(1, canvas::shortClassName(page->RawElementName()));
            item->setData(0, kPathRole, QVariant::fromValue(QList<int>{i}));
            // Page items are neither editable nor checkable.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            addChildren(item, page, {i});
        }
    }
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const QString key = pathKey((*it)->data(0, kPathRole).value<QList<int>>());
        // At first the pages and their bands are open.
        (*it)->setExpanded(first ? (*it)->data(0, kPathRole).value<QList<int>>().size() < 2
                                 : expanded.contains(key));
    }
    m_filling = false;
}

void ObjectTreeWidget::addChildren(QTreeWidgetItem* parent, TfrxComponent* object, QList<int> path) {
    for (int i = 0; i < object->ObjectCount(); ++i) {
        TfrxComponent* child = object->Objects(i);
        // Skipped children still use up an index, so each path stays equal to the Objects(i) index
        // used by objectAt.
        if (!canvas::isReportObject(child)) continue;
        QList<int> childPath = path;
        childPath.append(i);
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, child->Name());
        const QString detail = detailText(child);
        item->setText(1, detail.isEmpty() ? kindText(child)
                                          : QStringLiteral("%1: %2").arg(kindText(child), detail));
        item->setData(0, kPathRole, QVariant::fromValue(childPath));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        // Pages of the Data kind give their objects no visibility box.
        const bool visibility = canvas::pageKindOf(canvas::pageOf(child)) != canvas::PageKind::Data;
        if (visibility) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        if (visibility) {
            item->setCheckState(0,
                                child->PropBool(report::attr::Visible, true) ? Qt::Checked : Qt::Unchecked);
            item->setToolTip(0, tr("Untick to hide the object in the printed report"));
        }
        // Every listed object gets a lock box state in column 2.
        item->setCheckState(2, report::ObjectLock::isLocked(child) ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(2, tr("Tick to keep the object from being moved or resized on the page"));
        addChildren(item, child, childPath);
    }
}

TfrxComponent* ObjectTreeWidget::objectAt(const QTreeWidgetItem* item) const {
    // The report is read again on every call; an index beyond the current children gives null, and
    // an empty path (the root itself) gives null too.
    if (!m_report || !item) return nullptr;
    TfrxComponent* o = m_report->Root();
    for (int i : item->data(0, kPathRole).value<QList<int>>()) {
        if (i < 0 || i >= o->ObjectCount()) return nullptr;
        o = o->Objects(i);
    }
    return o == m_report->Root() ? nullptr : o;
}

QTreeWidgetItem* ObjectTreeWidget::itemFor(const TfrxComponent* object) const {
    if (!object) return nullptr;
    const QList<int> path = pathOf(object);
    // A linear scan over all items comparing whole paths.
    for (QTreeWidgetItemIterator it(const_cast<ObjectTreeWidget*>(this)); *it; ++it)
        if ((*it)->data(0, kPathRole).value<QList<int>>() == path) return *it;
    return nullptr;
}

void ObjectTreeWidget::showSelection(const QList<TfrxComponent*>& objects) {
    // The blocker keeps the selection and expansion changes made here from emitting signals, so no
    // objectChosen or other request follows.
    const QSignalBlocker block(this);
    clearSelection();
    QTreeWidgetItem* current = nullptr;
    for (const TfrxComponent* o : objects)
        if (QTreeWidgetItem* item = itemFor(o)) {
            item->setSelected(true);
            // Ancestors are opened so each selected item can be seen; objects without an item are
            // passed over.
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            if (!current) current = item;
        }
    // Scrolls to the first object that has an item.
    if (current) scrollToItem(current);
}

void ObjectTreeWidget::onItemChanged(QTreeWidgetItem* item, int column) {
    // Kind edits in column 1 are ignored, as are changes made during rebuild.
    if (m_filling || (column != 0 && column != 2)) return;
    TfrxComponent* o = objectAt(item);
    if (!o) return;
    QString undoText;
    RunGuarded(this, [&] {
        if (column == 2) {
            const bool locked = item->checkState(2) == Qt::Checked;
            // An unchanged lock state records nothing.
            if (locked == report::ObjectLock::isLocked(o)) return;
            report::ObjectLock::setLocked(o, locked);
            undoText = locked ? tr("Lock") : tr("Unlock");
            return;
        }
        // Both name edits and column 0 check toggles reach here; the name is compared first, so a
        // toggle with the name unchanged falls through to visibility.
        const QString name = item->text(0).trimmed();
        if (name != o->Name()) {
            if (const QString problem = canvas::nameProblem(o, name); !problem.isEmpty()) {
                // Restoring the old text would re-enter this handler, so signals are blocked while
                // it is written back; the exception then leaves the lambda.
                const QSignalBlocker block(this);
                item->setText(0, o->Name());
                throw Exception(problem);
            }
            o->SetName(name);
            undoText = tr("Rename");
            return;
        }
        if (item->flags() & Qt::ItemIsUserCheckable) {
            const bool visible = item->checkState(0) == Qt::Checked;
            if (visible != o->PropBool(report::attr::Visible, true)) {
                // setPropertyValue is given a description of Visible as a Bool defaulting to True,
                // and only a true result records an undo step.
                canvas::PropertyInfo info;
                info.attribute = report::attr::Visible.toString();
                info.type = canvas::PropertyType::Bool;
                info.defaultValue = QStringLiteral("True");
                if (canvas::setPropertyValue(o, info,
                                             visible ? QStringLiteral("True") : QStringLiteral("False")))
                    undoText = visible ? tr("Show") : tr("Hide");
            }
        }
    });
    // No change, no signal.
    if (undoText.isEmpty()) return;
    // Recording the change asks for a rebuild, which must wait: the item is still in use.
    m_inItemChanged = true;
    emit modelChanged(undoText);
    m_inItemChanged = false;
    // Queued so the rebuild runs after this handler and the item's change processing have
    // returned.
    if (m_rebuildPending) QMetaObject::invokeMethod(this, &ObjectTreeWidget::rebuild, Qt::QueuedConnection);
}

} // namespace tools
