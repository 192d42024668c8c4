// The field list of the table editor.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

TEST_F(DataEditorFormTest, SameFieldTwiceIsRefusedOtherCaseIsAnotherField) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    Open();
    Click(form->grTables, 0);
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert); // nothing focused in the field list: the new row goes last
    Type(QStringLiteral("Total"));
    Key(Qt::Key_Up);
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Total'"});
    EXPECT_EQ(FieldRows(), (QStringList{"Total", "Total"}));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 1);
    EXPECT_EQ(form->tvFields->State(), ui::GridEditState::Insert);

    Key(Qt::Key_Escape);
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert); // before the focused "Total"
    Type(QStringLiteral("total"));
    Key(Qt::Key_Down);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(FieldRows(), (QStringList{"total", "Total"}));
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), (QStringList{"Total", "total"}));
    EXPECT_EQ(dm.tables->frxUserDataSetByName(QStringLiteral("Orders"))->Fields(),
              (QStringList{"Total", "total"}));
}

TEST_F(DataEditorFormTest, ChosenTypeIsNotStoredAndShowsAsStringAgain) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    AddTable(QStringLiteral("Customers"));
    Open();
    Click(form->grTables, 0);
    form->cxGrid->setFocus();
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Due"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return); // opens the type list
    auto* list = qobject_cast<QComboBox*>(Focus());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->currentText(), QStringLiteral("string"));
    Key(Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("date"));
    EXPECT_EQ(TypeRows(), (QStringList{"date", "string"}));
    Click(form->cxGrid, 1, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    TDesignerDataSet* orders = dm.tables->Item(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")));
    EXPECT_EQ(orders->Fields().Keys(), (QStringList{"Id", "Due"}));
    EXPECT_EQ(orders->Fields().Item(QStringLiteral("Due")), varUString);

    Click(form->grTables, 1);
    EXPECT_EQ(form->tvFields->VisibleRowCount(), 0);
    Click(form->grTables, 0);
    EXPECT_EQ(FieldRows(), (QStringList{"Id", "Due"}));
    EXPECT_EQ(TypeRows(), (QStringList{"string", "string"}));
}

TEST_F(DataEditorFormTest, ChangingTheTypeOfAListedFieldIsRefusedAndEscRestoresIt) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("Total")});
    Open();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0, 1);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down); // "date"
    Click(form->cxGrid, 1, 1);
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Id'"});
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 0);
    EXPECT_EQ(TypeRows(), (QStringList{"date", "string"}));
    EXPECT_EQ(form->tvFields->State(), ui::GridEditState::Edit);
    Key(Qt::Key_Escape);
    EXPECT_EQ(TypeRows(), (QStringList{"string", "string"}));
    EXPECT_EQ(form->tvFields->State(), ui::GridEditState::Browse);
    Click(form->cxGrid, 1, 1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), (QStringList{"Id", "Total"}));
}

TEST_F(DataEditorFormTest, FieldWithoutAPickedTableIsItemNotFound) {
    AddTable(QStringLiteral("Orders"));
    Open();
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Total"));
    Key(Qt::Key_Insert); // leaves the typed row for a new one: posts it
    EXPECT_EQ(errors, QStringList{"Item not found"});
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(form->tvFields->State(), ui::GridEditState::Insert);
    EXPECT_TRUE(RegistryFields(QStringLiteral("Orders")).isEmpty());
}

// Going from the field list to another table posts the typed field to the table it was
// typed for.
TEST_F(DataEditorFormTest, TypedFieldIsPostedBeforeAnotherTableIsPicked) {
    AddTable(QStringLiteral("Orders"));
    AddTable(QStringLiteral("Customers"));
    Open();
    Click(form->grTables, 0);
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Total"));
    Click(form->grTables, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Customers")).isEmpty());
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 1);
}

} // namespace
} // namespace dataeditor_test
