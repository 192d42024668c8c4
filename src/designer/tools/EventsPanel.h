#pragma once

#include <QTreeWidget>

class TfrxComponent;
class TfrxReport;

namespace tools {

// The inspector's Events tab: the events the selected object raises while the report runs,
// each with the script procedure that handles it. Double-clicking (or Enter on) an event
// without a handler names one after the object and the event, writes the empty procedure
// into the script and asks for it to be shown; a name typed in its place attaches an existing
// procedure, an empty one detaches it.
class EventsPanel : public QTreeWidget {
    Q_OBJECT
public:
    explicit EventsPanel(QWidget* parent = nullptr);

    void setObject(TfrxReport* report, TfrxComponent* object);
    // The events the object's kind has ("OnBeforePrint", ...).
    static QStringList eventsOf(const TfrxComponent* object);
    // Attaches a new empty handler to the event (or shows the one it has); true when the
    // report changed.
    bool createHandler(const QString& event);

signals:
    // Before the panel writes the script: edits typed there must be in the report first.
    void aboutToEdit();
    void modelChanged(const QString& undoText);
    // The handler to show in the Code tab, at this line (1-based).
    void handlerRequested(int line);

private:
    void fill();
    void onItemChanged(QTreeWidgetItem* item, int column);

    TfrxReport* m_report = nullptr;
    TfrxComponent* m_object = nullptr;
    bool m_filling = false;
};

// The script with an empty procedure added before its main block; *line is where the body's
// empty line is (1-based). The lines end as the script's do.
QString scriptWithHandler(const QString& script, const QString& procedure, int* line);
// The line (1-based) of a procedure's declaration in the script; 0 when it has none.
int handlerLine(const QString& script, const QString& procedure);

} // namespace tools
