/*
 * Shows the user guide Markdown in a text browser. findGuide checks two candidate paths in order,
 * one relative to the executable's directory and one built from a compile-time docs directory
 * macro, and returns the first that is a regular file as a cleaned absolute path. The constructor
 * loads that file as a Markdown resource or shows a notice when none is found.
 */
#include "UserGuideWindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tools {

QString UserGuideWindow::findGuide() {
    const QString app = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        app + QStringLiteral("/../share/doc/orlinde/user-guide.md"),
        QStringLiteral(ORLINDE_DOCS_DIR "/user-guide.md"),
    };
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    return {};
}

UserGuideWindow::UserGuideWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("UserGuideWindow"));
    setWindowTitle(tr("User Guide"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    m_browser->setObjectName(QStringLiteral("GuideText"));
    // External links go to the system's handler; local links stay in the browser.
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setContentsMargins(6, 0, 6, 0);
    // The Close button reports rejected, so closing goes through that signal.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    m_path = findGuide();
    if (m_path.isEmpty())
        m_browser->setPlainText(tr("The user guide (docs/user-guide.md) is not installed with this copy."));
    else
        m_browser->setSource(QUrl::fromLocalFile(m_path), QTextDocument::MarkdownResource);
    // Fits a 1366 x 768 screen.
    resize(820, 640);
}

} // namespace tools
