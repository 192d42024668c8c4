#include "ui/DataEditorUnit.h"

#include "data/DesignerTables.h"
#include "report/Exception.h"
#include "ui/DefaultErrorDisplay.h"
#include "ui/ErrorDisplay.h"
#include "ui/GridDataController.h"
#include "ui/GridTableView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

namespace {

// Sets a flag for the span of a scope, whatever way the scope ends.
class FlagScope {
public:
    explicit FlagScope(bool& Flag) : m_flag(Flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// Column 0 of the focused row; no focused row or no value reads as empty.
QString FocusedName(const ui::GridDataController* View) {
    const int record = View->focusedRecordIndex();
    if (record < 0) return QString();
    const QVariant value = View->value(record, 0);
    return value.isNull() ? QString() : value.toString();
}

// A form takes its class's name; a second one in the same owner gets a numbered one.
QString UniqueFormName(const TComponent* Owner) {
    const QString base = QStringLiteral("DataEditorForm");
    if (!Owner || !Owner->FindComponent(base)) return base;
    for (int i = 1;; ++i) {
        const QString name = base + QStringLiteral("_%1").arg(i);
        if (!Owner->FindComponent(name)) return name;
    }
}

} // namespace

TDataEditorForm::TDataEditorForm(TComponent* AOwner, ui::ErrorDisplay& Errors, QWidget* Parent)
    : QDialog(Parent), TComponent(AOwner) {
    ui::ErrorDisplay::attach(this, Errors);
    SetName(UniqueFormName(AOwner));
    setWindowTitle(QStringLiteral("DataEditorForm"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    tvTables = new ui::GridDataController(this);
    ui::GridColumn table;
    table.caption = QStringLiteral("Table");
    table.width = 179;
    tvTablesNames = tvTables->addColumn(table);

    tvFields = new ui::GridDataController(this);
    ui::GridColumn name;
    name.caption = QStringLiteral("Name");
    name.width = 170;
    name.compare = ui::GridSortCompare::LocaleCaseSensitive;
    tvFieldsName = tvFields->addColumn(name);
    ui::GridColumn type;
    type.caption = QStringLiteral("Type");
    type.width = 100;
    type.editor = ui::GridEditorKind::FixedList;
    type.items = QStringList{QStringLiteral("string"), QStringLiteral("date"), QStringLiteral("float"),
                             QStringLiteral("integer")};
    type.compare = ui::GridSortCompare::LocaleCaseSensitive;
    tvFieldsType = tvFields->addColumn(type);
    // Carries no data; kept for the column layout, not shown.
    ui::GridColumn column1;
    column1.width = 60;
    column1.visible = false;
    column1.compare = ui::GridSortCompare::LocaleCaseSensitive;
    tvFieldsColumn1 = tvFields->addColumn(column1);

    Panel2 = new QWidget(this);
    grTables = new ui::GridTableView(tvTables, Panel2);
    grTables->setObjectName(QStringLiteral("grTables"));
    grTables->setFixedWidth(250);
    cxGrid = new ui::GridTableView(tvFields, Panel2);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setIncSearch(true);

    auto* panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(grTables);
    panelLayout->addWidget(cxGrid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel2);
    resize(613, 323);

    tvTables->onFocusedRecordChanged = [this] { tvTablesFocusedRecordChanged(); };
    tvTables->onBeforePost = [this] { tvTablesDataControllerBeforePost(); };
    grTables->onExit = [this] { grTablesExit(); };
    tvFields->onNewRecord = [this](int RecordIndex) { tvFieldsDataControllerNewRecord(RecordIndex); };
    tvFields->onBeforePost = [this] { tvFieldsDataControllerBeforePost(); };
    cxGrid->onExit = [this] { cxGridExit(); };
}

TDataEditorForm::~TDataEditorForm() {
    // The grids' handlers must not reach a half-destroyed form.
    tvTables->onFocusedRecordChanged = nullptr;
    tvTables->onBeforePost = nullptr;
    grTables->onExit = nullptr;
    tvFields->onNewRecord = nullptr;
    tvFields->onBeforePost = nullptr;
    cxGrid->onExit = nullptr;
}

void TDataEditorForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (FShown) return;
    FShown = true;
    RunGuarded(this, [this] { FormShow(); });
}

void TDataEditorForm::FormShow() {
    FlagScope initializing(FInitializing);
    tvTables->beginUpdate();
    try {
        if (FTables)
            for (const TDesignerTables::TEntry& e : FTables->Entries()) {
                const int record = tvTables->appendRecord();
                tvTables->setValue(record, tvTablesNames, e.Key->UserName());
            }
    } catch (...) {
        tvTables->endUpdate();
        throw;
    }
    tvTables->endUpdate();
}

void TDataEditorForm::tvTablesFocusedRecordChanged() {
    FlagScope initializing(FInitializingFields);
    tvFields->setRecordCount(0);
    const QString name = FocusedName(tvTables);
    if (name.isEmpty() || !FTables) return;
    TDesignerDataSet* table = FTables->Item(FTables->frxUserDataSetByName(name));
    tvFields->beginUpdate();
    try {
        for (const QString& field : table->Fields().keys()) {
            const int record = tvFields->appendRecord();
            tvFields->setValue(record, tvFieldsName, field);
            // Every field is offered as text, whatever type it is stored with.
            tvFields->setValue(record, tvFieldsType, QStringLiteral("string"));
        }
    } catch (...) {
        tvFields->endUpdate();
        throw;
    }
    tvFields->endUpdate();
}

void TDataEditorForm::tvTablesDataControllerBeforePost() {
    if (FInitializing) return;
    const QString name = FocusedName(tvTables);
    if (name.isEmpty()) throw EAbort();
    if (!TComponent::IsValidIdent(name))
        throw Exception(QStringLiteral("Neispravno ime tablice '%1'").arg(name));
    if (FTables->frxUserDataSetByName(name))
        throw Exception(QStringLiteral("Već postoji tablica imena '%1'").arg(name));
    FTables->GetfrxUserDataSetByName(name, Owner());
}

void TDataEditorForm::grTablesExit() {
    tvTables->post(true);
}

void TDataEditorForm::cxGridExit() {
    // A typed field would otherwise be lost when the user goes to the table list.
    tvFields->post();
}

void TDataEditorForm::tvFieldsDataControllerNewRecord(int RecordIndex) {
    tvFields->setValue(RecordIndex, tvFieldsType, QStringLiteral("string"));
}

void TDataEditorForm::tvFieldsDataControllerBeforePost() {
    if (FInitializingFields) return;
    const QString field = FocusedName(tvFields);
    if (field.isEmpty()) throw EAbort();
    const QString tableName = FocusedName(tvTables);
    TfrxUserDataSet* table = FTables->frxUserDataSetByName(tableName);
    TDesignerDataSet* fields = FTables->Item(table);
    if (fields->Fields().containsKey(field))
        throw Exception(QStringLiteral("Tablica '%1' već sadrži polje '%2'").arg(tableName, field));
    // The Type column is not read: every field is stored as a Unicode string.
    TDesignerTables::AddField(table, fields, field);
}

void TDataEditorForm::closeEvent(QCloseEvent* Event) {
    // Closing is the only way to finish, so what was typed is posted rather than lost;
    // a refused row keeps the dialog open.
    grTables->commitEditor();
    cxGrid->commitEditor();
    if (!RunGuarded(this, [this] { tvTables->post(true); })) {
        grTables->setFocus();
        Event->ignore();
        return;
    }
    if (!RunGuarded(this, [this] { tvFields->post(); })) {
        cxGrid->setFocus();
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TDataEditorForm::keyPressEvent(QKeyEvent* Event) {
    // No Cancel button: Esc belongs to the grids and never closes the dialog.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void ShowDataEditor(TDesignerTables* Tables, TComponent* Owner, ui::ErrorDisplay& Errors, QWidget* Parent) {
    auto form = std::make_unique<TDataEditorForm>(Owner, Errors, Parent);
    QPointer<TDataEditorForm> alive(form.get());
    form->SetTables(Tables);
    form->exec();
    // Destroyed with a parent that went away while it was open: nothing left to free.
    if (!alive) (void)form.release();
}
