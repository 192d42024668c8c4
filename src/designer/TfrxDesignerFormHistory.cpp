// The designer's history: every change is a state of the report saved into memory, and Undo,
// Redo and the return from a preview reload one of those states through the load path.
//
// States are plain XML whatever storage the report asks for: compressing and encrypting
// (with its password key derivation) belong to saving a file, not to every edit.
#include "designer/TfrxDesignerForm.h"

#include "designer/DesignerLoadPrompts.h"

#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"

#include <QBuffer>
#include <QScopeGuard>

QByteArray TfrxDesignerForm::SaveToMemory() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FReport->SaveToStream(buffer);
    return buffer.data();
}

QByteArray TfrxDesignerForm::SaveState() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FReport->SavePlainToStream(buffer);
    return buffer.data();
}

void TfrxDesignerForm::ResetHistory() {
    FUndo.reset(SaveState());
}

bool TfrxDesignerForm::LoadBytes(const QByteArray& Bytes) {
    // The objects the inspector shows are about to go; it must not read them while the
    // load shows a message.
    FInspector->setObjects(FReport, {});
    ForgetObjects();
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool loaded = FReport->LoadFromStream(buffer);
    FReport->EnsureDesignPages(FDefaults.page);
    return loaded;
}

void TfrxDesignerForm::ReloadState(const QByteArray& State) {
    const QString fileName = FReport->FileName();
    const int page = FCurrentPage;
    // The same design comes back: the password given for it is used again, and what the
    // user entered in the registry stays (see RestoringDesign).
    FLoadPrompts->setSilent(true);
    FRestoringDesign = true;
    const auto restore = qScopeGuard([&] {
        FRestoringDesign = false;
        FLoadPrompts->setSilent(false);
        FReport->SetFileName(fileName);
        AfterLoad(page);
    });
    LoadBytes(State);
}

QString TfrxDesignerForm::MergeKey(const QString& undoText) const {
    // The same kind of change to the same objects: their places in the tree name them.
    if (FCodeShown) return {};
    const QString objects = FCanvas->selectionIdentity();
    if (!objects.isEmpty()) return undoText + u'|' + QString::number(FCurrentPage) + u'|' + objects;
    return {};
}

void TfrxDesignerForm::ReportChanged(const QString& undoText) {
    FUndo.push(SaveState(), undoText, MergeKey(undoText));
    // Whatever made the change, the inspector shows the values as they are now.
    FInspector->refresh();
    // Page names may have changed.
    RenameTabs();
    UpdateDataTree();
    UpdateObjectTree();
    UpdateTitle();
    UpdateActions();
    UpdateStatus();
}

void TfrxDesignerForm::Undo() {
    if (!FUndo.canUndo()) return;
    ReloadState(FUndo.undo());
}

void TfrxDesignerForm::Redo() {
    if (!FUndo.canRedo()) return;
    ReloadState(FUndo.redo());
}

void TfrxDesignerForm::Preview() {
    FInspector->setObjects(FReport, {});
    const designer::PreviewOutcome outcome = RunPreview();
    // What the preview did to the report is not kept: reload the designed state.
    ReloadState(FUndo.current());
    AfterPreview(outcome);
}
