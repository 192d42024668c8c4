#pragma once

#include <QToolBar>

namespace designer {

// The object palette: a select tool, the bands (in a drop-down), every kind of report
// object the canvas can insert, and the dialog controls (in a drop-down).
class ObjectPalette : public QToolBar {
    Q_OBJECT
public:
    explicit ObjectPalette(QWidget* Parent = nullptr);

signals:
    // The element class to place next; empty for the select tool.
    void insertRequested(const QString& ElementClass);

private:
    QAction* addEntry(QWidget* Owner, const QByteArray& ElementClass, const QString& Caption);
};

} // namespace designer
