/*
 * Answers the report load's prompts with the dialog service's dialogs, each parented on the active
 * window.
 */
#include "designer/DesignerLoadPrompts.h"

#include "designer/DialogService.h"

#include <QApplication>

namespace designer {

std::optional<QString> DesignerLoadPrompts::reportPassword(TfrxReport&) {
    // When silent but nothing is remembered, the user is still asked; a cancelled dialog leaves
    // the remembered password as it was.
    if (m_silent && m_known) return m_known;
    std::optional<QString> given = m_dialogs.reportPassword(QApplication::activeWindow());
    if (given) m_known = given;
    return given;
}

void DesignerLoadPrompts::showLoadErrors(TfrxReport&, const QStringList& errors) {
    m_dialogs.showLoadErrors(QApplication::activeWindow(), errors);
}

} // namespace designer
