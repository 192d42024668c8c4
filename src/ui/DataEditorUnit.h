#pragma once

#include "report/Component.h"

#include <QDialog>

class TDesignerTables;
namespace ui {
class ErrorDisplay;
class GridDataController;
class GridTableView;
} // namespace ui

// The table and field editor: lists the registry's tables and, for the picked table, its
// fields; the user adds tables and fields by inserting rows. It only ever adds: deleting a
// row takes it off the list, not out of the registry.
//
// A component owned by the data module (new tables get the form's owner as theirs), so
// while it is open its name is taken like any other component's.
class TDataEditorForm : public QDialog, public TComponent {
    Q_OBJECT
public:
    // Errors shows the editor's failures; it outlives the form.
    TDataEditorForm(TComponent* AOwner, ui::ErrorDisplay& Errors, QWidget* Parent = nullptr);
    ~TDataEditorForm() override;

    TDesignerTables* Tables() const { return FTables; }
    void SetTables(TDesignerTables* Value) { FTables = Value; }

    void FormShow();
    void tvTablesFocusedRecordChanged();
    void tvTablesDataControllerBeforePost();
    void grTablesExit();
    void cxGridExit();
    void tvFieldsDataControllerNewRecord(int RecordIndex);
    void tvFieldsDataControllerBeforePost();

    QWidget* Panel2 = nullptr;
    ui::GridDataController* tvTables = nullptr;
    ui::GridTableView* grTables = nullptr;
    int tvTablesNames = 0;
    ui::GridDataController* tvFields = nullptr;
    ui::GridTableView* cxGrid = nullptr;
    int tvFieldsName = 0;
    int tvFieldsType = 1;
    int tvFieldsColumn1 = 2;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TDesignerTables* FTables = nullptr;
    bool FInitializing = false;
    bool FInitializingFields = false;
    bool FShown = false;
};

// The Tables command's dialog: created owned by Owner (the data module), given the
// registry, shown modally and destroyed, also when something fails.
void ShowDataEditor(TDesignerTables* Tables, TComponent* Owner, ui::ErrorDisplay& Errors,
                    QWidget* Parent = nullptr);
