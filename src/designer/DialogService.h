#pragma once

#include "render/DatabasePrompts.h"
#include "ui/ErrorDisplay.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace designer {

// The questions the designer's windows put to the user. The program hands one to its
// windows; tests hand a scripted one to the same entry point. The databases the preview and
// Data Connection open ask through it too, and the windows show their failures through it.
class DialogService : public render::DatabasePrompts, public ui::ErrorDisplay {
public:
    // A report file to open (save false) or to save to; empty when the user cancels.
    // extension: the templates' extension, without the dot.
    virtual QString reportFileName(QWidget* parent, bool save, const QString& current,
                                   const QString& extension) = 0;
    // What to do with unsaved changes: QMessageBox::Save, Discard or Cancel.
    virtual int askToSaveChanges(QWidget* parent, const QString& text) = 0;
    // The password of a protected report; nothing when the user cancels.
    virtual std::optional<QString> reportPassword(QWidget* parent) = 0;
    // Tells that a report load ended with these errors.
    virtual void showLoadErrors(QWidget* parent, const QStringList& errors) = 0;
};

} // namespace designer
