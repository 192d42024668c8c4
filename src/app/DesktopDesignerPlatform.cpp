#include "DesktopDesignerPlatform.h"

#include "DesignerDM.h"
#include "designer/DesignerLoadPrompts.h"
#include "designer/TfrxDesignerForm.h"
#include "ui/DataEditorUnit.h"
#include "ui/DefaultErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>

app::DesktopDesignerPlatform::DesktopDesignerPlatform(designer::DialogService& Dialogs)
    : FDialogs(Dialogs), FLoadPrompts(std::make_unique<designer::DesignerLoadPrompts>(Dialogs)) {}

app::DesktopDesignerPlatform::~DesktopDesignerPlatform() {
    while (FOverrides > 0) {
        QApplication::restoreOverrideCursor();
        --FOverrides;
    }
}

report::LoadPrompts* app::DesktopDesignerPlatform::ReportPrompts() const {
    return FLoadPrompts.get();
}

TfrxDesignerForm* app::DesktopDesignerPlatform::Form() const {
    return FForm.data();
}

void app::DesktopDesignerPlatform::DesignReport(TfrxReport* Report) {
    designer::DesignerDefaults defaults;
    if (FDesigner) {
        defaults.Page.PaperSize = FDesigner->DefaultPaperSize;
        defaults.Page.LeftMargin = FDesigner->DefaultLeftMargin;
        defaults.Page.RightMargin = FDesigner->DefaultRightMargin;
        defaults.Page.TopMargin = FDesigner->DefaultTopMargin;
        defaults.Page.BottomMargin = FDesigner->DefaultBottomMargin;
        defaults.Page.Orientation = FDesigner->DefaultOrientationLandscape
                                        ? report::PrinterOrientation::poLandscape
                                        : report::PrinterOrientation::poPortrait;
        defaults.FontName = FDesigner->DefaultFontName;
        defaults.FontHeight = FDesigner->DefaultFontHeight;
        defaults.ScriptLanguage = FDesigner->DefaultScriptLanguage;
        defaults.TemplatesExt = FDesigner->TemplatesExt;
    }
    TfrxDesignerForm form(Report, FDialogs, defaults, nullptr, FLoadPrompts.get());
    FForm = &form;
    if (FDesigner && FDesigner->OnShow) {
        TfrxDesigner* designer = FDesigner;
        // The show event's Sender is the window, passed as its QObject.
        form.OnShow = [designer](TfrxDesignerForm* Sender) {
            designer->OnShow(static_cast<QObject*>(Sender));
        };
    }
    form.ShowModal();
    FForm = nullptr;
}

void app::DesktopDesignerPlatform::Terminate() {
    // Recorded rather than posted: a quit posted now would also end any modal loop that
    // runs before the application's own.
    FTerminated = true;
}

void app::DesktopDesignerPlatform::SetScreenCursor(int Cursor) {
    while (FOverrides > 0) {
        QApplication::restoreOverrideCursor();
        --FOverrides;
    }
    if (Cursor == crHourGlass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++FOverrides;
    }
    FCursor = Cursor;
}

void app::DesktopDesignerPlatform::ShowException(const QString& Message) {
    showDefaultError(QApplication::activeWindow(), Message);
}

void app::DesktopDesignerPlatform::ShowStatus(const QString& Text) {
    if (TfrxDesignerForm* form = Form()) form->ShowStatusMessage(Text);
}

void app::DesktopDesignerPlatform::ShowMessage(const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void app::DesktopDesignerPlatform::ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) {
    ShowDataEditor(Tables, Owner, FForm.data());
}
