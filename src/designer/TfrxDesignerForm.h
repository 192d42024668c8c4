#pragma once

#include "designer/DesignerDefaults.h"
#include "designer/DesignerUndoStack.h"
#include "designer/PreviewOutcome.h"
#include "designer/canvas/MemoEditorDialog.h"
#include "report/Font.h"
#include "report/Report.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace designer {
class ObjectPalette;
} // namespace designer

class PreviewData;

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QTabBar;
class QToolBar;
class DataTreeWidget;
namespace designer {
class DialogService;
class DesignerSettings;
class DesignerLoadPrompts;
} // namespace designer
class PageCanvas;
class ScriptPage;
class TDesignerTables;
class ObjectInspector;
namespace tools {
class EventsPanel;
class ObjectTreeWidget;
} // namespace tools

// The designer window: one report, its pages as tabs over one page canvas, the data tree,
// the property inspector, menus and toolbars, and an undo history that reloads the report
// through the load path.
class TfrxDesignerForm : public QMainWindow, public IReportDesigner {
    Q_OBJECT
public:
    // Dialogs asks the user (files, unsaved changes, passwords); it outlives the window.
    // LoadPrompts, when given, are the ones the report was opened with before the window
    // existed (they outlive the window and remember the password given); else the window
    // gives the report its own while it is open.
    TfrxDesignerForm(TfrxReport* Report, designer::DialogService& Dialogs,
                     designer::DesignerDefaults Defaults = {}, QWidget* Parent = nullptr,
                     designer::DesignerLoadPrompts* LoadPrompts = nullptr);
    ~TfrxDesignerForm() override;

    // Shows the window, raises OnShow once and returns when the user has closed it.
    void ShowModal();
    // Sender: this window.
    std::function<void(TfrxDesignerForm* Sender)> OnShow;

    QMenuBar* MainMenu() const;
    QMenu* HelpMenu() const { return FHelpMenu; }
    void UpdateDataTree() override;
    // True while Undo, Redo or the return from a preview reloads a state of this design.
    bool RestoringDesign() const override { return FRestoringDesign; }
    // A passing note in the status bar.
    void ShowStatusMessage(const QString& Text);

    // File. Each returns false when the user cancelled or it failed (failures throw, except a
    // file that did not load, which the load-error box has reported).
    bool NewReport();
    bool OpenReport(const QString& FileName);
    bool OpenWithDialog();
    bool Save();
    bool SaveAs(const QString& FileName);
    bool SaveAsWithDialog();
    void Preview();

    // Edit.
    void Undo();
    void Redo();

    // File > Page Setup for the page shown: one history step.
    void PageSetup();

    // Report.
    void EditReportData();
    void EditReportOptions();
    // The data configuration beside the report (what the preview and orlinde-render read);
    // false when cancelled.
    bool EditDataConnection();
    // Asks which locale the preview formats numbers and dates in; kept in the settings.
    void ChoosePreviewLocale();
    // The registry of designer tables: the preview's sample tables, and where the data
    // connection dialog adds tables (owned by Owner).
    void SetDesignerTables(TDesignerTables* Tables, TComponent* Owner);
    // Shows the page that holds the named object and selects it; false when there is none.
    bool RevealObject(const QString& Name);

    // Pages.
    void AddPage();
    void DeletePage(int Index);
    int CurrentPageIndex() const { return FCurrentPage; }
    void SetCurrentPage(int Index);
    // The "Code" tab, the last one: the report's script; Line (1-based) to go to, 0 to stay.
    void ShowCode(int Line = 0);
    bool IsCodeShown() const { return FCodeShown; }
    ScriptPage* CodeTab() const { return FScriptPage; }

    // Records a change of the report, made by any editor, as one undo step.
    void ReportChanged(const QString& undoText);

    TfrxReport* Report() const { return FReport; }
    bool IsModified() const { return !FUndo.isClean(); }
    const designer::DesignerUndoStack& UndoStack() const { return FUndo; }
    QTabBar* PageTabs() const { return FTabs; }
    DataTreeWidget* DataTree() const { return FDataTree; }
    PageCanvas* Canvas() const { return FCanvas; }
    QAction* FindAction(const QString& ObjectName) const;

    // Help > User Guide.
    void ShowUserGuide();

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreatePalette();
    void CreateDocks();
    void ConnectCanvas();
    // Toolbars, object tree and user guide (TfrxDesignerFormTools.cpp).
    void CreateAuthoringTools();
    void UpdateObjectTree();
    // The tools let go of the report's objects, which a reload is about to replace.
    void ForgetObjects();
    QAction* AddAction(const QString& Name, const QString& Text, const QKeySequence& Key,
                       const std::function<void()>& Handler);

    // File commands (TfrxDesignerFormFiles.cpp).
    // Opens without asking about unsaved changes. A file that does not load leaves the window
    // with the report and the file name it had; returns whether it loaded.
    bool OpenFile(const QString& FileName);
    bool ConfirmDiscard();
    void UpdateRecentMenu();

    // History (TfrxDesignerFormHistory.cpp).
    // Loads report bytes through the load path; false when the load had errors.
    bool LoadBytes(const QByteArray& Bytes);
    // Reloads one of the designer's own states (undo, redo, after a preview).
    void ReloadState(const QByteArray& State);
    // The report as its file would hold it (compressed, encrypted as its options ask).
    QByteArray SaveToMemory();
    // The report as a history state: plain XML.
    QByteArray SaveState();
    // Starts the history over at the report as it is now.
    void ResetHistory();
    // Consecutive changes with the same key merge into one history step.
    QString MergeKey(const QString& undoText) const;

    void AfterLoad(int PageIndex);
    void RebuildTabs();
    void RenameTabs();
    void ShowPage(int Index);
    int CodeTabIndex() const;
    designer::PreviewOutcome RunPreview();
    // The data the preview runs on: the configuration beside the report, else sample rows.
    PreviewData PreviewSource() const;
    // The expression editors' value over the first record, from the preview's data.
    MemoEditorDialog::SampleData ExpressionSamples() const;
    void AfterPreview(const designer::PreviewOutcome& Outcome);
    void UpdateTitle();
    void UpdateActions();
    void UpdateStatus();
    void ApplyZoomText(const QString& Text);
    void SaveLayout();
    void FitToScreen();
    void RestoreLayout();
    QString DocumentName() const;

    TfrxReport* FReport;
    designer::DialogService& FDialogs;
    designer::DesignerDefaults FDefaults;
    designer::DesignerUndoStack FUndo;
    std::unique_ptr<designer::DesignerSettings> FSettings;
    std::unique_ptr<designer::DesignerLoadPrompts> FOwnLoadPrompts;
    designer::DesignerLoadPrompts* FLoadPrompts;
    int FCurrentPage = -1;
    bool FShownOnce = false;
    // No saved layout was restored: the side docks get the default split when first shown.
    bool FDefaultDockSplit = true;
    bool FClosed = false;
    bool FRestoringDesign = false;

    QMenu* FFileMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FReportMenu = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QMenu* FRecentMenu = nullptr;
    QToolBar* FStandardBar = nullptr;
    designer::ObjectPalette* FPaletteBar = nullptr;
    QComboBox* FZoomBox = nullptr;
    QTabBar* FTabs = nullptr;
    PageCanvas* FCanvas = nullptr;
    QStackedWidget* FCentralStack = nullptr;
    ScriptPage* FScriptPage = nullptr;
    bool FCodeShown = false;
    TDesignerTables* FDesignerTables = nullptr;
    TComponent* FTablesOwner = nullptr;
    QDockWidget* FDataDock = nullptr;
    QDockWidget* FInspectorDock = nullptr;
    DataTreeWidget* FDataTree = nullptr;
    QCheckBox* FSortFields = nullptr;
    ObjectInspector* FInspector = nullptr;
    QLabel* FStatusFile = nullptr;
    QLabel* FStatusPage = nullptr;
    QLabel* FStatusZoom = nullptr;
    QToolBar* FFormatBar = nullptr;
    QToolBar* FAlignBar = nullptr;
    QDockWidget* FObjectTreeDock = nullptr;
    tools::ObjectTreeWidget* FObjectTree = nullptr;
    tools::EventsPanel* FEvents = nullptr;
    QWidget* FUserGuide = nullptr;
};
