/*
 * Drives the designer data module's data editor dialog with simulated key presses, mouse clicks,
 * popup menus and message boxes, and checks what its two grids show against the module's table
 * registry. The fixture builds the data module on a platform whose hooks do nothing. It swaps the
 * default error display for a handler that collects messages, and it opens the dialog on demand.
 * Helpers read grid columns in view order, send keys to whichever widget has focus, and process
 * events after each action so posted rows and focus moves settle before checks. Modal boxes and
 * popup menus are answered by short polling timers that must be started before the action that
 * opens them, since that action blocks in a nested event loop.
 */
#include "app/DesignerDM.h"
#include "app/DesignerPlatform.h"
#include "report/Exception.h"
#include "ui/DataEditorUnit.h"
#include "ui/DefaultErrorDisplay.h"
#include "ui/GridDataController.h"
#include "ui/GridHeaderView.h"
#include "ui/GridTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Readable QStrings in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Every hook is a no-op except ShowTablesEditor, which forwards to OnShowTablesEditor only when a
// test has set it.
struct NullPlatform : IDesignerPlatform {
    void DesignReport(TfrxReport*) override {}
    void Terminate() override {}
    int ScreenCursor() const override { return crDefault; }
    void SetScreenCursor(int) override {}
    void ShowException(const QString&) override {}
    void ShowMessage(const QString&) override {}
    void ShowTablesEditor(TDesignerTables* Tables, TComponent* Owner) override {
        if (OnShowTablesEditor) OnShowTablesEditor(Tables, Owner);
    }
    // Empty by default, so ShowTablesEditor does nothing unless a test installs a hook.
    std::function<void(TDesignerTables*, TComponent*)> OnShowTablesEditor;
};

// The dialog on a data module's registry, driven by key presses and clicks; what the default
// error display would show is collected instead of a modal box.
class DataEditorFormTest : public ::testing::Test {
protected:
    // Declared before dm, which is handed its address, so it is constructed first and destroyed
    // last.
    NullPlatform platform;
    TDesignerDM dm{&platform, {}};
    // Reset in TearDown before the previous handler goes back, so anything the dialog reports
    // while being destroyed still lands in errors rather than in a modal box.
    std::unique_ptr<TDataEditorForm> form;
    // Every message the default error display would have shown, in order; tests clear it between
    // cases.
    QStringList errors;
    // Whatever handler was installed before SetUp; TearDown puts it back, because the collecting
    // lambda captures this fixture.
    DefaultErrorHandler previousHandler;

    void SetUp() override {
        // The data module is set up before any test adds tables or opens the dialog on dm.tables.
        dm.DataModuleCreate();
        previousHandler = SetDefaultErrorHandler([this](QWidget*, const QString& m) { errors << m; });
    }
    void TearDown() override {
        form.reset();
        SetDefaultErrorHandler(std::move(previousHandler));
    }

    // The data set returned for name is owned by dm, and each listed field is added to its
    // registry entry in the order given; expectations such as {Id, Total} rely on that order.
    TfrxUserDataSet* AddTable(const QString& name, const QStringList& fields = {}) {
        TfrxUserDataSet* t = dm.tables->GetfrxUserDataSetByName(name, &dm);
        for (const QString& f : fields)
            TDesignerTables::AddField(t, dm.tables->Item(t), f);
        return t;
    }
    // Reads the registry entry, not the grid, so a test can tell a posted field from one that is
    // only shown; the table must exist under that name.
    QStringList RegistryFields(const QString& table) const {
        return dm.tables->Item(dm.tables->frxUserDataSetByName(table))->Fields().Keys();
    }

    void Open() {
        // Owned by dm, so while it exists the dialog is also one of dm's components, which the
        // DataEditorForm name case relies on.
        form = std::make_unique<TDataEditorForm>(&dm);
        form->SetTables(dm.tables);
        form->show();
        QApplication::setActiveWindow(form.get());
        // The wait is needed because key clicks go to the focus widget, which stays null until the
        // window is active. This ASSERT leaves only Open, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Keys sent right after Open start in the table list.
        form->grTables->setFocus(Qt::TabFocusReason);
    }

    // What the grids show, row by row in view order.
    static QStringList Column(const TGridDataController* grid, int item) {
        QStringList texts;
        // Row r is the r-th row as displayed, so after sorting or filtering the list follows the
        // screen, not the registry.
        for (int r = 0; r < grid->RowCount(); ++r)
            texts << grid->data(grid->index(r, item)).toString();
        return texts;
    }
    QStringList TableRows() const { return Column(form->tvTables, 0); }
    QStringList FieldRows() const { return Column(form->tvFields, 0); }
    QStringList TypeRows() const { return Column(form->tvFields, 1); }

    // The focus widget; after a modal box the dialog gets its focus back on activation.
    static QWidget* Focus() {
        // With no focus widget, as after a modal box closes, each visible dialog is activated
        // again and events are processed so that its focus returns; otherwise the current focus is
        // used.
        if (!QApplication::focusWidget())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TDataEditorForm*>(w) && w->isVisible()) {
                    QApplication::setActiveWindow(w);
                    QApplication::processEvents();
                }
        return QApplication::focusWidget();
    }
    // Events are let through after every key and click, as between a user's keystrokes.
    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Focus(), static_cast<Qt::Key>(key), mods);
        // Lets focus changes, posts and any error display settle before the next step or check.
        QApplication::processEvents();
    }
    // Each character goes to whatever has the focus by then: the first one opens an editor.
    static void Type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClicks(Focus(), QString(c));
    }
    static void Click(TGridTableView* grid, int row, int column = 0) {
        // The rect is in viewport coordinates, so the click lands on the viewport at the centre of
        // the cell.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    static bool Inside(QWidget* w, QWidget* container) {
        // True for the container itself or any descendant, so an open cell editor counts as its
        // grid having focus; a null widget is false.
        return w && (w == container || container->isAncestorOf(w));
    }
    int RowOf(const TGridDataController* grid, const QString& text) const {
        // -1 when the text is not shown, as QStringList::indexOf returns, narrowed from qsizetype.
        return static_cast<int>(Column(grid, 0).indexOf(text));
    }

    // Inserts a table row in the table list and types a name into it.
    void TypeNewTable(const QString& name) {
        // Focus is moved to the table list first, so Insert opens a row there even if the field
        // list had focus.
        form->grTables->setFocus();
        Key(Qt::Key_Insert);
        // The first character opens the new row's editor; the row stays pending in Insert state
        // until it is posted.
        Type(name);
    }
    // Tab from the table list to the field list: the pending table row is posted.
    void TabToFields() { Key(Qt::Key_Tab); }
};

TEST_F(DataEditorFormTest, LayoutAndAnEmptyRegistry) {
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DataEditorForm"));
    // Fixed dialog size; the table list is 250 wide on the left over the full height, and the
    // field grid runs from x 250 to the right edge, whose right() is width - 1.
    EXPECT_EQ(form->size(), QSize(613, 323));
    EXPECT_EQ(form->grTables->width(), 250);
    EXPECT_EQ(form->grTables->geometry().height(), form->height());
    EXPECT_EQ(form->cxGrid->geometry().left(), 250);
    EXPECT_EQ(form->cxGrid->geometry().right(), form->width() - 1);
    EXPECT_EQ(form->tvTables->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Table"));
    EXPECT_EQ(form->tvFields->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(form->tvFields->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    // The type column's choices, in this order; the new-row default "string" comes first.
    EXPECT_EQ(form->tvFields->Column(1).Items,
              (QStringList{QStringLiteral("string"), QStringLiteral("date"), QStringLiteral("float"),
                           QStringLiteral("integer")}));
    EXPECT_EQ(form->tvTables->RowCount(), 0);
    EXPECT_EQ(form->tvFields->RowCount(), 0);
    // The dialog's owner is the data module it was created with.
    EXPECT_EQ(form->Owner(), &dm);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataEditorFormTest, ListsTablesInRegistryOrderWithNoRowFocused) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    AddTable(QStringLiteral("Customers"));
    AddTable(QStringLiteral("Articles"));
    Open();
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    // No row is focused on open, so the field list stays empty until a table is picked.
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), -1);
    EXPECT_EQ(form->tvFields->RowCount(), 0);

    Click(form->grTables, 0);
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(TypeRows(), QStringList{"string"});
    // Down moves the focus to Customers, which has no fields, so the field list follows the
    // focused table.
    Key(Qt::Key_Down);
    EXPECT_EQ(form->tvFields->RowCount(), 0);
}

TEST_F(DataEditorFormTest, AddsATableAndAFieldFromTheKeyboard) {
    Open();
    TypeNewTable(QStringLiteral("Orders"));
    auto* editor = qobject_cast<QLineEdit*>(Focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Orders"));
    // The name exists only in the row until it is posted.
    EXPECT_EQ(dm.tables->Count(), 0); // not before the row is posted
    // Tab posts the row: the name is accepted, the data set is created with dm as owner, and focus
    // moves into the field grid.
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
    // Insert while the name is still being edited posts Total and opens another new row, which
    // Escape then drops without posting.
    Key(Qt::Key_Insert);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_EQ(orders->Fields(), QStringList{"Total"});
    // The "string" default is stored as varUString in the registry entry.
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
    // Names starting with a digit or holding a space share one message; a name matching an
    // existing table in any letter case gets another; names of the data module's components get
    // the component message.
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
    // Each case leaves the list as it found it, with errors cleared and the refused row cancelled
    // by Escape, so the next case again starts with only Orders listed.
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        errors.clear();
        TypeNewTable(name);
        // Clicking at (20, 20) inside the field grid's viewport is a second way to leave the table
        // list; both must try to post and both must be refused alike.
        if (c.byClick)
            QTest::mouseClick(form->cxGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        else
            TabToFields();
        // Exactly one message for each refused post.
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)}) << c.name;
        // The row keeps what was typed and the table list keeps the focus.
        EXPECT_TRUE(Inside(Focus(), form->grTables)) << c.name;
        EXPECT_EQ(form->tvTables->State(), TGridEditState::Insert) << c.name;
        EXPECT_EQ(TableRows(), (QStringList{"Orders", name})) << c.name;
        // Only the Orders table added by the fixture is registered; the refused name never reached
        // the registry.
        EXPECT_EQ(dm.tables->Count(), 1) << c.name;
        Key(Qt::Key_Escape);
        EXPECT_EQ(TableRows(), QStringList{"Orders"}) << c.name;
    }
    // Corrected in place, the same row goes through.
    errors.clear();
    // A refused name stays in its row in Insert state, so the same row can be fixed.
    TypeNewTable(QStringLiteral("2024"));
    TabToFields();
    form->grTables->setFocus();
    // Return reopens the editor on the pending row; the text typed next replaces the old name, as
    // the lookup of Godina2024 shows.
    Key(Qt::Key_Return);
    Type(QStringLiteral("Godina2024"));
    TabToFields();
    // Only the first refusal was reported; the corrected post raised nothing.
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Godina2024")), nullptr);
    // Orders plus the corrected table.
    EXPECT_EQ(dm.tables->Count(), 2);
}

TEST_F(DataEditorFormTest, EditingAListedTableAddsAnotherOrIsRefused) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    Open();
    Click(form->grTables, 0);
    // Opened and left without typing: nothing to post.
    Key(Qt::Key_Return);
    // An editor opened and closed with no typing leaves nothing to post, so no message is shown.
    TabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // Its own name, retyped, is a name that exists.
    Click(form->grTables, 0);
    // Typing on the focused listed row opens its editor with only the typed text.
    Type(QStringLiteral("Orders"));
    TabToFields();
    EXPECT_EQ(errors, QStringList{"Već postoji tablica imena 'Orders'"});
    // Escape cancels the refused edit and the row shows Orders again.
    Key(Qt::Key_Escape);

    // Another name makes another table; the old one stays in the registry.
    errors.clear();
    // The row now holds Sales, and posting it registers a new table rather than renaming Orders.
    Type(QStringLiteral("Sales"));
    TabToFields();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // The edited row shows Sales while Orders is still registered, so the list and the registry
    // now differ.
    EXPECT_EQ(TableRows(), QStringList{"Sales"});
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Id"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Sales")).isEmpty());
}

TEST_F(DataEditorFormTest, EmptyTableNameIsRefusedSilently) {
    Open();
    TypeNewTable(QStringLiteral("x"));
    // Return closes the editor; the row is still pending.
    Key(Qt::Key_Return);
    form->grTables->setFocus();
    // Return opens the editor again on the same pending row.
    Key(Qt::Key_Return);    // edit the name again
    Key(Qt::Key_Backspace); // and empty it
    TabToFields();
    // An empty name raises no message, yet the row is not posted: the focus and the Insert state
    // stay, and nothing is registered.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(Inside(Focus(), form->grTables));
    EXPECT_EQ(form->tvTables->State(), TGridEditState::Insert);
    EXPECT_EQ(dm.tables->Count(), 0);
}

TEST_F(DataEditorFormTest, SameFieldTwiceIsRefusedOtherCaseIsAnotherField) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Total")});
    Open();
    Click(form->grTables, 0);
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert); // nothing focused in the field list: the new row goes last
    Type(QStringLiteral("Total"));
    // Up leaves the new row and posts it; the duplicate is refused and the focus stays on that
    // row, index 1.
    Key(Qt::Key_Up);
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Total'"});
    EXPECT_EQ(FieldRows(), (QStringList{"Total", "Total"}));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 1);
    // The refused row is still pending.
    EXPECT_EQ(form->tvFields->State(), TGridEditState::Insert);

    Key(Qt::Key_Escape);
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    // Row 0, Total, is focused, so the next Insert goes before it.
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert); // before the focused "Total"
    Type(QStringLiteral("total"));
    Key(Qt::Key_Down);
    // Still only the message from the duplicate; field names that differ only in case are
    // distinct.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(FieldRows(), (QStringList{"total", "Total"}));
    // The grid shows the new field first while the registry appends it last, so grid order and
    // registry order differ here.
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
    // Focuses Id so that Insert puts the new row before it at index 0.
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Due"));
    // Return closes the name editor; Right moves to the type column of the same row.
    Key(Qt::Key_Return);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return); // opens the type list
    auto* list = qobject_cast<QComboBox*>(Focus());
    ASSERT_NE(list, nullptr);
    // Not editable, so only the listed types can be chosen.
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->currentText(), QStringLiteral("string"));
    Key(Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("date"));
    // The choice shows in the grid at once, on the new row at index 0.
    EXPECT_EQ(TypeRows(), (QStringList{"date", "string"}));
    // Clicking another row's type cell leaves the new row and posts it.
    Click(form->cxGrid, 1, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    TDesignerDataSet* orders = dm.tables->Item(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")));
    EXPECT_EQ(orders->Fields().Keys(), (QStringList{"Id", "Due"}));
    // The picked "date" is not kept; the registry stores varUString.
    EXPECT_EQ(orders->Fields().Item(QStringLiteral("Due")), varUString);

    // Picking another table and then Orders again reloads the rows from the registry, so Due shows
    // as string.
    Click(form->grTables, 1);
    EXPECT_EQ(form->tvFields->RowCount(), 0);
    Click(form->grTables, 0);
    EXPECT_EQ(FieldRows(), (QStringList{"Id", "Due"}));
    EXPECT_EQ(TypeRows(), (QStringList{"string", "string"}));
}

TEST_F(DataEditorFormTest, ChangingTheTypeOfAListedFieldIsRefusedAndEscRestoresIt) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("Total")});
    Open();
    Click(form->grTables, 0);
    // Type cell of the listed Id row.
    Click(form->cxGrid, 0, 1);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down); // "date"
    // Leaving posts the edited row, which adds its name again, so it is refused as a field the
    // table already has.
    Click(form->cxGrid, 1, 1);
    EXPECT_EQ(errors, QStringList{"Tablica 'Orders' već sadrži polje 'Id'"});
    // Refused, the row keeps the focus, shows the picked type and stays in Edit state.
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 0);
    EXPECT_EQ(TypeRows(), (QStringList{"date", "string"}));
    EXPECT_EQ(form->tvFields->State(), TGridEditState::Edit);
    // Escape brings back what the registry holds and returns the grid to Browse.
    Key(Qt::Key_Escape);
    EXPECT_EQ(TypeRows(), (QStringList{"string", "string"}));
    EXPECT_EQ(form->tvFields->State(), TGridEditState::Browse);
    Click(form->cxGrid, 1, 1);
    // No new message: after Escape there was nothing left to post.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), (QStringList{"Id", "Total"}));
}

TEST_F(DataEditorFormTest, FieldWithoutAPickedTableIsItemNotFound) {
    AddTable(QStringLiteral("Orders"));
    Open();
    // No table row is focused, since Open leaves the focus index at -1.
    form->cxGrid->setFocus();
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Total"));
    Key(Qt::Key_Insert); // leaves the typed row for a new one: posts it
    // Posting a field with no picked table is refused with this message, and the row stays
    // pending.
    EXPECT_EQ(errors, QStringList{"Item not found"});
    EXPECT_EQ(FieldRows(), QStringList{"Total"});
    EXPECT_EQ(form->tvFields->State(), TGridEditState::Insert);
    EXPECT_TRUE(RegistryFields(QStringLiteral("Orders")).isEmpty());
}

TEST_F(DataEditorFormTest, UntouchedNewRowsVanishAndDownPastTheEndAddsNothing) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    AddTable(QStringLiteral("Customers"));
    Open();
    // Customers is the last row.
    Click(form->grTables, 1);
    Key(Qt::Key_Down);
    // Down from the last row adds no row and keeps the focus at index 1.
    Key(Qt::Key_Down);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 1);

    // Insert places the new empty row before the focused Customers.
    Key(Qt::Key_Insert);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "", "Customers"}));
    // Leaving an untouched new row drops it without posting.
    Key(Qt::Key_Down);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    Key(Qt::Key_Insert);
    TabToFields(); // leaving the grid drops it as well
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));

    form->grTables->setFocus();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0);
    // Id is focused, so the new field row goes before it.
    Key(Qt::Key_Insert);
    EXPECT_EQ(FieldRows(), (QStringList{"", "Id"}));
    Key(Qt::Key_Down);
    EXPECT_EQ(FieldRows(), QStringList{"Id"});
    // Down from the last field row adds nothing either.
    Key(Qt::Key_Down);
    EXPECT_EQ(FieldRows(), QStringList{"Id"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // Nothing reached the registry: no table or field was added.
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Id"});
}

TEST_F(DataEditorFormTest, SortedTableListStillAddsToThePickedTable) {
    AddTable(QStringLiteral("Zeta"), {QStringLiteral("Z1")});
    AddTable(QStringLiteral("alpha"), {QStringLiteral("A1")});
    AddTable(QStringLiteral("Mid"));
    Open();
    TGridHeaderView* header = form->grTables->Header();
    // Clicking the caption area of column 0 sorts the table list ascending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    // The table list orders by code point: capitals first.
    EXPECT_EQ(TableRows(), (QStringList{"Mid", "Zeta", "alpha"}));
    // A second click on the same place reverses the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    EXPECT_EQ(TableRows(), (QStringList{"alpha", "Zeta", "Mid"}));

    // Row 1 in view is Zeta, not the second registered table alpha; its field Z1 shows, so the
    // view row is mapped back to the right data set.
    Click(form->grTables, 1);
    EXPECT_EQ(FieldRows(), QStringList{"Z1"});
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Z2"));
    Key(Qt::Key_Down);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // The new field goes to Zeta, not to whichever table sits at that registry position.
    EXPECT_EQ(RegistryFields(QStringLiteral("Zeta")), (QStringList{"Z1", "Z2"}));
    EXPECT_EQ(RegistryFields(QStringLiteral("alpha")), QStringList{"A1"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Mid")).isEmpty());

    // A new table goes to its sorted place once posted.
    TypeNewTable(QStringLiteral("Beta"));
    TabToFields();
    // Descending by code point 'a' > 'Z' > 'M' > 'B', so Beta lands last.
    EXPECT_EQ(TableRows(), (QStringList{"alpha", "Zeta", "Mid", "Beta"}));
}

TEST_F(DataEditorFormTest, FieldListSortsByLocaleWithCaseSignificant) {
    // The default locale is saved so it can be restored once the sort has run.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    AddTable(QStringLiteral("T"), QString::fromUtf8("d č C c Č").split(u' '));
    Open();
    Click(form->grTables, 0);
    TGridHeaderView* header = form->cxGrid->Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    // Restored right after the sort, so a failing check below cannot leave the Croatian locale in
    // place for later tests.
    QLocale::setDefault(saved);
    // Locale collation keeps c and C together before č and Č, lower case first; code-point order
    // would put capitals first.
    EXPECT_EQ(FieldRows(), QString::fromUtf8("c C č Č d").split(u' '));
    // Ctrl+click takes the sorting off again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(20, header->height() / 2));
    // Back to registry order.
    EXPECT_EQ(FieldRows(), QString::fromUtf8("d č C c Č").split(u' '));
}

TEST_F(DataEditorFormTest, TypingSearchesTheFocusedColumnOfTheFieldList) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Amount"), QStringLiteral("Total"),
                                        QStringLiteral("Tax"), QStringLiteral("Date")});
    Open();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0);
    // Typing in the field list searches without editing; "t" matches Total at row 1 though it
    // starts with a capital, and Amount is skipped.
    Type(QStringLiteral("t"));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 1);
    // "ta" passes Total and lands on Tax.
    Type(QStringLiteral("a"));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 2);
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("ta"));
    Type(QStringLiteral("q")); // matches nothing: not taken
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("ta"));
    // Backspace takes the last character off the search text.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("t"));
    // Escape clears the search.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(form->cxGrid->SearchText().isEmpty());
    Type(QStringLiteral("d"));
    // With the search cleared, "d" starts afresh and finds Date.
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 3);
    // Searching is not editing.
    EXPECT_EQ(form->tvFields->State(), TGridEditState::Browse);
    EXPECT_EQ(FieldRows(), (QStringList{"Amount", "Total", "Tax", "Date"}));
    EXPECT_TRUE(errors.isEmpty());
    // In the table list typing edits instead.
    Click(form->grTables, 0);
    Type(QStringLiteral("X"));
    auto* editor = qobject_cast<QLineEdit*>(Focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("X"));
}

TEST_F(DataEditorFormTest, DeleteAsksAndTakesTheRowOffTheListOnly) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    AddTable(QStringLiteral("Customers"), {QStringLiteral("Name")});
    Open();
    Click(form->grTables, 0);
    form->grTables->setFocus();

    struct Seen {
        QString title, text;
        QStringList buttons;
        bool shown = false;
    } seen;
    // Answers the next box that comes up, whenever that is.
    auto answer = [&](QMessageBox::StandardButton button) {
        // Polls every 5 ms because the box runs its own event loop; the timer is a child of form,
        // so form.reset also ends a poll still waiting when the test ends.
        auto* poll = new QTimer(form.get());
        QObject::connect(poll, &QTimer::timeout, [&seen, button, poll] {
            // Nothing modal yet; the next timeout tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Stopped and scheduled for deletion before clicking, so the timer fires no further
            // timeout while the box's loop unwinds.
            poll->deleteLater();
            poll->stop();
            // seen is captured by reference and is valid only while this test function runs.
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.buttons.clear();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        poll->start(5);
    };
    // Must be set up before the key that opens the box, since Key blocks until the box closes.
    answer(QMessageBox::Cancel);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
    EXPECT_EQ(seen.text, QStringLiteral("Delete record?"));
    // Sorted because the box lays its buttons out in an order that depends on the platform style.
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "OK"}));
    // Cancel leaves both rows listed.
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));

    answer(QMessageBox::Ok);
    // Ctrl+Delete asks the same question.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(TableRows(), QStringList{"Customers"});
    EXPECT_EQ(FieldRows(), QStringList{"Name"}); // the focus went on to the next table
    // Deleting a row takes it off the list only: both tables stay registered.
    EXPECT_EQ(dm.tables->Count(), 2);

    // Delete inside a cell editor is the editor's.
    seen.shown = false;
    // Return opens an editor on Customers, and Home moves its caret so Delete removes a character
    // there.
    Key(Qt::Key_Return);
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    // No box was asked for, so the grid did not handle that Delete.
    EXPECT_FALSE(seen.shown);
    // The first Escape closes the editor and the second cancels the row's edit.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);

    // Fields go the same way.
    Click(form->cxGrid, 0);
    answer(QMessageBox::Ok);
    Key(Qt::Key_Delete);
    EXPECT_EQ(form->tvFields->RowCount(), 0);
    // The field is gone from the grid but stays in the registry.
    EXPECT_EQ(RegistryFields(QStringLiteral("Customers")), QStringList{"Name"});

    // Open again, everything is listed.
    form.reset();
    Open();
    // The registry still holds both tables, so a new dialog lists them all again.
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Chooses an item of the next popup menu that comes up.
void ChooseFromPopup(QObject* owner, const QString& text) {
    // Same polling as the message box answer but for the active popup; it must be started before
    // the action that opens the menu.
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll->stop();
        poll->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                // Making the item active and pressing Return triggers it as a user would.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // A missing item records a failure and closes the menu, so the nested loop ends instead of
        // hanging the test.
        ADD_FAILURE() << "no " << text.toStdString();
        menu->close();
    });
    poll->start(5);
}

TEST_F(DataEditorFormTest, ContextMenuInsertsARow) {
    Open();
    ChooseFromPopup(form.get(), QStringLiteral("Insert record"));
    // A keyboard-reason context menu event at (10, 10) of the viewport, sent directly, opens the
    // grid's own menu.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              form->grTables->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form->grTables->viewport(), &menuKey);
    // "Insert record" opened a new row in Insert state, as the Insert key does.
    EXPECT_EQ(form->tvTables->State(), TGridEditState::Insert);
    Type(QStringLiteral("Orders"));
    TabToFields();
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DataEditorFormTest, HeaderFilterShowsOnlyTheChosenValue) {
    AddTable(QStringLiteral("Orders"));
    AddTable(QStringLiteral("Customers"));
    AddTable(QStringLiteral("Articles"));
    Open();
    // Customers is focused before filtering.
    Click(form->grTables, 1);
    TGridHeaderView* header = form->grTables->Header();
    // Centre of column 0's filter button, in header viewport coordinates.
    const QPoint button = header->FilterButtonRect(0).center();
    ChooseFromPopup(form.get(), QStringLiteral("Articles"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(TableRows(), QStringList{"Articles"});
    // The column's filter reports itself active while a value is chosen.
    EXPECT_TRUE(form->tvTables->Filter(0).Active());
    // The focused table was filtered away: the focus is on what is left.
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 0);
    // "(All)" takes the filter off and lists every table again.
    ChooseFromPopup(form.get(), QStringLiteral("(All)"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    EXPECT_FALSE(form->tvTables->Filter(0).Active());
}

TEST_F(DataEditorFormTest, ColumnsFillTheWidth) {
    Open();
    // True only if the visible columns' widths add up exactly to the viewport width.
    auto filled = [](TGridTableView* grid) {
        int sum = 0;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (!grid->isColumnHidden(i)) sum += grid->columnWidth(i);
        return sum == grid->viewport()->width();
    };
    EXPECT_TRUE(form->cxGrid->isColumnHidden(2)); // the captionless column
    EXPECT_TRUE(filled(form->grTables));
    EXPECT_TRUE(filled(form->cxGrid));
    // After resizing, the columns are stretched again to fill the new width.
    form->resize(900, 400);
    QApplication::processEvents();
    EXPECT_TRUE(filled(form->cxGrid));
    // The name column gets more of the width than the type column.
    EXPECT_GT(form->cxGrid->columnWidth(0), form->cxGrid->columnWidth(1));
    // Dragging a column's edge leaves the others to share what is left.
    form->cxGrid->horizontalHeader()->resizeSection(0, 100);
    EXPECT_EQ(form->cxGrid->columnWidth(0), 100);
    EXPECT_TRUE(filled(form->cxGrid));
}

TEST(GridHeaderView, LongCaptionsWrapOntoMoreLines) {
    // A standalone grid with one column whose caption is too long to fit at small widths.
    TGridDataController grid;
    TGridColumn column;
    column.Caption = QStringLiteral("Name of the field as the report shows it");
    grid.AddColumn(column);
    TGridTableView view(&grid);
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    // Header height with the caption on few lines at 400 pixels wide.
    const int wide = view.horizontalHeader()->height();
    view.resize(110, 200);
    QApplication::processEvents();
    // At 110 pixels the header grows by more than one line height, so the caption wraps onto extra
    // lines.
    EXPECT_GT(view.horizontalHeader()->height(), wide + view.fontMetrics().height());
    // A single column takes the whole viewport width.
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width());
}

// Closing is the only way to end the dialog, so a typed row is posted, not lost.
TEST_F(DataEditorFormTest, ClosingPostsWhatWasTypedOrStaysOpen) {
    AddTable(QStringLiteral("Orders"));
    Open();
    TypeNewTable(QStringLiteral("2024"));
    // Closing with a pending invalid name tries to post it; the refusal keeps the dialog open with
    // focus on the row.
    form->close();
    EXPECT_EQ(errors, QStringList{"Neispravno ime tablice '2024'"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Inside(Focus(), form->grTables));
    // Escape drops the refused row so the next close has nothing invalid to post.
    Key(Qt::Key_Escape);
    TypeNewTable(QStringLiteral("Customers"));
    // This close posts Customers and hides the dialog.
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
    // A field row typed but not posted is posted to Orders on close.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    // Still only the first refusal from the table name.
    EXPECT_EQ(errors.size(), 1);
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
    // Clicking Customers while the field row is pending posts it first, to Orders.
    Click(form->grTables, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Total"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Customers")).isEmpty());
    // The focus then moves on to the clicked table.
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 1);
}

// The data tree as the designer would list it when asked to refresh: the report's bound
// data sets with their fields.
struct RecordingDesigner : IReportDesigner {
    // Must be set before the report asks for a refresh, since UpdateDataTree dereferences it.
    TfrxReport* Report = nullptr;
    std::vector<QStringList> Trees;
    // Each call appends a snapshot: data sets without a DataSet are skipped, and each field
    // follows its data set's name, indented by two spaces.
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
    // Only Orders is bound to the report, so only it can appear in the data tree.
    dm.Report->AddDataSet(orders);
    RecordingDesigner designer;
    designer.Report = dm.Report;
    // The report's refreshes now reach designer; unset at the end since designer is a local.
    dm.Report->SetDesigner(&designer);
    // ShowDataEditor is called with the registry, the owner and a null parent, and runs the dialog
    // modally.
    platform.OnShowTablesEditor = [](TDesignerTables* tables, TComponent* owner) {
        ShowDataEditor(tables, owner, nullptr);
    };

    bool driven = false;
    // Runs inside the modal loop started by Execute below; the ASSERTs here leave only this
    // lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDataEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Owner(), &dm);
        EXPECT_EQ(dialog->Tables(), dm.tables);
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Picks Orders and focuses Id so the new field row goes before it.
        Click(dialog->grTables, 0);
        Click(dialog->cxGrid, 0);
        Key(Qt::Key_Insert);
        Type(QStringLiteral("Total"));
        // Down leaves the typed row and posts Total to Orders.
        Key(Qt::Key_Down);
        Click(dialog->grTables, 1);
        dialog->cxGrid->setFocus();
        Key(Qt::Key_Insert);
        Type(QStringLiteral("Note"));
        // Insert posts Note to Unbound and opens a new row, which Escape drops.
        Key(Qt::Key_Insert);
        Key(Qt::Key_Escape);
        EXPECT_TRUE(designer.Trees.empty()); // not while the dialog is open
        driven = true;
        // Closing ends the modal loop, so Execute returns.
        dialog->close();
    });
    // The action reaches platform.ShowTablesEditor, whose hook opens the dialog; the call returns
    // only after the lambda has closed it.
    dm.aiTablice->Execute();

    EXPECT_TRUE(driven);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // One refresh, after the dialog closed.
    ASSERT_EQ(designer.Trees.size(), 1u);
    // Only the bound table is listed, now with the new field; the field added to Unbound does not
    // appear.
    EXPECT_EQ(designer.Trees[0], (QStringList{"Orders", "  Id", "  Total"}));
    // The dialog is gone, and its name with it.
    EXPECT_EQ(dm.FindComponent(QStringLiteral("DataEditorForm")), nullptr);
    EXPECT_EQ(RegistryFields(QStringLiteral("Unbound")), QStringList{"Note"});
    // Detaches the local designer before it goes out of scope.
    dm.Report->SetDesigner(nullptr);
}

} // namespace

namespace {

// Run by hand (--gtest_also_run_disabled_tests) to look at the dialog: writes
// data-editor.png and data-editor-error.png into the working directory.
TEST_F(DataEditorFormTest, DISABLED_Screenshot) {
    // Croatian-named sample tables with several fields each, so the captured image shows a filled
    // dialog.
    AddTable(QStringLiteral("Narudzbe"),
             {QStringLiteral("Broj"), QStringLiteral("Datum"), QStringLiteral("Kupac"),
              QStringLiteral("Iznos"), QStringLiteral("Napomena")});
    AddTable(QStringLiteral("Kupci"),
             {QStringLiteral("Sifra"), QStringLiteral("Naziv"), QStringLiteral("OIB")});
    AddTable(QStringLiteral("Artikli"),
             {QStringLiteral("Sifra"), QStringLiteral("Naziv"), QStringLiteral("Cijena")});
    AddTable(QStringLiteral("Stavke"));
    Open();
    Click(form->grTables, 0);
    TGridHeaderView* header = form->cxGrid->Header();
    // Sorts the field list so the image shows a sort indicator.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    Click(form->cxGrid, 0);
    // A new field row with its type cell focused, for the image.
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Rok"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Right);
    Type(QStringLiteral("k"));
    QApplication::processEvents();
    // grab renders the dialog off screen and saves it as PNG in the working directory.
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor.png")));
    // Three Escapes back out of the open editing state before the next step.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Click(form->cxGrid, 1);
    // Typing in the field list searches, so this image shows a search in progress.
    Type(QStringLiteral("na"));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor-search.png")));
    // The box the default error display would show, created without being run modally so it can be
    // grabbed; the unique_ptr deletes it.
    std::unique_ptr<QMessageBox> box(
        CreateDefaultErrorBox(form.get(), QStringLiteral("Neispravno ime tablice '2024'")));
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->grab().save(QStringLiteral("data-editor-error.png")));
}

} // namespace
