/*
 * Hosts the page editor: a `PageScene` shown through a `PageView`, with rulers along two edges,
 * laid out in a 2×2 grid. The view reports gestures (insert, drop, delete, edit text, context
 * menu). The canvas turns them into `edit::` operations on the report model and then calls
 * `afterEdit`. `afterEdit` runs `refresh`, which rebuilds the scene and keeps the surviving
 * selection, then emits `modelChanged` with an undo caption. The selection is also remembered as
 * child-index paths plus class names, so `setPage` can restore it after the page object is
 * replaced by a reload. An attached inspector follows the selection, or the page itself when
 * nothing is selected.
 */
#include "PageCanvas.h"

#include "CanvasUnits.h"
#include "HighlightDialog.h"
#include "ObjectCatalog.h"
#include "ObjectClipboard.h"
#include "ObjectInspector.h"
#include "ObjectItem.h"
#include "PageScene.h"
#include "PageView.h"
#include "PictureLoader.h"
#include "Ruler.h"
#include "render/DisplayFormat.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QGridLayout>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

using namespace canvas;

PageCanvas::PageCanvas(QWidget* parent) : QWidget(parent) {
    m_scene = new PageScene(this);
    m_view = new PageView(m_scene, this);
    m_hRuler = new Ruler(Qt::Horizontal, m_view, this);
    m_vRuler = new Ruler(Qt::Vertical, m_view, this);
    // The corner widget fills the square where the two rulers meet, in the rulers' background
    // colour.
    auto* corner = new QWidget(this);
    corner->setFixedSize(Ruler::kThickness, Ruler::kThickness);
    corner->setAutoFillBackground(true);
    QPalette pal = corner->palette();
    pal.setColor(QPalette::Window, QColor(246, 247, 249));
    corner->setPalette(pal);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(m_view, 1, 1);
    // Focus given to the canvas goes to the view, which handles keys such as nudging and deleting.
    setFocusProxy(m_view);

    // The grid is visible from the start, at the view's grid step.
    m_scene->setGrid(m_view->gridStep(), true);

    connect(m_view, &PageView::edited, this, &PageCanvas::afterEdit);
    // The place-based copy of the selection is refreshed on every change, so a later setPage can
    // restore it.
    connect(m_view, &PageView::selectionChanged, this, [this] {
        rememberSelection();
        updateRulers();
        emit selectionChanged();
    });
    connect(m_view, &PageView::zoomChanged, this, &PageCanvas::zoomChanged);
    connect(m_view, &PageView::viewportMoved, this, &PageCanvas::updateRulers);
    connect(m_view, &PageView::cursorMoved, this, [this](const QPointF& p) {
        m_hRuler->setCursorPos(p.x());
        m_vRuler->setCursorPos(p.y());
    });
    connect(m_view, &PageView::insertRequested, this,
            [this](const QByteArray& cls, const QRectF& r) { insertAt(QString::fromLatin1(cls), r); });
    connect(m_view, &PageView::editTextRequested, this, [this](TfrxComponent* o) { editText(o); });
    connect(m_view, &PageView::loadPictureRequested, this, [this](TfrxComponent* o) { loadPicture(o); });
    connect(m_view, &PageView::deleteRequested, this, &PageCanvas::deleteSelection);
    connect(m_view, &PageView::dropRequested, this, &PageCanvas::dropDataField);
    connect(m_view, &PageView::contextMenuRequested, this, &PageCanvas::showContextMenu);
}

PageCanvas::~PageCanvas() {
    // The view outlives this object's own part while QWidget tears down the children.
    disconnect(m_view, nullptr, this, nullptr);
}

namespace {

// Gives the page's position among its parent's children, or -1 without a report, page or parent.
// Only this index is compared, never the page pointer.
int pageIndexOf(const TfrxReport* report, const TfrxPage* page) {
    return report && page && page->Parent() ? page->Parent()->IndexOfObject(page) : -1;
}

// Walks up from the object to the page, prepending each level's child index. Example: second child
// of the page's first band → [0, 1]. It returns empty if the chain ends before reaching the page,
// and also for the page itself.
QList<int> pathOf(const TfrxComponent* object, const TfrxComponent* page) {
    QList<int> path;
    for (const TfrxComponent* o = object; o && o != page; o = o->Parent()) {
        if (!o->Parent()) return {};
        path.prepend(o->Parent()->IndexOfObject(o));
    }
    return path;
}

// The reverse of pathOf. Any index out of range gives nullptr, and an empty path gives nullptr
// instead of the page, so a stale place never selects the page.
TfrxComponent* objectAt(TfrxComponent* page, const QList<int>& path) {
    TfrxComponent* o = page;
    for (int i : path) {
        if (!o || i < 0 || i >= o->ObjectCount()) return nullptr;
        o = o->Objects(i);
    }
    return o == page ? nullptr : o;
}

} // namespace

void PageCanvas::setPage(TfrxReport* report, TfrxPage* page) {
    // The previous page may already be destroyed (a reload): only places are used here.
    const QList<Place> keep = pageIndexOf(report, page) == m_pageIndex ? m_selectedPlaces : QList<Place>();
    m_report = report;
    m_page = page;
    // The view drops its old selection before the scene changes page, so it holds no objects from
    // the previous page.
    m_view->setSelection({}, false);
    m_scene->setPage(page);
    QList<TfrxComponent*> restore;
    if (page)
        for (const Place& place : keep)
            if (TfrxComponent* o = objectAt(page, place.path); o && o->RawElementName() == place.elementClass)
                restore.append(o);
    m_view->setSelection(restore, false);
    rememberSelection();
    updateRulers();
    emit selectionChanged();
}

void PageCanvas::rememberSelection() {
    m_pageIndex = pageIndexOf(m_report, m_page);
    m_selectedPlaces.clear();
    for (TfrxComponent* o : m_view->selection())
        // A deep copy: the class name may point into the bytes the report was read from.
        m_selectedPlaces.append(
            {pathOf(o, m_page), QByteArray(o->RawElementName().constData(), o->RawElementName().size())});
}

QString PageCanvas::selectionIdentity() const {
    QStringList places;
    for (TfrxComponent* o : m_view->selection()) {
        QStringList steps;
        // Each object becomes its dotted index path, and objects are joined by spaces. Example:
        // [0,1] and [2] → "0.1 2".
        for (int i : pathOf(o, m_page))
            steps << QString::number(i);
        places << steps.join(u'.');
    }
    return places.join(u' ');
}

int PageCanvas::drawnObjectCount() const {
    return m_scene->objectItemCount();
}

double PageCanvas::zoom() const {
    return m_view->zoom();
}

void PageCanvas::setZoom(double zoom) {
    m_view->setZoom(zoom);
}

void PageCanvas::fitPage() {
    if (!m_page) return;
    const QSizeF paper = m_scene->geometry().paper;
    const QSize vp = m_view->viewport()->size();
    // 24 pixels leave a 12-pixel margin on each side, and the smaller ratio keeps the whole sheet
    // in view. Example: viewport 800×600, paper 794×1123 → min(0.977, 0.513) = 0.513.
    const double z = std::min((vp.width() - 24) / paper.width(), (vp.height() - 24) / paper.height());
    m_view->setZoom(z);
    m_view->centerOn(QRectF(QPointF(0, 0), paper).center());
}

void PageCanvas::fitWidth() {
    if (!m_page) return;
    const QSizeF paper = m_scene->geometry().paper;
    // A page fitted to the width is usually taller than the viewport, so room is left for the
    // vertical scroll bar.
    const int scrollBar = m_view->verticalScrollBar()->sizeHint().width();
    m_view->setZoom((m_view->viewport()->width() - 24 - scrollBar) / paper.width());
    // Scrolls to the top strip of the paper with a 12-pixel margin.
    m_view->ensureVisible(QRectF(0, 0, paper.width(), 1), 12, 12);
}

void PageCanvas::zoomIn() {
    // Each step multiplies the zoom by 1.25, and zoomOut divides by the same factor, so the two
    // undo each other.
    m_view->setZoom(m_view->zoom() * 1.25);
}

void PageCanvas::zoomOut() {
    m_view->setZoom(m_view->zoom() / 1.25);
}

QList<TfrxComponent*> PageCanvas::selectedObjects() const {
    return m_view->selection();
}

void PageCanvas::setSelectedObjects(const QList<TfrxComponent*>& objects) {
    m_view->setSelection(objects);
}

bool PageCanvas::hasSelection() const {
    return !m_view->selection().isEmpty();
}

bool PageCanvas::canPaste() const {
    return m_page && !ObjectClipboard::instance().isEmpty();
}

void PageCanvas::selectAll() {
    // The objects of the page; bands only when there is nothing else.
    QList<TfrxComponent*> views, bands;
    if (m_page)
        m_page->ForEachDescendant([&](TfrxComponent* o) {
            // Only objects that have an item in the scene count.
            if (!m_scene->itemFor(o)) return true;
            (kindOf(o) == ObjectKind::Band ? bands : views).append(o);
            return true;
        });
    m_view->setSelection(views.isEmpty() ? bands : views);
}

void PageCanvas::copy() {
    if (!hasSelection()) return;
    ObjectClipboard::instance().copy(edit::outermost(m_view->selection()));
}

void PageCanvas::cut() {
    if (!hasSelection()) return;
    copy();
    // The selection is cleared before removal so the view holds no objects that are about to be
    // destroyed.
    const QList<TfrxComponent*> doomed = edit::outermost(m_view->selection());
    m_view->setSelection({});
    // An undo step is recorded only when removal actually changed the model.
    if (edit::remove(doomed)) afterEdit(tr("Cut"));
}

void PageCanvas::deleteSelection() {
    const QList<TfrxComponent*> doomed = edit::outermost(m_view->selection());
    if (doomed.isEmpty()) return;
    m_view->setSelection({});
    if (edit::remove(doomed)) afterEdit(tr("Delete"));
}

TfrxComponent* PageCanvas::pasteTarget(bool forBands) const {
    // Bands, and anything on a non-report page, go straight onto the page. Otherwise the first
    // selected band, or the band holding a selected object, is used. nullptr means the caller
    // chooses.
    if (forBands || pageKindOf(m_page) != PageKind::Report) return m_page;
    for (TfrxComponent* o : m_view->selection()) {
        if (kindOf(o) == ObjectKind::Band) return o;
        if (o->Parent() && kindOf(o->Parent()) == ObjectKind::Band) return o->Parent();
    }
    return nullptr;
}

void PageCanvas::paste() {
    if (!m_page || ObjectClipboard::instance().isEmpty()) return;
    // The copies are owned here until AddObject takes them; copies skipped below are destroyed
    // when the vector goes out of scope.
    std::vector<std::unique_ptr<TfrxComponent>> copies = ObjectClipboard::instance().takeCopies();
    QList<TfrxComponent*> pasted;
    const PageKind pageKind = pageKindOf(m_page);
    for (auto& c : copies) {
        const bool band = kindOf(c.get()) == ObjectKind::Band;
        // Bands and report objects belong on report pages, controls on dialogs.
        const bool control = kindOf(c.get()) == ObjectKind::DialogControl;
        // Data pages take nothing; dialog pages take only controls, and other pages take only
        // non-controls.
        if (pageKind == PageKind::Data || (pageKind == PageKind::Dialog) != control) continue;
        TfrxComponent* target = pasteTarget(band);
        if (!target) {
            // No band chosen: the first band, else the page itself.
            const QList<ObjectItem*> bands = m_scene->bands();
            target = bands.isEmpty() ? static_cast<TfrxComponent*>(m_page) : bands.first()->object();
        }
        // Names stay unique in the report; the copy of an object that is still there
        // moves a little, so that both can be seen.
        edit::makeNamesUnique(c.get(), m_page);
        bool overlaps = false;
        for (int i = 0; i < target->ObjectCount(); ++i) {
            const TfrxComponent* s = target->Objects(i);
            // A copy counts as on top of an original when a child of the target has the same class
            // and a left and top within 0.01 of it.
            overlaps |= s->RawElementName() == c->RawElementName() &&
                        std::abs(s->Left() - c->Left()) < 0.01 && std::abs(s->Top() - c->Top()) < 0.01;
        }
        TfrxComponent* added = nullptr;
        if (band) {
            const QList<ObjectItem*> bands = m_scene->bands();
            // The lowest band bottom is measured before the new band is added, so the new band is
            // not measured against itself.
            double bottom = 0;
            for (ObjectItem* b : bands)
                bottom = std::max(bottom, b->object()->Top() + b->object()->Height());
            added = target->AddObject(std::move(c));
            // A pasted band goes 5 mm below the lowest band, or to the top when the page has none.
            edit::setBox(added, QRectF(added->Left(), bands.isEmpty() ? 0 : bottom + mmToPx(5),
                                       added->Width(), added->Height()));
        } else {
            added = target->AddObject(std::move(c));
            QRectF box(added->Left(), added->Top(), added->Width(), added->Height());
            if (overlaps) box.translate(mmToPx(2), mmToPx(2));
            // A copy from a taller or wider band stays inside the band it lands in.
            if (kindOf(target) == ObjectKind::Band) {
                // Clamped into the band. Example: band 50 high, box top 80 and height 20 → top 30.
                // A box taller than the band goes to 0.
                box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, target->Height() - box.height())));
                box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, target->Width() - box.width())));
            }
            edit::setBox(added, box);
        }
        // Rebind by name where this run has the data set.
        auto rebind = [](TfrxComponent* o) {
            const QString name = o->Prop(report::attr::DataSetName);
            if (!name.isEmpty() && !o->DataSet())
                if (TfrxReport* r = o->Report())
                    for (const TfrxDataSetItem& item : r->DataSets())
                        if (item.DataSet && sameText(item.DataSet->UserName(), name)) {
                            // The DataSet attribute is read before SetDataSet and written back
                            // afterwards, so the copied attribute text survives the rebinding.
                            const QString dsAttr = o->Prop(report::attr::DataSet);
                            o->SetDataSet(item.DataSet);
                            if (!dsAttr.isEmpty()) o->SetProp(report::attr::DataSet.toString(), dsAttr);
                            break;
                        }
            return true;
        };
        rebind(added);
        added->ForEachDescendant(rebind);
        pasted.append(added);
    }
    // When every copy was skipped, nothing is recorded and the selection stays.
    if (pasted.isEmpty()) return;
    afterEdit(tr("Paste"));
    // Selecting after afterEdit means the selection refers to items of the rebuilt scene.
    m_view->setSelection(pasted);
}

void PageCanvas::showContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    const QList<TfrxComponent*> sel = m_view->selection();
    const bool any = !sel.isEmpty(), several = sel.size() > 1;
    const bool oneBand = sel.size() == 1 && kindOf(sel.first()) == ObjectKind::Band;
    // Text editing is offered for one memo or dialog control; highlights only for a memo.
    const bool oneText = sel.size() == 1 && (kindOf(sel.first()) == ObjectKind::Memo ||
                                             kindOf(sel.first()) == ObjectKind::DialogControl);
    // The object is captured by value when the menu is built, so the action edits that object even
    // if the selection changes first.
    if (oneText) menu.addAction(tr("Edit &Text…"), this, [this, o = sel.first()] { editText(o); });
    if (oneText && kindOf(sel.first()) == ObjectKind::Memo)
        menu.addAction(tr("&Highlight…"), this, [this, o = sel.first()] { editHighlights(o); });
    menu.addAction(tr("Cu&t"), this, &PageCanvas::cut)->setEnabled(any);
    menu.addAction(tr("&Copy"), this, &PageCanvas::copy)->setEnabled(any);
    menu.addAction(tr("&Paste"), this, &PageCanvas::paste)->setEnabled(canPaste());
    menu.addAction(tr("&Delete"), this, &PageCanvas::deleteSelection)->setEnabled(any);
    menu.addSeparator();
    menu.addAction(tr("Bring to &Front"), this, &PageCanvas::bringToFront)->setEnabled(any);
    menu.addAction(tr("Send to &Back"), this, &PageCanvas::sendToBack)->setEnabled(any);
    if (oneBand) {
        menu.addAction(tr("Move Band &Up"), this, &PageCanvas::moveBandUp);
        menu.addAction(tr("Move Band Do&wn"), this, &PageCanvas::moveBandDown);
    }
    QMenu* align = menu.addMenu(tr("&Align"));
    // Aligning and size matching need two or more objects; the submenus stay visible but disabled
    // otherwise.
    align->setEnabled(several);
    const QList<QPair<QString, edit::Alignment>> alignments = {
        {tr("Left Edges"), edit::Alignment::Lefts},
        {tr("Right Edges"), edit::Alignment::Rights},
        {tr("Top Edges"), edit::Alignment::Tops},
        {tr("Bottom Edges"), edit::Alignment::Bottoms},
        {tr("Horizontal Centres"), edit::Alignment::HorizontalCentres},
        {tr("Vertical Centres"), edit::Alignment::VerticalCentres}};
    for (const auto& [text, how] : alignments)
        align->addAction(text, this, [this, how = how] { alignSelection(how); });
    QMenu* size = menu.addMenu(tr("Same &Size"));
    size->setEnabled(several);
    size->addAction(tr("Width"), this, [this] { matchSelectionSize(edit::SizeMatch::Width); });
    size->addAction(tr("Height"), this, [this] { matchSelectionSize(edit::SizeMatch::Height); });
    size->addAction(tr("Both"), this, [this] { matchSelectionSize(edit::SizeMatch::Both); });
    menu.addSeparator();
    QAction* snap = menu.addAction(tr("S&nap to Grid"), this, [this](bool on) { setSnapToGrid(on); });
    snap->setCheckable(true);
    snap->setChecked(snapToGrid());
    menu.addAction(tr("Select &All"), this, &PageCanvas::selectAll);
    // exec blocks until the menu closes; the actions run before it returns.
    menu.exec(globalPos);
}

void PageCanvas::beginInsert(const QString& elementClass) {
    m_view->beginInsert(elementClass.toLatin1());
}

void PageCanvas::cancelInsert() {
    m_view->cancelInsert();
}

QString PageCanvas::pendingInsert() const {
    return QString::fromLatin1(m_view->pendingInsert());
}

void PageCanvas::setSnapToGrid(bool on) {
    m_view->setSnapToGrid(on);
}

bool PageCanvas::snapToGrid() const {
    return m_view->snapToGrid();
}

void PageCanvas::setGridVisible(bool on) {
    m_scene->setGrid(m_view->gridStep(), on);
}

void PageCanvas::alignSelection(edit::Alignment how) {
    if (edit::align(m_view->selection(), how)) afterEdit(tr("Align"));
}

void PageCanvas::matchSelectionSize(edit::SizeMatch how) {
    if (edit::matchSize(m_view->selection(), how)) afterEdit(tr("Same Size"));
}

void PageCanvas::bringToFront() {
    if (edit::bringToFront(m_view->selection())) afterEdit(tr("Bring to Front"));
}

void PageCanvas::sendToBack() {
    if (edit::sendToBack(m_view->selection())) afterEdit(tr("Send to Back"));
}

void PageCanvas::moveBandUp() {
    const QList<TfrxComponent*> s = m_view->selection();
    // Only a single selected band can move; afterEdit runs only when edit::moveBand reports a
    // change.
    if (s.size() == 1 && kindOf(s.first()) == ObjectKind::Band && edit::moveBand(s.first(), true))
        afterEdit(tr("Move Band Up"));
}

void PageCanvas::moveBandDown() {
    const QList<TfrxComponent*> s = m_view->selection();
    if (s.size() == 1 && kindOf(s.first()) == ObjectKind::Band && edit::moveBand(s.first(), false))
        afterEdit(tr("Move Band Down"));
}

void PageCanvas::nudgeSelection(double dx, double dy) {
    m_view->nudge(dx, dy);
}

bool PageCanvas::editText(TfrxComponent* object) {
    if (!object) return false;
    MemoEditorDialog dialog(this);
    dialog.setTargetName(object->Name());
    dialog.setText(edit::memoText(object));
    dialog.setReportObject(object);
    dialog.setFieldProvider(m_fieldProvider);
    dialog.setValueFormat(render::DisplayFormat::of(object));
    dialog.setSampleSource(m_sampleSource);
    // A cancelled dialog or unchanged text leaves the model alone and records no undo step.
    if (dialog.exec() != QDialog::Accepted) return false;
    if (!edit::setMemoText(object, dialog.text())) return false;
    afterEdit(tr("Edit Text"));
    return true;
}

bool PageCanvas::editHighlights(TfrxComponent* object) {
    if (!object || !HighlightDialog::edit(object, this, m_fieldProvider, m_sampleSource)) return false;
    afterEdit(tr("Highlight"));
    return true;
}

bool PageCanvas::loadPicture(TfrxComponent* object) {
    if (!object || !PictureLoader::chooseAndLoad(this, {object})) return false;
    afterEdit(tr("Load Picture"));
    return true;
}

TfrxComponent* PageCanvas::insertAt(const QString& elementClass, const QRectF& sceneRect) {
    if (!m_page) return nullptr;
    const QByteArray cls = elementClass.toLatin1();
    const PageKind kind = pageKindOf(m_page);
    TfrxComponent* added = nullptr;
    if (isBandClass(cls)) {
        if (kind != PageKind::Report) return nullptr;
        // Where the bands were, to put them back when the setup is cancelled.
        QList<QPair<TfrxComponent*, double>> tops;
        // Every page child's top is recorded before insertBand, because inserting a band may move
        // the others.
        for (int i = 0; i < m_page->ObjectCount(); ++i)
            tops.append({m_page->Objects(i), m_page->Objects(i)->Top()});
        added = edit::insertBand(m_page, cls);
        // When the setup callback declines, the band is removed and the moved bands are put back.
        // Only refresh runs here, so no modelChanged and no undo step are produced.
        if (added && m_bandSetup && !m_bandSetup(added)) {
            edit::remove({added});
            for (const auto& [band, top] : tops)
                if (band->Top() != top) band->SetTop(top);
            refresh();
            return nullptr;
        }
    } else {
        const PaletteEntry* entry = paletteEntry(cls);
        // A palette entry must match the page: controls only on dialogs, report objects elsewhere.
        // A class without an entry passes this test.
        if (entry && entry->dialogControl != (kind == PageKind::Dialog)) return nullptr;
        if (kind == PageKind::Data) return nullptr;
        QSizeF size = sceneRect.size();
        // A click, or a drag under 4 pixels both ways, takes the default size: the palette
        // entry's, else 25 × 5 mm.
        if (size.width() < 4 && size.height() < 4)
            size = entry ? entry->defaultSize : QSizeF(mmToPx(25), mmToPx(5));
        const double grid = m_view->snapToGrid() ? m_view->gridStep() : 0;
        // Snapping rounds to the nearest grid line. Example: grid 10, x 23 → 20; a grid of 0
        // leaves values as they are.
        auto snapped = [grid](double v) { return grid > 0 ? std::round(v / grid) * grid : v; };
        // Into the band under the point; objects outside every band go onto the page.
        TfrxComponent* container = m_page;
        QPointF origin = m_scene->geometry().printable.topLeft();
        if (kind == PageKind::Report)
            if (ObjectItem* band = m_scene->bandAt(sceneRect.topLeft())) {
                container = band->object();
                origin = band->scenePos();
            }
        // Coordinates become relative to the container: the band's scene position, or the
        // printable area's corner for the page.
        const QPointF at = sceneRect.topLeft() - origin;
        QRectF box(snapped(at.x()), snapped(at.y()), size.width(), size.height());
        // A drawn box snaps at both corners, so that its size is whole grid steps too.
        if (grid > 0 && size == sceneRect.size()) {
            box.setRight(std::max(box.left() + grid, snapped(at.x() + size.width())));
            box.setBottom(std::max(box.top() + grid, snapped(at.y() + size.height())));
        }
        added = edit::insertObject(container, cls, box, m_defaultFont);
    }
    if (!added) return nullptr;
    const PaletteEntry* e = paletteEntry(cls);
    afterEdit(tr("Insert %1").arg(e ? e->caption : shortClassName(cls)));
    m_view->setSelection({added});
    return added;
}

bool PageCanvas::dropDataField(const QByteArray& payload, const QPointF& scenePos) {
    if (!m_page || pageKindOf(m_page) != PageKind::Report) return false;
    const QString text = QString::fromUtf8(payload);
    const qsizetype nl = text.indexOf(u'\n');
    // The payload is "table" or "table\nfield". Example: "Orders\nCity" → table Orders, field
    // City. A payload with no table is rejected.
    const QString table = (nl < 0 ? text : text.left(nl)).trimmed();
    const QString field = nl < 0 ? QString() : text.mid(nl + 1).trimmed();
    if (table.isEmpty()) return false;
    TfrxComponent* added = nullptr;
    if (field.isEmpty()) {
        // With no field, the table is dropped onto the page itself wherever the drop point was.
        added = edit::dropTable(m_page, table);
    } else {
        TfrxComponent* container = m_page;
        QPointF origin = m_scene->geometry().printable.topLeft();
        if (ObjectItem* band = m_scene->bandAt(scenePos)) {
            container = band->object();
            origin = band->scenePos();
        }
        QPointF at = scenePos - origin;
        if (m_view->snapToGrid()) {
            const double g = m_view->gridStep();
            // Snapping here rounds to the grid as insertAt does, but only the drop point is
            // snapped.
            at = QPointF(std::round(at.x() / g) * g, std::round(at.y() / g) * g);
        }
        added = edit::dropField(container, table, field, at, m_defaultFont);
    }
    if (!added) return false;
    afterEdit(field.isEmpty() ? tr("Insert Data Band") : tr("Insert Field"));
    m_view->setSelection({added});
    return true;
}

QPointF PageCanvas::sceneToViewport(const QPointF& scenePos) const {
    return m_view->mapFromScene(scenePos);
}

void PageCanvas::afterEdit(const QString& undoText) {
    // The scene is rebuilt before modelChanged goes out, so listeners see items that match the
    // model.
    refresh();
    emit modelChanged(undoText);
}

void PageCanvas::setUnit(MeasureUnit unit) {
    m_unit = unit;
    m_hRuler->setUnit(unit);
    m_vRuler->setUnit(unit);
    if (m_inspector) m_inspector->setUnit(unit);
}

void PageCanvas::connectInspector(ObjectInspector* inspector) {
    m_inspector = inspector;
    inspector->setUnit(m_unit);
    auto show = [this, inspector] {
        QList<TfrxComponent*> objects = selectedObjects();
        // With nothing selected, the inspector shows the page itself.
        if (objects.isEmpty() && m_page) objects = {m_page};
        inspector->setObjects(m_report, objects);
    };
    connect(this, &PageCanvas::selectionChanged, inspector, show);
    connect(this, &PageCanvas::modelChanged, inspector, show);
    // Inspector edits only refresh the canvas; no modelChanged is emitted from this side.
    connect(inspector, &ObjectInspector::modelChanged, this, &PageCanvas::refresh);
    // Fills the inspector once immediately, rather than waiting for the first selection change.
    show();
}

void PageCanvas::refresh() {
    // The model changed: rebuild the items, keeping the selection that still exists.
    const QList<TfrxComponent*> before = m_view->selection();
    // Live objects are collected before the rebuild, so deleted objects, whose pointers may
    // dangle, are compared by address only and never dereferenced.
    QSet<const TfrxComponent*> alive;
    if (m_page)
        m_page->ForEachDescendant([&alive](TfrxComponent* o) {
            alive.insert(o);
            return true;
        });
    QList<TfrxComponent*> keep;
    for (TfrxComponent* o : before)
        if (alive.contains(o)) keep.append(o);
    m_scene->rebuild();
    // The second argument is true only when some selected object vanished, i.e. when the kept list
    // differs from the old one.
    m_view->setSelection(keep, !sameObjects(keep, before));
    rememberSelection();
    updateRulers();
}

void PageCanvas::updateRulers() {
    // Rulers read zero at the printable area's corner, not at the paper's edge.
    const QPointF origin = m_scene->geometry().printable.topLeft();
    m_hRuler->setOrigin(origin.x());
    m_vRuler->setOrigin(origin.y());
    QRectF extent;
    for (TfrxComponent* o : m_view->selection())
        if (ObjectItem* item = m_scene->itemFor(o))
            extent |= item->mapRectToScene(item->objectRect().normalized());
    // With nothing selected the extent is null, and start equals end, which gives an empty
    // highlight.
    m_hRuler->setHighlight(extent.left(), extent.isNull() ? extent.left() : extent.right());
    m_vRuler->setHighlight(extent.top(), extent.isNull() ? extent.top() : extent.bottom());
}
