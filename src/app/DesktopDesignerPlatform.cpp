/*
 * Carries out the designer platform's requests on the desktop. designReport copies the designer
 * component's defaults into the window's settings and shows the window modally. While the window
 * is open, a guarded pointer to it lets showStatus and showTablesEditor reach it. The busy cursor
 * is kept as a count of application override cursors, so setScreenCursor and the destructor can
 * pop every override they pushed. The load prompts are made once at construction and handed to
 * both the report and the designer window.
 */
#include "DesktopDesignerPlatform.h"

#include "DesignerDM.h"
#include "designer/DesignerLoadPrompts.h"
#include "designer/DialogService.h"
#include "designer/TfrxDesignerForm.h"
#include "ui/DataEditorUnit.h"

#include <QApplication>
#include <QMessageBox>

app::DesktopDesignerPlatform::DesktopDesignerPlatform(designer::DialogService& Dialogs)
    : m_dialogs(Dialogs), m_loadPrompts(std::make_unique<designer::DesignerLoadPrompts>(Dialogs)) {}

// Pops every override still on the application's stack, so the cursor is not left as the hourglass
// once the platform is gone.
app::DesktopDesignerPlatform::~DesktopDesignerPlatform() {
    while (m_overrides > 0) {
        QApplication::restoreOverrideCursor();
        --m_overrides;
    }
}

report::LoadPrompts* app::DesktopDesignerPlatform::reportPrompts() const {
    return m_loadPrompts.get();
}

TfrxDesignerForm* app::DesktopDesignerPlatform::designerForm() const {
    return m_form.data();
}

void app::DesktopDesignerPlatform::designReport(TfrxReport* Report) {
    // Without a designer component set, the window gets these defaults' own initial values.
    designer::DesignerDefaults defaults;
    if (m_designer) {
        defaults.page.PaperSize = m_designer->DefaultPaperSize;
        defaults.page.LeftMargin = m_designer->DefaultLeftMargin;
        defaults.page.RightMargin = m_designer->DefaultRightMargin;
        defaults.page.TopMargin = m_designer->DefaultTopMargin;
        defaults.page.BottomMargin = m_designer->DefaultBottomMargin;
        defaults.page.Orientation = m_designer->DefaultOrientationLandscape
                                        ? report::PrinterOrientation::poLandscape
                                        : report::PrinterOrientation::poPortrait;
        defaults.fontName = m_designer->DefaultFontName;
        defaults.fontHeight = m_designer->DefaultFontHeight;
        defaults.scriptLanguage = m_designer->DefaultScriptLanguage;
        defaults.templatesExt = m_designer->TemplatesExt;
    }
    // The form lives on this stack frame. m_form is a QPointer and is cleared after ShowModal
    // returns, so designerForm is null whenever no window is open.
    TfrxDesignerForm form(Report, m_dialogs, defaults, nullptr, m_loadPrompts.get());
    m_form = &form;
    // The show event is wired only when the component has one. The lambda captures the component
    // pointer, not this platform.
    if (m_designer && m_designer->OnShow) {
        TfrxDesigner* designer = m_designer;
        // The show event's Sender is the window, passed as its QObject.
        form.OnShow = [designer](TfrxDesignerForm* Sender) {
            designer->OnShow(static_cast<QObject*>(Sender));
        };
    }
    form.ShowModal();
    m_form = nullptr;
}

void app::DesktopDesignerPlatform::terminate() {
    // Recorded rather than posted: a quit posted now would also end any modal loop that
    // runs before the application's own.
    m_terminated = true;
}

// Earlier overrides are popped first, so two calls with crHourGlass still leave m_overrides at 1.
// Any other value leaves 0 overrides while m_cursor still records it for screenCursor.
void app::DesktopDesignerPlatform::setScreenCursor(int Cursor) {
    while (m_overrides > 0) {
        QApplication::restoreOverrideCursor();
        --m_overrides;
    }
    if (Cursor == crHourGlass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_overrides;
    }
    m_cursor = Cursor;
}

void app::DesktopDesignerPlatform::showException(const QString& Message) {
    // Parented to whichever window is active, or to none.
    m_dialogs.showError(QApplication::activeWindow(), Message);
}

void app::DesktopDesignerPlatform::showStatus(const QString& Text) {
    if (TfrxDesignerForm* form = designerForm()) form->ShowStatusMessage(Text);
}

void app::DesktopDesignerPlatform::showMessage(const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Plain text format, so markup-like text in the message is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void app::DesktopDesignerPlatform::showTablesEditor(TDesignerTables* Tables, TComponent* Owner) {
    // Passes the open designer window, or null when none is open, as the editor's parent.
    ShowDataEditor(Tables, Owner, m_dialogs, m_form.data());
}
