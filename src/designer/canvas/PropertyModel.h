#pragma once

#include "MeasureUnit.h"
#include "PropertyCatalog.h"

#include <QAbstractItemModel>
#include <QList>

class TfrxComponent;
class TfrxReport;

// The properties of the selected objects as a two-level tree: groups ("Position", "Font")
// holding one row per property, with the caption in column 0 and the value in column 1.
// Values are read from the objects whenever asked, so the model never holds a stale copy;
// refresh() tells the views that the objects changed. Writing a value changes every object
// and then emits modelChanged once; writing what is already there changes nothing.
class PropertyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CaptionColumn, ValueColumn };
    enum Role {
        PropertyTypeRole = Qt::UserRole + 1, // int of canvas::PropertyType
        ChoicesRole,                         // QStringList of what a drop-down offers
        StoredValueRole,                     // the common stored value, empty when they differ
    };

    explicit PropertyModel(QObject* parent = nullptr);

    // Shows these objects' properties; the same kind of selection keeps its rows.
    void setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects);
    const QList<TfrxComponent*>& objects() const { return m_objects; }
    TfrxReport* report() const { return m_report; }
    // The objects changed elsewhere: every value is read again.
    void refresh();

    void setUnit(canvas::MeasureUnit unit);
    canvas::MeasureUnit unit() const { return m_unit; }

    // The value cell of a row, found by group and caption; invalid when there is none.
    QModelIndex valueIndex(const QString& group, const QString& caption) const;
    const canvas::PropertyInfo* propertyAt(const QModelIndex& index) const;
    // What a row shows; empty when the objects differ.
    QString displayValue(const QModelIndex& index) const;
    // Writes what the user typed (in the row's display form: words, the unit). Returns
    // whether any object changed; text that does not read as a value changes nothing.
    bool setText(const QModelIndex& index, const QString& text);
    // Writes a stored value (a colour number, "True") as the row's editor gives it.
    bool setStoredValue(const QModelIndex& index, const QString& value);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void modelChanged(const QString& undoText);
    // A value was refused, with the rule's message (a name already taken, ...).
    void refused(const QString& message);

private:
    struct Group {
        QString name;
        QList<int> rows; // indices into m_properties
    };
    void rebuildRows();
    QString commonValue(const canvas::PropertyInfo& info) const;
    QString commonDisplay(const canvas::PropertyInfo& info) const;
    bool write(const canvas::PropertyInfo& info, const QString& value);

    TfrxReport* m_report = nullptr;
    QList<TfrxComponent*> m_objects;
    QList<canvas::PropertyInfo> m_properties;
    QList<Group> m_groups;
    canvas::MeasureUnit m_unit = canvas::MeasureUnit::Centimetres;
};
