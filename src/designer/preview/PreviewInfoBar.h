#pragma once

#include "render/RenderWarning.h"

#include <QWidget>

class QLabel;
class QListWidget;

// The bar above the preview's pages: where the data came from, with a way to connect other
// data, and what the render engine could not do, each warning leading to its object (or, for
// the script, to the Code tab).
class PreviewInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit PreviewInfoBar(QWidget* parent = nullptr);

    // Problem: why the configured data could not be used, shown instead of it.
    void setDataSource(const QString& description, bool sample, const QString& problem = {});
    void setWarnings(const QList<render::RenderWarning>& warnings);

    QLabel* dataLabel() const { return m_data; }
    QListWidget* warningList() const { return m_list; }

signals:
    void connectDataRequested();
    void objectRequested(const QString& objectName);
    // line: where in the code the warning points (0: the first handler).
    void scriptRequested(int line);

private:
    QLabel* m_data;
    QLabel* m_summary;
    QListWidget* m_list;
};
