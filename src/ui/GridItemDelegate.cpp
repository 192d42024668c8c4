/*
 * Builds cell editors from the controller's column description: a non-editable combo box for
 * FixedList columns, otherwise a frameless line edit. Each new editor is handed to
 * onEditorCreated. setEditorData fills the editor from the cell's EditRole text. setModelData
 * writes back only when the user picked an item or typed. paint draws the single cell set by
 * setSearchMatch with its leading characters on a coloured band and leaves every other cell to the
 * base delegate. The grid calls setSearchMatch and repaints the viewport itself.
 */
#include "ui/GridItemDelegate.h"

#include "ui/GridDataController.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace {
// Set on a drop-down list once the user has picked an item from it.
constexpr const char* kPicked = "orlindePicked";
} // namespace

ui::GridItemDelegate::GridItemDelegate(ui::GridDataController* Controller, QObject* Parent)
    : QStyledItemDelegate(Parent), m_controller(Controller) {}

// Only stores the values. Nothing is repainted here, so the caller must update the viewport.
void ui::GridItemDelegate::setSearchMatch(int Row, int Column, int Length) {
    m_searchRow = Row;
    m_searchColumn = Column;
    m_searchLength = Length;
}

QWidget* ui::GridItemDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                            const QModelIndex& Index) const {
    QWidget* editor = nullptr;
    const ui::GridColumn& column = m_controller->column(Index.column());
    if (column.editor == ui::GridEditorKind::FixedList) {
        auto* box = new QComboBox(Parent);
        box->setEditable(false);
        // The items come from the column, and setEditable(false) lets the user choose only one of
        // them.
        box->addItems(column.items);
        // Picking an item is typing: it reaches the row at once.
        connect(box, &QComboBox::activated, this, [this, box] {
            // The flag is set before commitData, because commitData makes the view call
            // setModelData at once and that method reads the flag.
            box->setProperty(kPicked, true);
            // createEditor is const, but emitting a signal needs a non-const object, hence the
            // cast.
            emit const_cast<ui::GridItemDelegate*>(this)->commitData(box);
        });
        editor = box;
    } else {
        auto* line = new QLineEdit(Parent);
        line->setFrame(false);
        editor = line;
    }
    (void)Option;
    // Called after the editor is fully built and before the view receives it.
    if (onEditorCreated) onEditorCreated(editor);
    return editor;
}

void ui::GridItemDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
    const QString text = Index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(Editor)) {
        // findText gives -1 for a stored text that is not among the items, which leaves the box
        // with nothing selected.
        box->setCurrentIndex(box->findText(text));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(Editor)) line->setText(text);
}

void ui::GridItemDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model,
                                        const QModelIndex& Index) const {
    // Only what the user did reaches the row: an editor opened and closed again leaves the
    // row as it was, while retyping the same text is an edit.
    if (auto* box = qobject_cast<QComboBox*>(Editor)) {
        // Example: opening the list and pressing Escape without activating an item leaves the flag
        // unset, so nothing is written. The index check covers a box with nothing selected.
        if (box->property(kPicked).toBool() && box->currentIndex() >= 0)
            Model->setData(Index, box->currentText(), Qt::EditRole);
        return;
    }
    // setText in setEditorData does not set isModified, so only user typing does. Opening and
    // closing the editor writes nothing, while retyping identical text still writes.
    if (auto* line = qobject_cast<QLineEdit*>(Editor))
        if (line->isModified()) Model->setData(Index, line->text(), Qt::EditRole);
}

void ui::GridItemDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
    // Every cell except the matched one, and the matched one when the length is zero or less, is
    // painted normally.
    if (Index.row() != m_searchRow || Index.column() != m_searchColumn || m_searchLength <= 0) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem opt(Option);
    initStyleOption(&opt, Index);
    const QString text = opt.text;
    // The text is cleared so the style draws background, selection and focus without it; the text
    // is drawn in two parts below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, widget);

    // The matched part stands out, the way a search field marks what was found.
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    r.adjust(margin, 0, -margin, 0);
    // Example: with "Berlin" and a length of 3, "Ber" is drawn on the band and "lin" after it. A
    // length past the end puts the whole text on the band and leaves rest empty.
    const QString matched = text.left(m_searchLength);
    const QString rest = text.mid(m_searchLength);
    const QFontMetrics fm(opt.font);
    const int w = fm.horizontalAdvance(matched);
    Painter->save();
    Painter->setFont(opt.font);
    // The band is inset 1 pixel top and bottom and uses a fixed colour rather than the palette, so
    // the matched text is always drawn in black.
    Painter->fillRect(QRect(r.left(), r.top() + 1, w, r.height() - 2), QColor(0xFF, 0xD8, 0x60));
    Painter->setPen(Qt::black);
    Painter->drawText(QRect(r.left(), r.top(), w, r.height()), Qt::AlignLeft | Qt::AlignVCenter, matched);
    const bool selected = opt.state & QStyle::State_Selected;
    Painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    Painter->drawText(QRect(r.left() + w, r.top(), r.width() - w, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(rest, Qt::ElideRight, r.width() - w));
    Painter->restore();
}
