// The table list of the table editor, the dialog as a whole and what the designer sees after it.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

TEST_F(DataEditorFormTest, LayoutAndAnEmptyRegistry) {
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DataEditorForm"));
    EXPECT_EQ(form->size(), QSize(613, 323));
    EXPECT_EQ(form->grTables->width(), 250);
    EXPECT_EQ(form->grTables->geometry().height(), form->height());
    EXPECT_EQ(form->cxGrid->geometry().left(), 250);
    EXPECT_EQ(form->cxGrid->geometry().right(), form->width() - 1);
    EXPECT_EQ(form->tvTables->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Table"));
    EXPECT_EQ(form->tvFields->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(form->tvFields->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(form->tvFields->Column(1).Items,
              (QStringList{QStringLiteral("string"), QStringLiteral("date"), QStringLiteral("float"),
                           QStringLiteral("integer")}));
    EXPECT_EQ(form->tvTables->VisibleRowCount(), 0);
    EXPECT_EQ(form->tvFields->VisibleRowCount(), 0);
    EXPECT_EQ(form->Owner(), &dm);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataEditorFormTest, ListsTablesInRegistryOrderWithNoRowFocused) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    AddTable(QStringLiteral("Customers"));
    AddTable(QStringLiteral("Articles"));
    Open();
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), -1);
    EXPECT_EQ(form->tvFields->VisibleRowCount(), 0);

    Click(form->grTables, 0);
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(TypeRows(), QStringList{"string"});
    Key(Qt::Key_Down);
    EXPECT_EQ(form->tvFields->VisibleRowCount(), 0);
}

TEST_F(DataEditorFormTest, AddsATableAndAFieldFromTheKeyboard) {
    Open();
    TypeNewTable(QStringLiteral("Orders"));
    auto* editor = qobject_cast<QLineEdit*>(Focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Orders"));
    EXPECT_EQ(dm.tables->Count(), 0); // not before the row is posted
    TabToFields();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(Inside(Focus(), form->cxGrid));
    TfrxUserDataSet* orders = dm.tables->frxUserDataSetByName(QStringLiteral("Orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Owner(), &dm);
    EXPECT_EQ(orders->UserName(), QStringLiteral("Orders"));

    // The new field row comes with "string" as its type; typing a name and moving to
    // another row posts it.
    Key(Qt::Key_Insert);
    EXPECT_EQ(TypeRows(), QStringList{"string"});
    Type(QStringLiteral("Total"));
    Key(Qt::Key_Insert);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_EQ(orders->Fields(), QStringList{"Total"});
    EXPECT_EQ(dm.tables->Item(orders)->Fields().Item(QStringLiteral("Total")), varUString);
}

TEST_F(DataEditorFormTest, RefusedTableNamesStayInEditState) {
    AddTable(QStringLiteral("Orders"));
    Open();
    struct Case {
        const char* name;
        const char* message;
        bool byClick; // leave the table list by clicking the field list instead of Tab
    };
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
        errors.clear();
        TypeNewTable(name);
        if (c.byClick)
            QTest::mouseClick(form->cxGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        else
            TabToFields();
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)}) << c.name;
        // The row keeps what was typed and the table list keeps the focus.
        EXPECT_TRUE(Inside(Focus(), form->grTables)) << c.name;
        EXPECT_EQ(form->tvTables->State(), ui::GridEditState::Insert) << c.name;
        EXPECT_EQ(TableRows(), (QStringList{"Orders", name})) << c.name;
        EXPECT_EQ(dm.tables->Count(), 1) << c.name;
        Key(Qt::Key_Escape);
        EXPECT_EQ(TableRows(), QStringList{"Orders"}) << c.name;
    }
    // Corrected in place, the same row goes through.
    errors.clear();
    TypeNewTable(QStringLiteral("2024"));
    TabToFields();
    form->grTables->setFocus();
    Key(Qt::Key_Return);
    Type(QStringLiteral("Godina2024"));
    TabToFields();
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Godina2024")), nullptr);
    EXPECT_EQ(dm.tables->Count(), 2);
}

TEST_F(DataEditorFormTest, EditingAListedTableAddsAnotherOrIsRefused) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    Open();
    Click(form->grTables, 0);
    // Opened and left without typing: nothing to post.
    Key(Qt::Key_Return);
    TabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // Its own name, retyped, is a name that exists.
    Click(form->grTables, 0);
    Type(QStringLiteral("Orders"));
    TabToFields();
    EXPECT_EQ(errors, QStringList{"Već postoji tablica imena 'Orders'"});
    Key(Qt::Key_Escape);

    // Another name makes another table; the old one stays in the registry.
    errors.clear();
    Type(QStringLiteral("Sales"));
    TabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(TableRows(), QStringList{"Sales"});
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Id"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Sales")).isEmpty());
}

TEST_F(DataEditorFormTest, EmptyTableNameIsRefusedSilently) {
    Open();
    TypeNewTable(QStringLiteral("x"));
    Key(Qt::Key_Return);
    form->grTables->setFocus();
    Key(Qt::Key_Return);    // edit the name again
    Key(Qt::Key_Backspace); // and empty it
    TabToFields();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(Inside(Focus(), form->grTables));
    EXPECT_EQ(form->tvTables->State(), ui::GridEditState::Insert);
    EXPECT_EQ(dm.tables->Count(), 0);
}

// Closing is the only way to end the dialog, so a typed row is posted, not lost.
TEST_F(DataEditorFormTest, ClosingPostsWhatWasTypedOrStaysOpen) {
    AddTable(QStringLiteral("Orders"));
    Open();
    TypeNewTable(QStringLiteral("2024"));
    form->close();
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Inside(Focus(), form->grTables));
    Key(Qt::Key_Escape);
    TypeNewTable(QStringLiteral("Customers"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Customers")), nullptr);

    form.reset();
    Open();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0);
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Total"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_EQ(errors.size(), 1);
}

// The data tree as the designer would list it when asked to refresh: the report's bound
// data sets with their fields.
struct RecordingDesigner : IReportDesigner {
    TfrxReport* Report = nullptr;
    std::vector<QStringList> Trees;
    void UpdateDataTree() override {
        QStringList tree;
        for (const TfrxDataSetItem& item : Report->DataSets()) {
            if (!item.DataSet) continue;
            tree << item.DataSet->UserName();
            for (const QString& f : item.DataSet->FieldNames())
                tree << QStringLiteral("  ") + f;
        }
        Trees.push_back(tree);
    }
};

TEST_F(DataEditorFormTest, NewFieldOfABoundTableShowsInTheDataTreeAfterClosing) {
    TfrxUserDataSet* orders = AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    AddTable(QStringLiteral("Unbound"));
    dm.Report->AddDataSet(orders);
    RecordingDesigner designer;
    designer.Report = dm.Report;
    dm.Report->SetDesigner(&designer);
    platform.OnShowTablesEditor = [](TDesignerTables* tables, TComponent* owner) {
        ShowDataEditor(tables, owner, nullptr);
    };

    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDataEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Owner(), &dm);
        EXPECT_EQ(dialog->Tables(), dm.tables);
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        Click(dialog->grTables, 0);
        Click(dialog->cxGrid, 0);
        Key(Qt::Key_Insert);
        Type(QStringLiteral("Total"));
        Key(Qt::Key_Down);
        Click(dialog->grTables, 1);
        dialog->cxGrid->setFocus();
        Key(Qt::Key_Insert);
        Type(QStringLiteral("Note"));
        Key(Qt::Key_Insert);
        Key(Qt::Key_Escape);
        EXPECT_TRUE(designer.Trees.empty()); // not while the dialog is open
        driven = true;
        dialog->close();
    });
    dm.aiTablice->Execute();

    EXPECT_TRUE(driven);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(designer.Trees.size(), 1u);
    EXPECT_EQ(designer.Trees[0], (QStringList{"Orders", "  Id", "  Total"}));
    // The dialog is gone, and its name with it.
    EXPECT_EQ(dm.FindComponent(QStringLiteral("DataEditorForm")), nullptr);
    EXPECT_EQ(RegistryFields(QStringLiteral("Unbound")), QStringList{"Note"});
    dm.Report->SetDesigner(nullptr);
}

} // namespace
} // namespace dataeditor_test
