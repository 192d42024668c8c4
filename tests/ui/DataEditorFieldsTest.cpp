// The field list of the table editor.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

// Field names are compared case-sensitively: a second "Total" is refused, but "total" is taken as
// a new field.
TEST_F(DataEditorFormTest, SameFieldTwiceIsRefusedOtherCaseIsAnotherField) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    open();
    click(form->grTables, 0);
    form->cxGrid->setFocus();
    key(Qt::Key_Insert); // nothing focused in the field list: the new row goes last
    type(QStringLiteral("Total"));
    // Leaving the row posts it.
    key(Qt::Key_Up);
    // The editor's own message, compared verbatim.
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Total'"});
    EXPECT_EQ(fieldRows(), (QStringList{"Total", "Total"}));
    // After a refusal the new row keeps the focus and stays in Insert, so the name can be
    // corrected or the insert cancelled.
    EXPECT_EQ(form->tvFields->focusedRowIndex(), 1);
    EXPECT_EQ(form->tvFields->state(), ui::GridEditState::Insert);

    // Escape cancels the refused insert and drops its row.
    key(Qt::Key_Escape);
    EXPECT_EQ(fieldRows(), QStringList{"Total"});
    click(form->cxGrid, 0);
    key(Qt::Key_Insert); // before the focused "Total"
    type(QStringLiteral("total"));
    key(Qt::Key_Down);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(fieldRows(), (QStringList{"total", "Total"}));
    // The registry appends new fields, while the grid keeps the row where it was inserted, so the
    // two orders differ.
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), (QStringList{"Total", "total"}));
    EXPECT_EQ(dm.tables->frxUserDataSetByName(QStringLiteral("Orders"))->Fields(),
              (QStringList{"Total", "total"}));
}

TEST_F(DataEditorFormTest, ChosenTypeIsNotStoredAndShowsAsStringAgain) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    addTable(QStringLiteral("Customers"));
    open();
    click(form->grTables, 0);
    form->cxGrid->setFocus();
    click(form->cxGrid, 0);
    key(Qt::Key_Insert);
    type(QStringLiteral("Due"));
    // Return posts the name; Right moves to the type column, where Return opens the list.
    key(Qt::Key_Return);
    key(Qt::Key_Right);
    key(Qt::Key_Return); // opens the type list
    auto* list = qobject_cast<QComboBox*>(focus());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->currentText(), QStringLiteral("string"));
    key(Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("date"));
    EXPECT_EQ(typeRows(), (QStringList{"date", "string"}));
    // Clicking another row posts the edit without an error, yet the chosen type is not kept: the
    // field is stored as varUString.
    click(form->cxGrid, 1, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    TDesignerDataSet* orders = dm.tables->Item(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")));
    EXPECT_EQ(orders->Fields().keys(), (QStringList{"Id", "Due"}));
    EXPECT_EQ(orders->Fields().item(QStringLiteral("Due")), varUString);

    // Going to another table and back reloads the fields from the registry, so "date" shows as
    // "string" again.
    click(form->grTables, 1);
    EXPECT_EQ(form->tvFields->visibleRowCount(), 0);
    click(form->grTables, 0);
    EXPECT_EQ(fieldRows(), (QStringList{"Id", "Due"}));
    EXPECT_EQ(typeRows(), (QStringList{"string", "string"}));
}

TEST_F(DataEditorFormTest, ChangingTheTypeOfAListedFieldIsRefusedAndEscRestoresIt) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("Total")});
    open();
    click(form->grTables, 0);
    // Row 0, column 1: the type of the existing field "Id".
    click(form->cxGrid, 0, 1);
    key(Qt::Key_Return);
    key(Qt::Key_Down); // "date"
    // Posting a changed type of an existing field is refused with the same "already contains"
    // error, and the unposted "date" stays on screen in Edit.
    click(form->cxGrid, 1, 1);
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Id'"});
    EXPECT_EQ(form->tvFields->focusedRowIndex(), 0);
    EXPECT_EQ(typeRows(), (QStringList{"date", "string"}));
    EXPECT_EQ(form->tvFields->state(), ui::GridEditState::Edit);
    // Escape drops the edit, restores the stored type and returns to Browse.
    key(Qt::Key_Escape);
    EXPECT_EQ(typeRows(), (QStringList{"string", "string"}));
    EXPECT_EQ(form->tvFields->state(), ui::GridEditState::Browse);
    // With nothing left to post, a second click adds no error.
    click(form->cxGrid, 1, 1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), (QStringList{"Id", "Total"}));
}

// No table has been clicked, so the field has no table to go to: posting fails with "Item not
// found", the row stays in Insert and the registry is untouched.
TEST_F(DataEditorFormTest, FieldWithoutAPickedTableIsItemNotFound) {
    addTable(QStringLiteral("Orders"));
    open();
    form->cxGrid->setFocus();
    key(Qt::Key_Insert);
    type(QStringLiteral("Total"));
    key(Qt::Key_Insert); // leaves the typed row for a new one: posts it
    EXPECT_EQ(errors, QStringList{"Item not found"});
    EXPECT_EQ(fieldRows(), QStringList{"Total"});
    EXPECT_EQ(form->tvFields->state(), ui::GridEditState::Insert);
    EXPECT_TRUE(registryFields(QStringLiteral("Orders")).isEmpty());
}

// Going from the field list to another table posts the typed field to the table it was
// typed for.
TEST_F(DataEditorFormTest, TypedFieldIsPostedBeforeAnotherTableIsPicked) {
    addTable(QStringLiteral("Orders"));
    addTable(QStringLiteral("Customers"));
    open();
    click(form->grTables, 0);
    form->cxGrid->setFocus();
    key(Qt::Key_Insert);
    type(QStringLiteral("Total"));
    // Clicking another table first posts the pending field to Orders and only then moves the focus
    // to row 1.
    click(form->grTables, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_TRUE(registryFields(QStringLiteral("Customers")).isEmpty());
    EXPECT_EQ(form->tvTables->focusedRowIndex(), 1);
}

} // namespace
} // namespace dataeditor_test
