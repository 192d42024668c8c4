/*
 * Presents the properties shared by a set of report objects as a two-level item tree and sends
 * edits back to every object in the set. setObjects works out the shared property list, and
 * rebuildRows groups it by group name. index and parent encode the tree in the internal id: 0
 * marks a group row, and g + 1 marks a property row under group g. data reads values from the
 * objects on every call and folds the selection into one value, or into an empty string when the
 * objects disagree. Edits pass through setData to setText or setStoredValue, which check the value
 * and call write; write refreshes the views and emits modelChanged.
 */
#include "PropertyModel.h"

#include "ObjectCatalog.h"
#include "ObjectStyle.h"
#include "PaperSizes.h"
#include "render/QtColor.h"
#include "report/NamedStyle.h"
#include "report/Report.h"

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

using namespace canvas;

namespace {

// Property indexes store their group's row plus one, so a property index can never carry this id.
constexpr quintptr kGroupId = 0;

// These types are shown as check boxes rather than text. They get a check state and no display
// text, and they are written as "True" or "False".
bool isCheck(PropertyType t) {
    return t == PropertyType::Bool || t == PropertyType::FontStyleBit || t == PropertyType::FrameSide;
}

// Rows match when each position has the same group, attribute, caption, type and measure. Other
// fields, such as enum labels, are not compared.
bool sameRows(const QList<PropertyInfo>& a, const QList<PropertyInfo>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].group != b[i].group || a[i].attribute != b[i].attribute || a[i].caption != b[i].caption ||
            a[i].type != b[i].type || a[i].measure != b[i].measure)
            return false;
    return true;
}

// Inset to 13 so the one-pixel outline stays inside the 14-pixel map. An invalid colour gets an
// empty square crossed by a diagonal.
QIcon swatch(const QColor& c) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    if (c.isValid()) p.setBrush(c);
    p.drawRect(0, 0, 13, 13);
    if (!c.isValid()) p.drawLine(0, 13, 13, 0);
    return QIcon(pixmap);
}

} // namespace

PropertyModel::PropertyModel(QObject* parent) : QAbstractItemModel(parent) {}

// When the report, the objects and the row layout all match, only dataChanged is emitted, so the
// view keeps its expanded groups, scroll position and selection.
void PropertyModel::setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects) {
    const QList<PropertyInfo> rows = commonProperties(objects);
    if (report == m_report && sameObjects(objects, m_objects) && sameRows(rows, m_properties)) {
        refresh();
        return;
    }
    // Other objects: every open editor closes with the reset, so none can write to them.
    beginResetModel();
    m_report = report;
    m_objects = objects;
    m_properties = rows;
    rebuildRows();
    endResetModel();
}

// Groups keep the order in which their names first appear. For example, properties in Position,
// Font, Position give Position [0, 2] and then Font [1]. Each property costs a linear search over
// the groups.
void PropertyModel::rebuildRows() {
    m_groups.clear();
    for (int i = 0; i < m_properties.size(); ++i) {
        const QString& name = m_properties[i].group;
        auto it =
            std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.name == name; });
        if (it == m_groups.end()) {
            m_groups.append({name, {}});
            it = m_groups.end() - 1;
        }
        it->rows.append(i);
    }
}

// Covers only the value column of each group, because captions and structure are unchanged. Empty
// groups are skipped, since index(n - 1) would then be invalid.
void PropertyModel::refresh() {
    for (int g = 0; g < m_groups.size(); ++g) {
        const QModelIndex parent = index(g, 0);
        const int n = static_cast<int>(m_groups[g].rows.size());
        if (n > 0) emit dataChanged(index(0, ValueColumn, parent), index(n - 1, ValueColumn, parent));
    }
}

void PropertyModel::setUnit(MeasureUnit unit) {
    if (unit == m_unit) return;
    m_unit = unit;
    refresh();
}

// The first matching group and caption wins. The result uses the row's position within its group,
// not its position in m_properties.
QModelIndex PropertyModel::valueIndex(const QString& group, const QString& caption) const {
    for (int g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].name != group) continue;
        for (int r = 0; r < m_groups[g].rows.size(); ++r)
            if (m_properties[m_groups[g].rows[r]].caption == caption)
                return index(r, ValueColumn, index(g, 0));
    }
    return {};
}

// Gets the group back as id - 1 and rejects group rows and out-of-range rows. An index left over
// from before a reset therefore gives null instead of reading past the lists.
const PropertyInfo* PropertyModel::propertyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupId) return nullptr;
    const int g = static_cast<int>(index.internalId()) - 1;
    if (g < 0 || g >= m_groups.size() || index.row() >= m_groups[g].rows.size()) return nullptr;
    return &m_properties[m_groups[g].rows[index.row()]];
}

// An empty selection and a value that is empty on every object both return empty, just like
// disagreeing values, so callers cannot tell these cases apart.
QString PropertyModel::commonValue(const PropertyInfo& info) const {
    QString v;
    for (int i = 0; i < m_objects.size(); ++i) {
        const QString w = propertyValue(m_objects[i], info);
        if (i == 0)
            v = w;
        else if (w != v)
            return {};
    }
    return v;
}

// Compares the text as shown in the current unit. Two stored values that format the same, for
// example after rounding, count as equal here.
QString PropertyModel::commonDisplay(const PropertyInfo& info) const {
    QString v;
    for (int i = 0; i < m_objects.size(); ++i) {
        const QString w = displayText(m_objects[i], info, m_unit);
        if (i == 0)
            v = w;
        else if (w != v)
            return {};
    }
    return v;
}

QString PropertyModel::displayValue(const QModelIndex& index) const {
    const PropertyInfo* info = propertyAt(index);
    return info ? commonDisplay(*info) : QString();
}

// Property row r of group g gets internal id g + 1. For example, row 3 of group 2 gets id 3, and
// parent() turns that id back into group row 2.
QModelIndex PropertyModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column > ValueColumn) return {};
    if (!parent.isValid()) return row < m_groups.size() ? createIndex(row, column, kGroupId) : QModelIndex();
    if (parent.internalId() != kGroupId || parent.row() >= m_groups.size()) return {};
    if (row >= m_groups[parent.row()].rows.size()) return {};
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex PropertyModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupId) return {};
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, kGroupId);
}

// Only column 0 of a group row has children, so a group's value cell never expands.
int PropertyModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_groups.size());
    if (parent.internalId() != kGroupId || parent.column() != 0) return 0;
    return parent.row() < m_groups.size() ? static_cast<int>(m_groups[parent.row()].rows.size()) : 0;
}

int PropertyModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == CaptionColumn ? tr("Property") : tr("Value");
}

// Group rows are enabled but neither selectable nor editable. Check types get ItemIsUserCheckable
// instead of ItemIsEditable, so the view toggles them through CheckStateRole and opens no editor.
Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const {
    const PropertyInfo* info = propertyAt(index);
    if (!info) return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != ValueColumn || info->type == PropertyType::ReadOnly) return f;
    if (isCheck(info->type)) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant PropertyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.internalId() == kGroupId) {
        if (index.row() >= m_groups.size()) return {};
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == CaptionColumn ? m_groups[index.row()].name : QVariant();
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QBrush(QColor(236, 239, 244));
        default:
            return {};
        }
    }
    const PropertyInfo* info = propertyAt(index);
    if (!info) return {};
    if (index.column() == CaptionColumn) {
        if (role == Qt::DisplayRole) return info->caption;
        // The tooltip shows the attribute name from the file behind the caption.
        if (role == Qt::ToolTipRole) return info->attribute;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        if (isCheck(info->type)) return {};
        if (info->type == PropertyType::ReadOnly) {
            // Counts two characters of the stored text per byte and measures only the first
            // object. For example, a 20-character value shows as 10 bytes.
            const qsizetype bytes =
                m_objects.isEmpty() ? 0 : m_objects.first()->Prop(info->attribute).size() / 2;
            return tr("(binary data, %1 bytes)").arg(bytes);
        }
        if (info->type == PropertyType::Color) {
            // The first object's report decides whether the number is read as ARGB. When several
            // objects differ, the cell is blank; otherwise an unreadable value shows as "None".
            const QColor c = render::toQColor(commonValue(*info),
                                              !m_objects.isEmpty() && reportUsesArgb(m_objects.first()));
            if (m_objects.size() > 1 && commonValue(*info).isEmpty()) return {};
            return c.isValid() ? c.name().toUpper() : tr("None");
        }
        QString text = commonDisplay(*info);
        // Line breaks are shown as " ¶ " so the cell stays on one line. The unit is added only to
        // non-empty text, so differing values stay blank.
        if (info->type == PropertyType::MultiLineText) text.replace(u'\n', QStringLiteral(" ¶ "));
        if (info->measure != Measure::None && !text.isEmpty()) text += u' ' + unitSuffix(m_unit);
        return text;
    }
    case Qt::EditRole:
        // Editors start from the display text without the unit suffix, which is the same form that
        // setText compares against and parses.
        return commonDisplay(*info);
    case Qt::CheckStateRole: {
        if (!isCheck(info->type)) return {};
        const QString v = commonValue(*info);
        // Disagreeing values come back empty and so show as partially checked. "True" is matched
        // regardless of case, and any other value is unchecked.
        if (v.isEmpty()) return Qt::PartiallyChecked;
        return v.compare(u"True", Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole:
        // No swatch is drawn when several objects disagree, matching the blank text.
        if (info->type != PropertyType::Color || (m_objects.size() > 1 && commonValue(*info).isEmpty()))
            return {};
        return swatch(
            render::toQColor(commonValue(*info), !m_objects.isEmpty() && reportUsesArgb(m_objects.first())));
    case Qt::ForegroundRole:
        if (info->type == PropertyType::ReadOnly) return QBrush(Qt::gray);
        return {};
    case Qt::ToolTipRole:
        // What the file holds, for lengths shown in another unit.
        if (info->measure != Measure::None && m_objects.size() == 1)
            return tr("%1 = \"%2\" in the file")
                .arg(info->attribute, m_objects.first()->Prop(info->attribute));
        return {};
    case PropertyTypeRole:
        return static_cast<int>(info->type);
    case StoredValueRole:
        return commonValue(*info);
    case ChoicesRole: {
        QStringList choices;
        switch (info->type) {
        case PropertyType::Enum:
            choices = info->enumLabels;
            break;
        case PropertyType::PaperSize:
            for (const PaperSize& p : paperSizes())
                choices << p.name;
            choices << QStringLiteral("Custom");
            break;
        case PropertyType::StyleName:
            // Style and data-set lists start with an empty entry that stands for none.
            choices << QString();
            if (m_report)
                for (const report::NamedStyle& s : report::NamedStyle::readAll(*m_report))
                    choices << s.name;
            break;
        case PropertyType::DataSet:
            choices << QString();
            if (m_report)
                for (const TfrxDataSetItem& item : m_report->DataSets())
                    choices << item.DataSetName();
            break;
        default:
            return {};
        }
        const QString current = commonDisplay(*info);
        // A current value missing from the list is appended so the drop-down can still show it,
        // such as a style name the report no longer defines.
        if (!current.isEmpty() && !choices.contains(current)) choices << current;
        return choices;
    }
    default:
        return {};
    }
}

bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const PropertyInfo* info = propertyAt(index);
    if (!info || index.column() != ValueColumn) return false;
    // Check toggles become the stored words "True" or "False", and edit text goes through setText.
    // Any other role is refused.
    if (role == Qt::CheckStateRole && isCheck(info->type))
        return setStoredValue(index, value.toInt() == Qt::Checked ? QStringLiteral("True")
                                                                  : QStringLiteral("False"));
    if (role == Qt::EditRole) return setText(index, value.toString());
    return false;
}

bool PropertyModel::setText(const QModelIndex& index, const QString& text) {
    const PropertyInfo* info = propertyAt(index);
    if (!info || info->type == PropertyType::ReadOnly) return false;
    // What the row shows already is no change: a box the user only passed through writes nothing.
    if (text == commonDisplay(*info)) return false;
    const std::optional<QString> value = valueFromText(*info, text, m_unit);
    if (!value) {
        emit refused(tr("\"%1\" is not a value for %2").arg(text, info->caption));
        return false;
    }
    // The name is trimmed before it is checked against each object, and the first problem found
    // stops the write.
    if (info->attribute == u"Name" && info->type == PropertyType::Text)
        for (TfrxComponent* o : std::as_const(m_objects))
            if (const QString problem = nameProblem(o, value->trimmed()); !problem.isEmpty()) {
                emit refused(problem);
                return false;
            }
    return write(*info, *value);
}

// There is no comparison with the current value here; write itself returns false when no object
// changed.
bool PropertyModel::setStoredValue(const QModelIndex& index, const QString& value) {
    const PropertyInfo* info = propertyAt(index);
    if (!info || info->type == PropertyType::ReadOnly) return false;
    return write(*info, value);
}

bool PropertyModel::write(const PropertyInfo& info, const QString& value) {
    // A copy: the rows may be rebuilt by whoever hears the change.
    const PropertyInfo row = info;
    bool changed = false;
    for (TfrxComponent* o : std::as_const(m_objects))
        changed |= setPropertyValue(o, row, value);
    // When no object changed, there is no refresh and no modelChanged. Otherwise modelChanged is
    // emitted once, however many objects were written.
    if (!changed) return false;
    refresh();
    emit modelChanged(tr("Change %1").arg(row.caption));
    return true;
}
