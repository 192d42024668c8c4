// The designer's history: every change is a state of the report saved into memory, and Undo,
// Redo and the return from a preview reload one of those states through the load path.
#include "designer/TfrxDesignerForm.h"

#include "designer/PasswordPrompt.h"
#include "designer/PreviewWindow.h"

#include <QBuffer>

QByteArray TfrxDesignerForm::SaveToMemory() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FReport->SaveToStream(buffer);
    return buffer.data();
}

void TfrxDesignerForm::LoadBytes(const QByteArray& Bytes) {
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    FReport->LoadFromStream(buffer);
    FReport->EnsureDesignPages(FDefaults.Page);
}

void TfrxDesignerForm::ReloadState(const QByteArray& State) {
    const QString fileName = FReport->FileName();
    const int page = FCurrentPage;
    FPasswordPrompt->SetSilent(true);
    try {
        LoadBytes(State);
    } catch (...) {
        FPasswordPrompt->SetSilent(false);
        FReport->SetFileName(fileName);
        AfterLoad(page);
        throw;
    }
    FPasswordPrompt->SetSilent(false);
    FReport->SetFileName(fileName);
    AfterLoad(page);
}

void TfrxDesignerForm::ReportChanged(const QString& UndoText) {
    FUndo.Push(SaveToMemory(), UndoText);
    // Page names may have changed.
    RenameTabs();
    UpdateDataTree();
    UpdateTitle();
    UpdateActions();
}

void TfrxDesignerForm::Undo() {
    if (!FUndo.CanUndo()) return;
    ReloadState(FUndo.Undo());
}

void TfrxDesignerForm::Redo() {
    if (!FUndo.CanRedo()) return;
    ReloadState(FUndo.Redo());
}

void TfrxDesignerForm::Preview() {
    {
        TPreviewWindow preview(FReport, this);
        preview.exec();
    }
    // What the preview did to the report is not kept: reload the designed state.
    ReloadState(FUndo.Current());
}
