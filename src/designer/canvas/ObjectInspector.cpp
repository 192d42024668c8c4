/*
 * Builds the property panel: a bold title naming the selection, a tree view over a PropertyModel
 * edited through a PropertyDelegate, and a red message line for refused values. The model reads
 * and writes the objects. The inspector passes on the model's modelChanged signal with its undo
 * text and shows refusals. It also keeps each group's open or closed state and the caption width
 * across model resets. The delegate's "…" buttons call back into this class, which opens the
 * matching editor and writes the result through the model. refresh checks the shown objects
 * against the report tree first, so that deleted objects are dropped before anything reads them.
 */
#include "ObjectInspector.h"

#include "EditOperations.h"
#include "HighlightDialog.h"
#include "ObjectCatalog.h"
#include "PageLayout.h"
#include "PictureLoader.h"
#include "PropertyDelegate.h"
#include "PropertyModel.h"
#include "report/Report.h"

#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

using namespace canvas;

namespace {

// A page is named by its page kind. Any other page kind, and every object that is not a page,
// falls back to the short class name; for example, "TfrxMemoView" gives "Memo".
QString kindName(const TfrxComponent* o) {
    if (isPageObject(o)) {
        switch (pageKindOf(o)) {
        case PageKind::Report:
            return QObject::tr("Report page");
        case PageKind::Dialog:
            return QObject::tr("Dialog page");
        case PageKind::Data:
            return QObject::tr("Data page");
        default:
            break;
        }
    }
    return shortClassName(o->RawElementName());
}

} // namespace

ObjectInspector::ObjectInspector(QWidget* parent) : QWidget(parent) {
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("InspectorTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(6, 4, 6, 4);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_model = new PropertyModel(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("InspectorView"));
    m_view->setModel(m_model);
    m_delegate = new PropertyDelegate(m_view);
    // Each hook captures this. The delegate is parented to the view, which is a child of this
    // widget, so the hooks cannot outlive the inspector.
    m_delegate->editLongText = [this](const QModelIndex& index) { editLongText(index); };
    m_delegate->loadPicture = [this](const QModelIndex&) { loadPicture(); };
    m_delegate->editHighlights = [this](const QModelIndex&) { editHighlights(); };
    m_delegate->editExpression = [this](const QModelIndex& index) { editExpression(index); };
    m_view->setItemDelegate(m_delegate);
    m_view->setRootIsDecorated(true);
    m_view->setIndentation(12);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With CurrentChanged, moving onto a value cell, by key or through setCurrentIndex, opens its
    // editor at once. edit() below relies on this.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setTabKeyNavigation(true);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_view->header()->setStretchLastSection(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setColumnWidth(0, 150);
    // A click anywhere on a row edits its value.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // Only caption cells of property rows react here. Group rows are top-level, so their
        // parent is invalid, and value cells already start editing through the view's own
        // triggers.
        if (!index.parent().isValid() || index.column() != PropertyModel::CaptionColumn) return;
        const QModelIndex value = index.siblingAtColumn(PropertyModel::ValueColumn);
        m_view->setCurrentIndex(value);
        if (m_model->flags(value) & Qt::ItemIsEditable) m_view->edit(value);
    });

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("InspectorMessage"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setContentsMargins(6, 4, 6, 4);
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_message);

    // An accepted change clears any earlier refusal message and rebuilds the title, since the
    // change may have been to the name.
    connect(m_model, &PropertyModel::modelChanged, this, [this](const QString& text) {
        showMessage({});
        updateTitle();
        emit modelChanged(text);
    });
    connect(m_model, &PropertyModel::refused, this, &ObjectInspector::showMessage);
    // A new selection starts with every group open, except those the user closed.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        QSet<QString> closed;
        for (int g = 0; g < m_model->rowCount(); ++g)
            if (!m_view->isExpanded(m_model->index(g, 0)))
                closed.insert(m_model->index(g, 0).data().toString());
        m_view->setProperty("closedGroups", QStringList(closed.begin(), closed.end()));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const QStringList closed = m_view->property("closedGroups").toStringList();
        for (int g = 0; g < m_model->rowCount(); ++g) {
            const QModelIndex group = m_model->index(g, 0);
            // Group rows span both columns.
            m_view->setFirstColumnSpanned(g, {}, true);
            m_view->setExpanded(group, !closed.contains(group.data().toString()));
        }
        // Captions in full, while the values keep at least two fifths of the width.
        if (m_model->rowCount() > 0) {
            const QFontMetrics metrics(m_view->font());
            int wanted = 0;
            for (int g = 0; g < m_model->rowCount(); ++g) {
                const QModelIndex group = m_model->index(g, 0);
                for (int r = 0; r < m_model->rowCount(group); ++r)
                    wanted = std::max(
                        wanted, metrics.horizontalAdvance(m_model->index(r, 0, group).data().toString()));
            }
            wanted += 2 * m_view->indentation() + 16;
            m_view->setColumnWidth(0, std::clamp(wanted, 110, std::max(110, m_view->width() * 3 / 5)));
        }
    });
    updateTitle();
}

const QList<TfrxComponent*>& ObjectInspector::objects() const {
    return m_model->objects();
}

void ObjectInspector::setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects) {
    // The message is cleared only when the selection differs, so setting the same objects again
    // keeps a refusal visible.
    if (!sameObjects(objects, m_model->objects())) showMessage({});
    m_model->setObjects(report, objects);
    updateTitle();
}

void ObjectInspector::refresh() {
    // Objects deleted since they were shown (a page deleted, a reload) must not be read.
    const QList<TfrxComponent*>& shown = m_model->objects();
    // The set holds only the descendants of the root, not the root itself. With no report the set
    // stays empty, so every shown object is dropped.
    if (!shown.isEmpty()) {
        QSet<const TfrxComponent*> alive;
        if (TfrxReport* report = m_model->report())
            report->Root()->ForEachDescendant([&alive](TfrxComponent* o) {
                alive.insert(o);
                return true;
            });
        QList<TfrxComponent*> still;
        for (TfrxComponent* o : shown)
            if (alive.contains(o)) still.append(o);
        // When any shown object is gone, the model is given the survivors in place of a plain
        // re-read, and the method returns.
        if (still.size() != shown.size()) {
            m_model->setObjects(m_model->report(), still);
            updateTitle();
            return;
        }
    }
    m_model->refresh();
    updateTitle();
}

void ObjectInspector::setUnit(MeasureUnit unit) {
    m_model->setUnit(unit);
}

void ObjectInspector::updateTitle() {
    const QList<TfrxComponent*>& objects = m_model->objects();
    // A single object shows "Name — kind", for example "MasterData1 — MasterData". Several objects
    // show a count.
    if (objects.isEmpty())
        m_title->setText(tr("Nothing selected"));
    else if (objects.size() == 1)
        m_title->setText(QStringLiteral("%1 — %2").arg(objects.first()->Name(), kindName(objects.first())));
    else
        m_title->setText(tr("%n objects", nullptr, static_cast<int>(objects.size())));
}

void ObjectInspector::showMessage(const QString& text) {
    m_message->setText(text);
    // An empty text hides the label, so the line takes no space.
    m_message->setVisible(!text.isEmpty());
}

QString ObjectInspector::message() const {
    return m_message->text();
}

// Returns false when no row has this group and caption, as well as when the model did not take the
// value.
bool ObjectInspector::setValue(const QString& group, const QString& caption, const QString& value) {
    const QModelIndex index = m_model->valueIndex(group, caption);
    if (!index.isValid()) return false;
    return m_model->setText(index, value);
}

QString ObjectInspector::value(const QString& group, const QString& caption) const {
    return m_model->displayValue(m_model->valueIndex(group, caption));
}

QWidget* ObjectInspector::edit(const QString& group, const QString& caption) {
    const QModelIndex index = m_model->valueIndex(group, caption);
    if (!index.isValid()) return nullptr;
    m_view->scrollTo(index);
    // Becoming current opens the editor, as a click does.
    if (m_view->currentIndex() != index) m_view->setCurrentIndex(index);
    if (!m_delegate->openEditor()) m_view->edit(index);
    return m_delegate->openEditor();
}

bool ObjectInspector::loadPicture() {
    // After a load, the model is re-read directly rather than through refresh(), and one undo step
    // named "Load Picture" is emitted.
    if (!PictureLoader::chooseAndLoad(this, m_model->objects())) return false;
    showMessage({});
    m_model->refresh();
    emit modelChanged(tr("Load Picture"));
    return true;
}

bool ObjectInspector::editHighlights() {
    // Opens only when exactly one object is shown. Otherwise the method returns false without
    // opening anything.
    if (m_model->objects().size() != 1) return false;
    if (!HighlightDialog::edit(m_model->objects().first(), this, m_fieldProvider, m_sampleSource))
        return false;
    refresh();
    emit modelChanged(tr("Highlight"));
    return true;
}

void ObjectInspector::editExpression(const QModelIndex& index) {
    // A persistent index is used because the model may be reset while the modal dialog is open.
    // The at.isValid() check then keeps the result from being written to a row that no longer
    // exists.
    const QPersistentModelIndex at(index);
    const TfrxComponent* object = m_model->objects().size() == 1 ? m_model->objects().first() : nullptr;
    QString expression = at.data(Qt::EditRole).toString();
    const QString caption = index.siblingAtColumn(PropertyModel::CaptionColumn).data().toString();
    // With one object the target is its name and the row caption, for example "Memo1.Condition".
    // With several objects it is the caption alone, and no report object is passed.
    const QString target = object ? QStringLiteral("%1.%2").arg(object->Name(), caption) : caption;
    if (MemoEditorDialog::editExpression(this, expression, target, object, m_fieldProvider, m_sampleSource) &&
        at.isValid())
        m_model->setText(at, expression);
}

void ObjectInspector::editLongText(const QModelIndex& index) {
    const QPersistentModelIndex at(index);
    // Only the field provider is passed here. The sample source, value format and report object
    // are not set on this dialog.
    MemoEditorDialog dialog(this);
    if (m_model->objects().size() == 1) dialog.setTargetName(m_model->objects().first()->Name());
    dialog.setText(at.data(Qt::EditRole).toString());
    dialog.setFieldProvider(m_fieldProvider);
    if (dialog.exec() == QDialog::Accepted && at.isValid()) m_model->setText(at, dialog.text());
}
