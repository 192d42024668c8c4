#pragma once

#include <QDialog>

class QTextBrowser;

namespace tools {

// Help > User Guide: the guide from docs/ (installed beside the program, or the source
// tree's), with its pictures; links to other pages of the guide open in place.
class UserGuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserGuideWindow(QWidget* parent = nullptr);

    // Where the guide was found; empty when it was not.
    QString guidePath() const { return m_path; }
    QTextBrowser* browser() const { return m_browser; }

    // The guide's file: installed documentation first, then the source tree's docs/.
    static QString findGuide();

private:
    QTextBrowser* m_browser;
    QString m_path;
};

} // namespace tools
