/*
 * Builds a toolbar whose actions work on the canvas selection. Aligning and size matching go
 * through PageCanvas. Spacing and centring call distribute and centreInParent, then commit one
 * named edit, but only when those return true. Each action is registered with the smallest
 * selection it needs. updateFromSelection runs once at construction and then on every
 * selectionChanged, and enables the actions that the current count allows.
 */
#include "AlignToolBar.h"

#include "LayoutOperations.h"
#include "ToolIcons.h"
#include "designer/canvas/PageCanvas.h"
#include "ui/DefaultErrorDisplay.h"

namespace tools {

using canvas::edit::Alignment;
using canvas::edit::SizeMatch;

AlignToolBar::AlignToolBar(PageCanvas* canvas, QWidget* parent)
    : QToolBar(tr("Alignment"), parent), m_canvas(canvas) {
    setObjectName(QStringLiteral("AlignToolBar"));
    setIconSize(QSize(20, 20));
    // align makes one closure for each Alignment value, so the six edge and centre actions share a
    // single body.
    const auto align = [this](Alignment how) { return [this, how] { m_canvas->alignSelection(how); }; };
    // The needed counts are 2 for aligning and size matching, which work from the first selected
    // object, 3 for even spacing, and 1 for centring in the band.
    add(QStringLiteral("actAlignLefts"), QStringLiteral("align-left"), tr("Align left edges"), 2,
        align(Alignment::Lefts));
    add(QStringLiteral("actAlignHCentres"), QStringLiteral("align-hcentre"), tr("Align horizontal centres"),
        2, align(Alignment::HorizontalCentres));
    add(QStringLiteral("actAlignRights"), QStringLiteral("align-right"), tr("Align right edges"), 2,
        align(Alignment::Rights));
    add(QStringLiteral("actAlignTops"), QStringLiteral("align-top"), tr("Align top edges"), 2,
        align(Alignment::Tops));
    add(QStringLiteral("actAlignVCentres"), QStringLiteral("align-vcentre"), tr("Align vertical centres"), 2,
        align(Alignment::VerticalCentres));
    add(QStringLiteral("actAlignBottoms"), QStringLiteral("align-bottom"), tr("Align bottom edges"), 2,
        align(Alignment::Bottoms));
    addSeparator();
    add(QStringLiteral("actSameWidth"), QStringLiteral("same-width"), tr("Same width as the first"), 2,
        [this] { m_canvas->matchSelectionSize(SizeMatch::Width); });
    add(QStringLiteral("actSameHeight"), QStringLiteral("same-height"), tr("Same height as the first"), 2,
        [this] { m_canvas->matchSelectionSize(SizeMatch::Height); });
    addSeparator();
    add(QStringLiteral("actDistributeH"), QStringLiteral("distribute-h"), tr("Space evenly across"), 3,
        [this] {
            // The edit is committed only when distribute reports true, so a click that moves
            // nothing leaves no history step.
            if (distribute(m_canvas->selectedObjects(), Qt::Horizontal))
                m_canvas->commitEdit(tr("Space Evenly"));
        });
    add(QStringLiteral("actDistributeV"), QStringLiteral("distribute-v"), tr("Space evenly down"), 3, [this] {
        if (distribute(m_canvas->selectedObjects(), Qt::Vertical)) m_canvas->commitEdit(tr("Space Evenly"));
    });
    addSeparator();
    add(QStringLiteral("actCentreInBandH"), QStringLiteral("centre-band-h"), tr("Centre across the band"), 1,
        [this] {
            if (centreInParent(m_canvas->selectedObjects(), Qt::Horizontal))
                m_canvas->commitEdit(tr("Centre in Band"));
        });
    add(QStringLiteral("actCentreInBandV"), QStringLiteral("centre-band-v"), tr("Centre down the band"), 1,
        [this] {
            if (centreInParent(m_canvas->selectedObjects(), Qt::Vertical))
                m_canvas->commitEdit(tr("Centre in Band"));
        });
    connect(m_canvas, &PageCanvas::selectionChanged, this, &AlignToolBar::updateFromSelection);
    // Called once here so the actions start with the right enabled state before any selection
    // change.
    updateFromSelection();
}

QAction* AlignToolBar::add(const QString& name, const QString& icon, const QString& text, int needed,
                           const std::function<void()>& run) {
    QAction* action = addAction(toolIcon(icon), text);
    action->setObjectName(name);
    // run is copied into the slot and runs through RunGuarded with the toolbar as its widget.
    connect(action, &QAction::triggered, this, [this, run] { RunGuarded(this, run); });
    // Each action is recorded with its minimum so updateFromSelection can enable it.
    m_needs.append({action, needed});
    return action;
}

void AlignToolBar::updateFromSelection() {
    const qsizetype count = m_canvas->selectedObjects().size();
    // Example: two selected objects enable aligning, size matching and centring, but not even
    // spacing.
    for (const auto& [action, needed] : std::as_const(m_needs))
        action->setEnabled(count >= needed);
}

} // namespace tools
