#pragma once

// Driving the property inspector as a user does: clicks on value cells, typing, Tab.
#include "ObjectInspector.h"
#include "PropertyModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

namespace inspectortest {

// Clicks the check box of a row.
inline void clickCheck(ObjectInspector& inspector, const QString& group, const QString& caption) {
    QTreeView* view = inspector.view();
    const QModelIndex index = inspector.model()->valueIndex(group, caption);
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// Clicks a row's value cell.
inline void clickValue(ObjectInspector& inspector, const QString& group, const QString& caption) {
    QTreeView* view = inspector.view();
    const QModelIndex index = inspector.model()->valueIndex(group, caption);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// The editors alive in the list now (shown or not yet deleted and not hidden).
inline QList<QWidget*> liveEditors(ObjectInspector& inspector) {
    QList<QWidget*> out;
    for (QWidget* w : inspector.view()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) out << w;
    return out;
}

// The line edit of an editor (itself, a combo's or a composite's).
inline QLineEdit* lineOf(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line;
    return editor ? editor->findChild<QLineEdit*>() : nullptr;
}

} // namespace inspectortest
