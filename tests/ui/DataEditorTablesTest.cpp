// The table list of the table editor, the dialog as a whole and what the designer sees after it.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

// Checks the dialog's size, and that the table list is 250 wide and full height while the field
// list runs from x 250 to the right edge. It also checks the column captions and the four type
// choices, and that an empty registry lists nothing.
TEST_F(DataEditorFormTest, LayoutAndAnEmptyRegistry) {
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DataEditorForm"));
    EXPECT_EQ(form->size(), QSize(613, 323));
    EXPECT_EQ(form->grTables->width(), 250);
    EXPECT_EQ(form->grTables->geometry().height(), form->height());
    EXPECT_EQ(form->cxGrid->geometry().left(), 250);
    // QRect::right() is left + width - 1, so a grid that reaches the edge ends at width() - 1.
    EXPECT_EQ(form->cxGrid->geometry().right(), form->width() - 1);
    EXPECT_EQ(form->tvTables->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Table"));
    EXPECT_EQ(form->tvFields->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(form->tvFields->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(form->tvFields->column(1).items,
              (QStringList{QStringLiteral("string"), QStringLiteral("date"), QStringLiteral("float"),
                           QStringLiteral("integer")}));
    EXPECT_EQ(form->tvTables->visibleRowCount(), 0);
    EXPECT_EQ(form->tvFields->visibleRowCount(), 0);
    // The dialog's owner is the data module.
    EXPECT_EQ(form->Owner(), &dm);
    EXPECT_TRUE(errors.isEmpty());
}

// Tables appear in registry order with no row focused, so the field list starts empty. Focusing
// Orders shows Total typed as string, and moving down to Customers, which has no fields, empties
// the list again.
TEST_F(DataEditorFormTest, ListsTablesInRegistryOrderWithNoRowFocused) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    addTable(QStringLiteral("Customers"));
    addTable(QStringLiteral("Articles"));
    open();
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    EXPECT_EQ(form->tvTables->focusedRowIndex(), -1);
    EXPECT_EQ(form->tvFields->visibleRowCount(), 0);

    click(form->grTables, 0);
    EXPECT_EQ(fieldRows(), QStringList{"Total"});
    EXPECT_EQ(typeRows(), QStringList{"string"});
    key(Qt::Key_Down);
    EXPECT_EQ(form->tvFields->visibleRowCount(), 0);
}

// A typed table reaches the registry only when leaving the list posts its row. A field is then
// inserted with the default type and named, the next Insert posts it, and Escape drops the blank
// row that Insert opened.
TEST_F(DataEditorFormTest, AddsATableAndAFieldFromTheKeyboard) {
    open();
    typeNewTable(QStringLiteral("Orders"));
    auto* editor = qobject_cast<QLineEdit*>(focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Orders"));
    EXPECT_EQ(dm.tables->Count(), 0); // not before the row is posted
    tabToFields();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(inside(focus(), form->cxGrid));
    TfrxUserDataSet* orders = dm.tables->frxUserDataSetByName(QStringLiteral("Orders"));
    ASSERT_NE(orders, nullptr);
    // The new data set belongs to the data module and carries the typed name.
    EXPECT_EQ(orders->Owner(), &dm);
    EXPECT_EQ(orders->UserName(), QStringLiteral("Orders"));

    // The new field row comes with "string" as its type; typing a name and moving to
    // another row posts it.
    key(Qt::Key_Insert);
    EXPECT_EQ(typeRows(), QStringList{"string"});
    type(QStringLiteral("Total"));
    key(Qt::Key_Insert);
    key(Qt::Key_Escape);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(fieldRows(), QStringList{"Total"});
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_EQ(orders->Fields(), QStringList{"Total"});
    // A field added with the default "string" type is registered as varUString.
    EXPECT_EQ(dm.tables->Item(orders)->Fields().item(QStringLiteral("Total")), varUString);
}

// Each refused name must raise exactly one error, whether the list is left by Tab or by a click in
// the field list. The row must stay in Insert with its text, the focus must stay in the table list
// and the registry must not change; Escape then drops the row.
TEST_F(DataEditorFormTest, RefusedTableNamesStayInEditState) {
    addTable(QStringLiteral("Orders"));
    open();
    struct Case {
        const char* name;
        const char* message;
        bool byClick; // leave the table list by clicking the field list instead of Tab
    };
    // Against the existing Orders, "orders" and "ORDERS" show that the name check ignores letter
    // case. Report, aiTablice and the dialog are refused as names of the data module's components.
    const Case cases[] = {
        {"2024", "Neispravno ime tablice '2024'", false},
        {"Tablica 1", "Neispravno ime tablice 'Tablica 1'", true},
        {"orders", "Već postoji tablica imena 'orders'", false},
        {"ORDERS", "Već postoji tablica imena 'ORDERS'", true},
        {"Report", "A component named Report already exists", false},
        {"aiTablice", "A component named aiTablice already exists", false},
        // The open dialog is one of the data module's components as well.
        {"DataEditorForm", "A component named DataEditorForm already exists", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // Cleared for each case, so each expectation sees only that case's message.
        errors.clear();
        typeNewTable(name);
        if (c.byClick)
            QTest::mouseClick(form->cxGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        else
            tabToFields();
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)}) << c.name;
        // The row keeps what was typed and the table list keeps the focus.
        EXPECT_TRUE(inside(focus(), form->grTables)) << c.name;
        EXPECT_EQ(form->tvTables->state(), ui::GridEditState::Insert) << c.name;
        EXPECT_EQ(tableRows(), (QStringList{"Orders", name})) << c.name;
        EXPECT_EQ(dm.tables->Count(), 1) << c.name;
        key(Qt::Key_Escape);
        EXPECT_EQ(tableRows(), QStringList{"Orders"}) << c.name;
    }
    // Corrected in place, the same row goes through.
    errors.clear();
    // The refused row is reopened with Return and retyped. The message from the first attempt is
    // the only one, and the new name gets registered.
    typeNewTable(QStringLiteral("2024"));
    tabToFields();
    form->grTables->setFocus();
    key(Qt::Key_Return);
    type(QStringLiteral("Godina2024"));
    tabToFields();
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Godina2024")), nullptr);
    EXPECT_EQ(dm.tables->Count(), 2);
}

// Opening a listed name and leaving without typing posts nothing. Retyping its own name is refused
// as existing. A different name makes a second table; the list then shows only Sales, while Orders
// stays registered.
TEST_F(DataEditorFormTest, EditingAListedTableAddsAnotherOrIsRefused) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    open();
    click(form->grTables, 0);
    // Opened and left without typing: nothing to post.
    key(Qt::Key_Return);
    tabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // Its own name, retyped, is a name that exists.
    click(form->grTables, 0);
    type(QStringLiteral("Orders"));
    tabToFields();
    EXPECT_EQ(errors, QStringList{"Već postoji tablica imena 'Orders'"});
    key(Qt::Key_Escape);

    // Another name makes another table; the old one stays in the registry.
    errors.clear();
    type(QStringLiteral("Sales"));
    tabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // Orders is off the list but still in the registry with its field Id, so the count is 2.
    EXPECT_EQ(tableRows(), QStringList{"Sales"});
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), QStringList{"Id"});
    EXPECT_TRUE(registryFields(QStringLiteral("Sales")).isEmpty());
}

// An emptied name is refused with no message, yet it still keeps the row in Insert and the focus
// in the table list.
TEST_F(DataEditorFormTest, EmptyTableNameIsRefusedSilently) {
    open();
    typeNewTable(QStringLiteral("x"));
    // Return ends the cell edit; the zero count at the end shows the row was never posted.
    key(Qt::Key_Return);
    form->grTables->setFocus();
    key(Qt::Key_Return);    // edit the name again
    key(Qt::Key_Backspace); // and empty it
    tabToFields();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(inside(focus(), form->grTables));
    EXPECT_EQ(form->tvTables->state(), ui::GridEditState::Insert);
    EXPECT_EQ(dm.tables->Count(), 0);
}

// Closing is the only way to end the dialog, so a typed row is posted, not lost.
TEST_F(DataEditorFormTest, ClosingPostsWhatWasTypedOrStaysOpen) {
    addTable(QStringLiteral("Orders"));
    open();
    typeNewTable(QStringLiteral("2024"));
    // The refusal keeps the dialog visible and the focus in the table list.
    form->close();
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(inside(focus(), form->grTables));
    key(Qt::Key_Escape);
    typeNewTable(QStringLiteral("Customers"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Customers")), nullptr);

    form.reset();
    open();
    click(form->grTables, 0);
    click(form->cxGrid, 0);
    form->cxGrid->setFocus();
    key(Qt::Key_Insert);
    type(QStringLiteral("Total"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), QStringList{"Total"});
    // errors was never cleared, so its single entry is the refusal from the first close; posting
    // the field on close added none.
    EXPECT_EQ(errors.size(), 1);
}

// The data tree as the designer would list it when asked to refresh: the report's bound
// data sets with their fields.
struct RecordingDesigner : IReportDesigner {
    TfrxReport* report = nullptr;
    // One snapshot per UpdateDataTree call, so the size shows how many refreshes were asked for.
    std::vector<QStringList> trees;
    // Walks the report's data sets in order and skips entries without a data set. Each set's name
    // is followed by its fields, indented two spaces.
    void UpdateDataTree() override {
        QStringList tree;
        for (const TfrxDataSetItem& item : report->DataSets()) {
            if (!item.DataSet) continue;
            tree << item.DataSet->UserName();
            for (const QString& f : item.DataSet->FieldNames())
                tree << QStringLiteral("  ") + f;
        }
        trees.push_back(tree);
    }
};

// Runs the dialog through the data module's tables action. A field added to a table bound to the
// report must show in the designer's tree once, after closing and not while the dialog is open. A
// field added to the unbound table reaches only the registry.
TEST_F(DataEditorFormTest, NewFieldOfABoundTableShowsInTheDataTreeAfterClosing) {
    TfrxUserDataSet* orders = addTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    addTable(QStringLiteral("Unbound"));
    dm.Report->AddDataSet(orders);
    RecordingDesigner designer;
    designer.report = dm.Report;
    dm.Report->SetDesigner(&designer);
    // Pointing the platform hook at ShowDataEditor makes Execute below open the real dialog.
    platform.onShowTablesEditor = [this](TDesignerTables* tables, TComponent* owner) {
        ShowDataEditor(tables, owner, *this, nullptr);
    };

    bool driven = false;
    // The dialog runs modally inside Execute, so a zero-delay timer drives it once it is the
    // active modal widget; driven proves that the timer ran.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDataEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Owner(), &dm);
        EXPECT_EQ(dialog->Tables(), dm.tables);
        // The dialog is made the active window, and the test waits for that before any key is
        // sent.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        click(dialog->grTables, 0);
        click(dialog->cxGrid, 0);
        key(Qt::Key_Insert);
        type(QStringLiteral("Total"));
        // Down posts Total to Orders before the focus moves to the second table.
        key(Qt::Key_Down);
        click(dialog->grTables, 1);
        dialog->cxGrid->setFocus();
        key(Qt::Key_Insert);
        type(QStringLiteral("Note"));
        // The second Insert posts Note; Escape drops the blank row it opened.
        key(Qt::Key_Insert);
        key(Qt::Key_Escape);
        EXPECT_TRUE(designer.trees.empty()); // not while the dialog is open
        driven = true;
        dialog->close();
    });
    dm.aiTablice->Execute();

    EXPECT_TRUE(driven);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // A single refresh. Orders lists Id then Total, and Unbound is absent because only Orders was
    // added to the report.
    ASSERT_EQ(designer.trees.size(), 1u);
    EXPECT_EQ(designer.trees[0], (QStringList{"Orders", "  Id", "  Total"}));
    // The dialog is gone, and its name with it.
    EXPECT_EQ(dm.FindComponent(QStringLiteral("DataEditorForm")), nullptr);
    EXPECT_EQ(registryFields(QStringLiteral("Unbound")), QStringList{"Note"});
    // The designer is a local object, so the report is detached before it goes out of scope.
    dm.Report->SetDesigner(nullptr);
}

} // namespace
} // namespace dataeditor_test
