#pragma once

#include <QToolBar>
#include <functional>

class PageCanvas;

namespace tools {

// Aligns, sizes and spaces the selected objects: edges and centres to the first selected,
// same width or height, even spacing, centring in the band. Each click is one history step.
class AlignToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit AlignToolBar(PageCanvas* canvas, QWidget* parent = nullptr);

    // Enables what the selection allows.
    void updateFromSelection();

private:
    QAction* add(const QString& name, const QString& icon, const QString& text, int needed,
                 const std::function<void()>& run);

    PageCanvas* m_canvas;
    QList<QPair<QAction*, int>> m_needs; // the action and how many objects it needs
};

} // namespace tools
