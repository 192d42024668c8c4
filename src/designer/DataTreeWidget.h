#pragma once

#include <QTreeWidget>

class TfrxReport;

// The data tree: the report's data-set list entries that are bound to a dataset, each with
// its field names. Fields and tables can be dragged onto the page canvas.
class TDataTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr char MimeType[] = "application/x-orlinde-datafield";

    explicit TDataTreeWidget(QWidget* Parent = nullptr);

    // Rebuilds the tree from the report, keeping which tables were expanded.
    void Fill(const TfrxReport* Report);
    bool SortFields() const { return FSortFields; }
    void SetSortFields(bool Value);

    // The tables and their fields as shown, for the memo editor's field list.
    QList<QPair<QString, QStringList>> Tables() const;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& Items) const override;
    QStringList mimeTypes() const override;

private:
    const TfrxReport* FReport = nullptr;
    bool FSortFields = false;
};
