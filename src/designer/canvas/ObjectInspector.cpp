#include "ObjectInspector.h"

#include "ColorButton.h"
#include "ObjectCatalog.h"
#include "ObjectStyle.h"
#include "report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace canvas;

namespace {

QString rowKey(const QString& group, const QString& caption) {
    return group + u'/' + caption;
}

// Spin boxes in a scrolling list must not take the wheel from it.
template <typename Spin> void ignoreWheelUnlessFocused(Spin* spin) {
    spin->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

ObjectInspector::ObjectInspector(QWidget* parent) : QWidget(parent) {
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(6, 4, 6, 4);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setRootIsDecorated(true);
    m_tree->setIndentation(12);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_tree, 1);
    rebuild();
}

void ObjectInspector::setObjects(TfrxReport* report, const QList<TfrxComponent*>& objects) {
    m_report = report;
    m_objects = objects;
    rebuild();
}

void ObjectInspector::refresh() {
    rebuild();
}

QString ObjectInspector::commonValue(const PropertyInfo& info) const {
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

void ObjectInspector::rebuild() {
    m_rebuildQueued = false;
    const int scroll = m_tree->verticalScrollBar()->value();
    QSet<QString> collapsed;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (!m_tree->topLevelItem(i)->isExpanded()) collapsed.insert(m_tree->topLevelItem(i)->text(0));
    m_tree->clear();
    m_rows = commonProperties(m_objects);
    if (m_objects.isEmpty())
        m_title->setText(tr("Nothing selected"));
    else if (m_objects.size() == 1)
        m_title->setText(QStringLiteral("%1 — %2").arg(m_objects.first()->Name(),
                                                       shortClassName(m_objects.first()->RawElementName())));
    else
        m_title->setText(tr("%n objects", nullptr, static_cast<int>(m_objects.size())));

    QHash<QString, QTreeWidgetItem*> groups;
    for (const PropertyInfo& info : std::as_const(m_rows)) {
        QTreeWidgetItem*& group = groups[info.group];
        if (!group) {
            group = new QTreeWidgetItem(m_tree, {info.group});
            group->setFirstColumnSpanned(true);
            QFont f = group->font(0);
            f.setBold(true);
            group->setFont(0, f);
            group->setBackground(0, QColor(236, 239, 244));
            group->setExpanded(!collapsed.contains(info.group));
        }
        auto* item = new QTreeWidgetItem(group, {info.caption});
        item->setToolTip(0, info.attribute);
        if (QWidget* editor = createEditor(info, commonValue(info))) {
            editor->setObjectName(rowKey(info.group, info.caption));
            m_tree->setItemWidget(item, 1, editor);
        }
    }
    m_tree->verticalScrollBar()->setValue(scroll);
}

QWidget* ObjectInspector::createEditor(const PropertyInfo& info, const QString& value) {
    const PropertyInfo row = info;
    switch (info.type) {
    case PropertyType::Bool:
    case PropertyType::FontStyleBit:
    case PropertyType::FrameSide: {
        auto* box = new QCheckBox;
        box->setChecked(value.compare(u"True", Qt::CaseInsensitive) == 0);
        if (value.isEmpty() && m_objects.size() > 1)
            box->setTristate(true), box->setCheckState(Qt::PartiallyChecked);
        connect(box, &QCheckBox::clicked, this,
                [this, row](bool on) { commit(row, on ? QStringLiteral("True") : QStringLiteral("False")); });
        return box;
    }
    case PropertyType::Number:
    case PropertyType::FontSize: {
        auto* spin = new QDoubleSpinBox;
        spin->setDecimals(info.type == PropertyType::FontSize ? 1 : 3);
        spin->setRange(info.type == PropertyType::FontSize ? 1 : -100000, 100000);
        spin->setKeyboardTracking(false);
        spin->setFrame(false);
        ignoreWheelUnlessFocused(spin);
        if (!value.isEmpty())
            spin->setValue(QString(value).replace(u',', u'.').toDouble());
        else
            spin->setSpecialValueText(QStringLiteral(" ")), spin->setValue(spin->minimum());
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, row, spin] {
            if (spin->value() == spin->minimum() && !spin->specialValueText().isEmpty()) return;
            commit(row, QString::number(spin->value(), 'g', 12));
        });
        return spin;
    }
    case PropertyType::Integer: {
        auto* spin = new QSpinBox;
        spin->setRange(-1000000, 1000000);
        spin->setKeyboardTracking(false);
        spin->setFrame(false);
        ignoreWheelUnlessFocused(spin);
        spin->setValue(value.toInt());
        connect(spin, &QSpinBox::editingFinished, this,
                [this, row, spin] { commit(row, QString::number(spin->value())); });
        return spin;
    }
    case PropertyType::Enum: {
        auto* combo = new QComboBox;
        combo->addItems(info.enumValues);
        if (!value.isEmpty() && !info.enumValues.contains(value)) combo->addItem(value);
        combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findText(value));
        connect(combo, &QComboBox::activated, this,
                [this, row, combo](int) { commit(row, combo->currentText()); });
        return combo;
    }
    case PropertyType::Color: {
        auto* button = new ColorButton;
        button->setValue(value, !m_objects.isEmpty() && reportUsesArgb(m_objects.first()));
        connect(button, &ColorButton::valueChosen, this, [this, row](const QString& v) { commit(row, v); });
        return button;
    }
    case PropertyType::FontName: {
        auto* combo = new QFontComboBox;
        combo->setEditable(true);
        combo->setCurrentText(value);
        connect(combo, &QComboBox::activated, this,
                [this, row, combo](int) { commit(row, combo->currentText()); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, row, combo] { commit(row, combo->currentText()); });
        return combo;
    }
    case PropertyType::DataSet: {
        auto* combo = new QComboBox;
        combo->addItem(QString());
        if (m_report)
            for (const TfrxDataSetItem& item : m_report->DataSets())
                combo->addItem(item.DataSetName());
        if (!value.isEmpty() && combo->findText(value) < 0) combo->addItem(value);
        combo->setCurrentIndex(combo->findText(value));
        connect(combo, &QComboBox::activated, this,
                [this, row, combo](int) { commit(row, combo->currentText()); });
        return combo;
    }
    case PropertyType::MultiLineText: {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* line = new QLineEdit(box);
        line->setFrame(false);
        line->setText(value);
        const bool multiLine = value.contains(u'\n');
        line->setReadOnly(multiLine);
        if (multiLine) line->setText(QString(value).replace(u'\n', QStringLiteral(" ¶ ")));
        auto* more = new QToolButton(box);
        more->setText(QStringLiteral("…"));
        more->setToolTip(tr("Edit the text"));
        layout->addWidget(line, 1);
        layout->addWidget(more);
        connect(line, &QLineEdit::editingFinished, this, [this, row, line] {
            if (!line->isReadOnly()) commit(row, line->text());
        });
        connect(more, &QToolButton::clicked, this, [this, row, value] {
            MemoEditorDialog dialog(this);
            if (m_objects.size() == 1) dialog.setTargetName(m_objects.first()->Name());
            dialog.setText(value);
            dialog.setFieldProvider(m_fieldProvider);
            if (dialog.exec() == QDialog::Accepted) commit(row, dialog.text());
        });
        return box;
    }
    case PropertyType::ReadOnly: {
        auto* label = new QLabel;
        qsizetype bytes = 0;
        if (!m_objects.isEmpty()) bytes = m_objects.first()->Prop(info.attribute).size() / 2;
        label->setText(tr("(binary data, %1 bytes)").arg(bytes));
        label->setEnabled(false);
        return label;
    }
    case PropertyType::Text: {
        auto* line = new QLineEdit;
        line->setFrame(false);
        line->setText(value);
        connect(line, &QLineEdit::editingFinished, this, [this, row, line] {
            if (line->isModified()) commit(row, line->text());
            line->setModified(false);
        });
        return line;
    }
    }
    return nullptr;
}

void ObjectInspector::commit(const PropertyInfo& info, const QString& value) {
    bool changed = false;
    for (TfrxComponent* o : std::as_const(m_objects))
        changed |= setPropertyValue(o, info, value);
    // The editor that called us is rebuilt later, not under its own feet.
    if (!m_rebuildQueued) {
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (m_rebuildQueued) rebuild();
        });
    }
    if (changed) emit modelChanged(tr("Change %1").arg(info.caption));
}

const PropertyInfo* ObjectInspector::find(const QString& group, const QString& caption) const {
    for (const PropertyInfo& p : m_rows)
        if (p.group == group && p.caption == caption) return &p;
    return nullptr;
}

bool ObjectInspector::setValue(const QString& group, const QString& caption, const QString& value) {
    const PropertyInfo* info = find(group, caption);
    if (!info) return false;
    const PropertyInfo row = *info;
    bool changed = false;
    for (TfrxComponent* o : std::as_const(m_objects))
        changed |= setPropertyValue(o, row, value);
    rebuild();
    if (changed) emit modelChanged(tr("Change %1").arg(row.caption));
    return changed;
}

QString ObjectInspector::value(const QString& group, const QString& caption) const {
    const PropertyInfo* info = find(group, caption);
    return info ? commonValue(*info) : QString();
}

QWidget* ObjectInspector::editorFor(const QString& group, const QString& caption) const {
    return m_tree->findChild<QWidget*>(rowKey(group, caption));
}
