#include "ToolLoadPrompts.h"

#include <utility>

namespace report {

ToolLoadPrompts::ToolLoadPrompts(std::optional<QString> filePassword, Ask ask)
    : m_filePassword(std::move(filePassword)), m_ask(std::move(ask)) {}

void ToolLoadPrompts::startReport(const QString& path) {
    m_path = path;
    m_asked.reset();
    m_errors.clear();
}

std::optional<QString> ToolLoadPrompts::reportPassword(TfrxReport&) {
    if (m_filePassword) return m_filePassword;
    // A report both encrypted and protected asks twice; the terminal asks once.
    if (!m_asked) m_asked = m_ask ? m_ask(m_path) : std::nullopt;
    return *m_asked;
}

void ToolLoadPrompts::showLoadErrors(TfrxReport&, const QStringList& errors) {
    m_errors << errors;
}

} // namespace report
