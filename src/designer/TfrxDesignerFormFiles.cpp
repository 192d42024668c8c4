// File commands of the designer window: new, open, save, save as and the recent-files menu.
#include "designer/TfrxDesignerForm.h"

#include "designer/DesignerLoadPrompts.h"
#include "designer/DesignerSettings.h"
#include "designer/DialogService.h"
#include "designer/ReportFiles.h"
#include "designer/ReportStamp.h"
#include "designer/code/ScriptPage.h"
#include "designer/connection/DataConfigFollow.h"
#include "report/Exception.h"
#include "report/ReportFile.h"
#include "ui/DefaultErrorDisplay.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

bool TfrxDesignerForm::ConfirmDiscard() {
    FScriptPage->commitPending();
    if (!IsModified()) return true;
    const int answer = FDialogs.askToSaveChanges(this, tr("Save changes to %1?").arg(DocumentName()));
    if (answer == QMessageBox::Save) return Save();
    return answer == QMessageBox::Discard;
}

bool TfrxDesignerForm::NewReport() {
    if (!ConfirmDiscard()) return false;
    TfrxReport blank;
    blank.Clear();
    blank.EnsureDesignPages(FDefaults.page);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    blank.SaveToStream(buffer);
    FLoadPrompts->forget();
    LoadBytes(buffer.data());
    FReport->SetFileName(QString());
    ResetHistory();
    AfterLoad(-1);
    return true;
}

bool TfrxDesignerForm::OpenReport(const QString& FileName) {
    if (!ConfirmDiscard()) return false;
    return OpenFile(FileName);
}

bool TfrxDesignerForm::OpenFile(const QString& FileName) {
    ReportFile::Result file = ReportFile::read(FileName);
    if (file.status != ReportFile::Status::Ok) {
        if (file.status == ReportFile::Status::Missing) {
            FSettings->removeRecentFile(FileName);
            UpdateRecentMenu();
        }
        throw Exception(file.error);
    }
    // Opening a file over the design refuses what is no report before the load's scan adds
    // its tables to the design's.
    if (!file.notReport.isEmpty()) throw Exception(file.notReport);
    // The report on screen as its file would hold it (encrypted with its password), to come
    // back to when the new one does not load: the window must never end up naming a file
    // that did not load, nor a save go to one.
    const QByteArray previous = SaveToMemory();
    const std::optional<QString> previousPassword = FLoadPrompts->known();
    FLoadPrompts->forget();
    if (!LoadBytes(file.bytes)) {
        // The load-error box has said why.
        FLoadPrompts->restore(previousPassword);
        ReloadState(previous);
        return false;
    }
    FReport->SetFileName(QFileInfo(FileName).absoluteFilePath());
    ResetHistory();
    // Only a file that opened is worth offering again.
    FSettings->addRecentFile(FileName);
    UpdateRecentMenu();
    AfterLoad(-1);
    return true;
}

bool TfrxDesignerForm::OpenWithDialog() {
    if (!ConfirmDiscard()) return false;
    const QString name = FDialogs.reportFileName(this, false, FReport->FileName(), FDefaults.templatesExt);
    if (name.isEmpty()) return false;
    return OpenFile(name);
}

bool TfrxDesignerForm::Save() {
    if (FReport->FileName().isEmpty()) return SaveAsWithDialog();
    return SaveAs(FReport->FileName());
}

bool TfrxDesignerForm::SaveAs(const QString& FileName) {
    // An unchanged report saves as the bytes it was read from; a new or edited one is dated.
    const QString previous = FReport->FileName();
    if (previous.isEmpty() || IsModified()) {
        if (previous.isEmpty())
            ReportStamp::markCreated(FReport);
        else
            ReportStamp::markChanged(FReport);
        // The history holds the report as saved, dates included.
        FUndo.replaceCurrent(SaveState());
    }
    QStringList warnings = WriteReportFile(FileName, SaveToMemory());
    QString configError;
    if (!DataConfigFollow::copyForReport(previous, FileName, &configError))
        warnings << tr("The report was saved, but its data configuration was not copied beside it: %1")
                        .arg(configError);
    FReport->SetFileName(QFileInfo(FileName).absoluteFilePath());
    FUndo.setClean();
    FSettings->addRecentFile(FileName);
    UpdateRecentMenu();
    UpdateTitle();
    UpdateActions();
    statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(FileName).fileName()), 3000);
    if (!warnings.isEmpty()) {
        // Saved, but the user should know (a hard link broken): said without stopping the work.
        auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                    warnings.join(u'\n'), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("SaveWarningBox"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return true;
}

bool TfrxDesignerForm::SaveAsWithDialog() {
    const QString name = FDialogs.reportFileName(this, true, FReport->FileName(), FDefaults.templatesExt);
    if (name.isEmpty()) return false;
    return SaveAs(name);
}

void TfrxDesignerForm::UpdateRecentMenu() {
    FRecentMenu->clear();
    const QStringList files = FSettings->recentFiles();
    int n = 0;
    for (const QString& file : files) {
        ++n;
        const QString text = QStringLiteral("&%1 %2").arg(n % 10).arg(QFileInfo(file).fileName());
        QAction* act = FRecentMenu->addAction(text);
        act->setToolTip(file);
        act->setStatusTip(file);
        connect(act, &QAction::triggered, this,
                [this, file] { RunGuarded(this, [this, file] { OpenReport(file); }); });
    }
    if (files.isEmpty()) FRecentMenu->addAction(tr("(none)"))->setEnabled(false);
}
