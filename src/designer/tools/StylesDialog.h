#pragma once

#include "report/NamedStyle.h"

#include <QDialog>
#include <vector>

class LookEditor;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TfrxReport;

namespace tools {

// The report's style sheet: named looks (font, colour, fill, frame) that text objects take
// by their Style. Renaming or changing a style changes the objects that name it.
class StylesDialog : public QDialog {
    Q_OBJECT
public:
    explicit StylesDialog(TfrxReport* report, QWidget* parent = nullptr);

    // Writes the sheet and brings the objects that name a style in step; false when
    // nothing changed.
    bool apply();

    QListWidget* styleList() const { return m_list; }
    LookEditor* lookEditor() const { return m_look; }
    QLabel* message() const { return m_message; }
    // Adds a style with a free name and selects it for renaming.
    void addStyle();
    void removeCurrent();

private:
    struct Entry {
        report::NamedStyle style;
        QString originalName; // empty for a new one
    };
    void showCurrent();
    void storeCurrent();
    void checkNames();

    TfrxReport* m_report;
    std::vector<Entry> m_entries;
    std::vector<report::NamedStyle> m_original;
    int m_current = -1;
    bool m_loading = false;
    QListWidget* m_list;
    LookEditor* m_look;
    QLabel* m_message;
    QPushButton* m_ok;
};

} // namespace tools
