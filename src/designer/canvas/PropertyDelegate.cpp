/*
 * Builds the property inspector's cell editors according to each row's type: a list for choices, a
 * font list, a colour button, a line with a "…" button for long text, pictures, highlights and
 * expressions, and a plain line otherwise. setEditorData fills an editor only once and records the
 * value it started with as a widget property, and setModelData writes to the PropertyModel only
 * when the value differs from that record. Choosing from a list or the colour button commits and
 * closes at once. One event filter on every editor and its children passes wheel turns over
 * unfocused editors to the view, and handles focus leaving, Escape and Tab for the composite
 * editors.
 */
#include "PropertyDelegate.h"

#include "ColorButton.h"
#include "ObjectStyle.h"
#include "PropertyModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace canvas;

namespace {

// What an editor started with: if it still holds that, nothing is written.
constexpr char kInitial[] = "orlindeInitialValue";
// Set on the first setEditorData call for an editor, so later calls leave it alone.
constexpr char kLoaded[] = "orlindeLoaded";
// A composite editor (a line and a button) watches its parts' focus itself.
constexpr char kComposite[] = "orlindeComposite";

// The model stores the type as the enum's ordinal, which is cast straight back here.
PropertyType typeOf(const QModelIndex& index) {
    return static_cast<PropertyType>(index.data(PropertyModel::PropertyTypeRole).toInt());
}

// ColorButton is tested first, and a QFontComboBox counts as a QComboBox; a composite box has no
// text of its own, so its inner line is read; any other widget gives an empty string.
QString editorValue(QWidget* editor) {
    if (auto* color = qobject_cast<ColorButton*>(editor)) return color->value();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
    if (auto* line = editor->findChild<QLineEdit*>()) return line->text();
    return {};
}

} // namespace

PropertyDelegate::PropertyDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    // Bool, FontStyleBit, FrameSide and ReadOnly rows get no editor and return before guardWheel,
    // so no filter is installed for them.
    QWidget* editor = nullptr;
    switch (typeOf(index)) {
    case PropertyType::Enum:
    case PropertyType::DataSet:
    case PropertyType::StyleName:
    case PropertyType::PaperSize: {
        auto* combo = new QComboBox(parent);
        combo->addItems(index.data(PropertyModel::ChoicesRole).toStringList());
        // activated fires only on a user's choice, so setCurrentIndex in setEditorData commits
        // nothing.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { const_cast<PropertyDelegate*>(this)->commitAndClose(combo); });
        editor = combo;
        break;
    }
    case PropertyType::FontName: {
        auto* combo = new QFontComboBox(parent);
        // Editable, so setEditorData sets its text directly instead of looking the name up in the
        // list.
        combo->setEditable(true);
        connect(combo, &QComboBox::activated, this,
                [this, combo] { const_cast<PropertyDelegate*>(this)->commitAndClose(combo); });
        editor = combo;
        break;
    }
    case PropertyType::Color: {
        auto* button = new ColorButton(parent);
        button->setAutoRaise(false);
        connect(button, &ColorButton::valueChosen, this,
                [this, button] { const_cast<PropertyDelegate*>(this)->commitAndClose(button); });
        editor = button;
        break;
    }
    case PropertyType::MultiLineText:
        editor = createLineWithButton(parent, index, tr("Edit the text"), &PropertyDelegate::editLongText);
        break;
    case PropertyType::Picture:
        editor = createLineWithButton(parent, index, tr("Load a picture from a file"),
                                      &PropertyDelegate::loadPicture);
        break;
    case PropertyType::Highlight:
        editor = createLineWithButton(parent, index, tr("Edit the highlight conditions"),
                                      &PropertyDelegate::editHighlights);
        break;
    case PropertyType::Expression:
        editor =
            createLineWithButton(parent, index, tr("Edit the expression"), &PropertyDelegate::editExpression);
        break;
    case PropertyType::ReadOnly:
    case PropertyType::Bool:
    case PropertyType::FontStyleBit:
    case PropertyType::FrameSide:
        return nullptr;
    default: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
        break;
    }
    }
    guardWheel(editor);
    m_open = editor;
    return editor;
}

QWidget* PropertyDelegate::createLineWithButton(QWidget* parent, const QModelIndex& index,
                                                const QString& toolTip, CellAction onButton) const {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    box->setProperty(kComposite, true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QLineEdit(box);
    line->setFrame(false);
    auto* more = new QToolButton(box);
    more->setText(QStringLiteral("…"));
    more->setToolTip(toolTip);
    more->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(line, 1);
    layout->addWidget(more);
    box->setFocusProxy(line);
    line->installEventFilter(const_cast<PropertyDelegate*>(this));
    // The button's slot runs after the editor is closed, so a persistent index is kept, and the
    // action is skipped if the row has since vanished.
    const QPersistentModelIndex at(index);
    connect(more, &QToolButton::clicked, this, [this, box, at, onButton] {
        auto* self = const_cast<PropertyDelegate*>(this);
        // What was typed in the line counts; the button's editor then starts from it.
        emit self->commitData(box);
        emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
        // onButton is a pointer to member and is tested for null before the call.
        if (self->*onButton && at.isValid()) (self->*onButton)(at);
    });
    connect(line, &QLineEdit::returnPressed, this,
            [this, box] { const_cast<PropertyDelegate*>(this)->commitAndClose(box); });
    return box;
}

// The filter goes on the editor and on every child, so the parts of a composite editor are covered
// too.
void PropertyDelegate::guardWheel(QWidget* editor) const {
    // A drop-down must not take the focus, and with it the wheel, from a scrolling list.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setFocusPolicy(Qt::StrongFocus);
    editor->installEventFilter(const_cast<PropertyDelegate*>(this));
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(child)) child->setFocusPolicy(Qt::StrongFocus);
        child->installEventFilter(const_cast<PropertyDelegate*>(this));
    }
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Once: the view calls this again whenever the model changes, and what the user is
    // typing must not be overwritten.
    if (editor->property(kLoaded).toBool()) return;
    editor->setProperty(kLoaded, true);
    const QString shown = index.data(Qt::EditRole).toString();
    if (auto* color = qobject_cast<ColorButton*>(editor)) {
        const auto* model = qobject_cast<const PropertyModel*>(index.model());
        // Without a PropertyModel or with no objects selected, the value is read as non-ARGB;
        // otherwise the first object decides.
        const bool argb = model && !model->objects().isEmpty() && reportUsesArgb(model->objects().first());
        color->setValue(index.data(PropertyModel::StoredValueRole).toString(), argb);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // For a fixed list, a shown text that is not among the choices gives findText -1, which
        // leaves nothing selected.
        if (combo->isEditable())
            combo->setCurrentText(shown);
        else
            combo->setCurrentIndex(combo->findText(shown));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(shown);
        line->selectAll();
    } else if (auto* inner = editor->findChild<QLineEdit*>()) {
        // Several lines are edited in the long editor only.
        const bool multiLine = shown.contains(u'\n');
        // For example, "a\nb" shows as "a ¶ b" and the line becomes read-only, so the marker text
        // is never written back.
        inner->setText(multiLine ? QString(shown).replace(u'\n', QStringLiteral(" ¶ ")) : shown);
        // A picture is only loaded from a file, never typed.
        inner->setReadOnly(multiLine || typeOf(index) == PropertyType::Picture ||
                           typeOf(index) == PropertyType::Highlight);
        inner->selectAll();
    }
    // Recorded after loading, so opening an editor and leaving without a change writes nothing.
    editor->setProperty(kInitial, editorValue(editor));
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    const QString value = editorValue(editor);
    if (value == editor->property(kInitial).toString()) return;
    auto* properties = qobject_cast<PropertyModel*>(model);
    if (!properties) return;
    // Colours go through the stored value; a composite editor whose line is read-only writes
    // nothing; every other editor's text goes through setText.
    if (qobject_cast<ColorButton*>(editor))
        properties->setStoredValue(index, value);
    else if (auto* inner = editor->findChild<QLineEdit*>();
             inner && inner->isReadOnly() && !qobject_cast<QLineEdit*>(editor))
        return;
    else
        properties->setText(index, value);
    // What is written now is where the editor starts over (a second commit writes nothing).
    editor->setProperty(kInitial, value);
}

void PropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

QSize PropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least 22 pixels high, whatever height the style suggests.
    size.setHeight(std::max(size.height(), 22));
    return size;
}

// Data is committed before closing, so the value is read while the editor is still open.
void PropertyDelegate::commitAndClose(QWidget* editor) {
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool PropertyDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Wheel && widget && !widget->hasFocus()) {
        // Not focused: the wheel scrolls the list and changes nothing.
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The original position is relative to the editor, so the copy is mapped into viewport
        // coordinates; returning true keeps the editor from acting on the wheel.
        QWheelEvent copy(m_view->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                         wheel->phase(), wheel->inverted());
        QApplication::sendEvent(m_view->viewport(), &copy);
        return true;
    }
    // The parts of a composite editor: leaving it (not to its own button) commits and closes it.
    QWidget* composite = widget ? widget->parentWidget() : nullptr;
    if (composite && composite->property(kComposite).toBool()) {
        if (event->type() == QEvent::FocusOut) {
            const QPointer<QWidget> box = composite;
            // This is deferred to the next turn of the event loop so that focusWidget already
            // names the new focus. The QPointer drops the check if the box has been deleted. If
            // focus is still inside the box, it stays open.
            QTimer::singleShot(0, this, [this, box] {
                if (!box) return;
                for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                    if (w == box) return;
                commitAndClose(box);
            });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                // Escape closes without committing, so the model keeps its value.
                emit closeEditor(composite, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                emit commitData(composite);
                // Tab commits and moves on to the next row, and Backtab to the previous one.
                emit closeEditor(composite, key == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                               : QAbstractItemDelegate::EditPreviousItem);
                return true;
            }
        }
        // Other events on a part reach it unfiltered; the base filter handles only whole editors.
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
