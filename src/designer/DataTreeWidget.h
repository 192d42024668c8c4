#pragma once

#include <QTreeWidget>

class TfrxReport;

// The data tree: the report's data-set list entries that are bound to a dataset, each with
// its field names. Fields and tables can be dragged onto the page canvas.
class DataTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit DataTreeWidget(QWidget* parent = nullptr);

    // Rebuilds the tree from the report, keeping which tables were expanded.
    void fill(const TfrxReport* report);
    bool sortFields() const { return m_sortFields; }
    void setSortFields(bool on);

    // The tables and their fields as shown, for the memo editor's field list.
    QList<QPair<QString, QStringList>> tables() const;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    const TfrxReport* m_report = nullptr;
    bool m_sortFields = false;
};
