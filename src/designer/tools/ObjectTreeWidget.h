#pragma once

#include <QList>
#include <QTreeWidget>

class TfrxComponent;
class TfrxReport;

namespace tools {

// The report's pages with their bands and objects, as a tree. Items name objects by their
// place in the report (page index, then child indices), never by pointer: a reload of the
// report (undo, redo) replaces every object. Clicking an item asks for it to be shown and
// selected; renaming an item and ticking its box (visible) edit the report.
class ObjectTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ObjectTreeWidget(QWidget* parent = nullptr);

    // Rebuilds the tree from the report, keeping what was expanded.
    void setReport(TfrxReport* report);
    void rebuild();
    // Marks the items of these objects as selected, without asking for anything.
    void showSelection(const QList<TfrxComponent*>& objects);
    // The item of an object; null when the tree does not list it.
    QTreeWidgetItem* itemFor(const TfrxComponent* object) const;
    // The object an item stands for in the report as it is now; null when gone.
    TfrxComponent* objectAt(const QTreeWidgetItem* item) const;

signals:
    // The user picked an object (or a page: then object is the page itself).
    void objectChosen(int pageIndex, TfrxComponent* object);
    // The report changed through the tree (a name, visibility).
    void modelChanged(const QString& undoText);

private:
    void addChildren(QTreeWidgetItem* parent, TfrxComponent* object, QList<int> path);
    void onItemChanged(QTreeWidgetItem* item, int column);

    TfrxReport* m_report = nullptr;
    bool m_filling = false;
    bool m_inItemChanged = false;
    bool m_rebuildPending = false;
};

} // namespace tools
