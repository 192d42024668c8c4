// The grid behaviour of the table editor's two lists, driven through the dialog.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

// Checks that a new row left without typing is dropped, whether the focus moves down or leaves the
// grid, and that Down on the last row appends nothing. Both lists behave alike, and the registry
// ends with the same two tables and Orders' single field.
TEST_F(DataEditorFormTest, UntouchedNewRowsVanishAndDownPastTheEndAddsNothing) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    addTable(QStringLiteral("Customers"));
    open();
    // Row 1 is the last of two tables, so the two Down presses that follow must leave the focus on
    // it rather than open a new row.
    click(form->grTables, 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_EQ(form->tvTables->focusedRowIndex(), 1);

    // Insert places the empty row before the focused one, which is why "" sits between Orders and
    // Customers.
    key(Qt::Key_Insert);
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "", "Customers"}));
    key(Qt::Key_Down);
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers"}));
    key(Qt::Key_Insert);
    tabToFields(); // leaving the grid drops it as well
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers"}));

    // tabToFields moved the focus out of the table list, so it is set back here before row 0 is
    // clicked and Orders' fields come up.
    form->grTables->setFocus();
    click(form->grTables, 0);
    click(form->cxGrid, 0);
    key(Qt::Key_Insert);
    // With Id focused, Insert again puts the blank row ahead of it.
    EXPECT_EQ(fieldRows(), (QStringList{"", "Id"}));
    key(Qt::Key_Down);
    EXPECT_EQ(fieldRows(), QStringList{"Id"});
    // Id is now the only and last field, so a second Down must not create a row either.
    key(Qt::Key_Down);
    EXPECT_EQ(fieldRows(), QStringList{"Id"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // Two tables and one field in Orders show that none of the dropped rows reached the registry.
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(registryFields(QStringLiteral("Orders")), QStringList{"Id"});
}

// Sorting by a header click reorders only the view. A field added on view row 1 lands in Zeta, the
// table shown there, and the other tables' fields stay as they were.
TEST_F(DataEditorFormTest, SortedTableListStillAddsToThePickedTable) {
    addTable(QStringLiteral("Zeta"), {QStringLiteral("Z1")});
    addTable(QStringLiteral("alpha"), {QStringLiteral("A1")});
    addTable(QStringLiteral("Mid"));
    open();
    ui::GridHeaderView* header = form->grTables->header();
    // The first click on column 0's header sorts ascending; the same click again reverses the
    // order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    // The table list orders by code point: capitals first.
    EXPECT_EQ(tableRows(), (QStringList{"Mid", "Zeta", "alpha"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    EXPECT_EQ(tableRows(), (QStringList{"alpha", "Zeta", "Mid"}));

    // After the descending sort, row 1 is Zeta, so the field list shows Z1.
    click(form->grTables, 1);
    EXPECT_EQ(fieldRows(), QStringList{"Z1"});
    click(form->cxGrid, 0);
    key(Qt::Key_Insert);
    type(QStringLiteral("Z2"));
    // Moving down from the new row posts it, which writes Z2 into Zeta's fields.
    key(Qt::Key_Down);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(registryFields(QStringLiteral("Zeta")), (QStringList{"Z1", "Z2"}));
    EXPECT_EQ(registryFields(QStringLiteral("alpha")), QStringList{"A1"});
    EXPECT_TRUE(registryFields(QStringLiteral("Mid")).isEmpty());

    // A new table goes to its sorted place once posted.
    typeNewTable(QStringLiteral("Beta"));
    // Leaving the list posts Beta. Descending by code point puts 'a' above 'Z', 'Z' above 'M' and
    // 'M' above 'B', so Beta comes last.
    tabToFields();
    EXPECT_EQ(tableRows(), (QStringList{"alpha", "Zeta", "Mid", "Beta"}));
}

// Sorts the field list under a Croatian default locale. The letters follow the alphabet (c, č, d)
// with lower case before upper, and Ctrl+click brings back the record order.
TEST_F(DataEditorFormTest, FieldListSortsByLocaleWithCaseSignificant) {
    // Holds the default locale at entry; it is restored straight after the click that sorts,
    // before any check runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    // Splitting on the space gives the record order d, č, C, c, Č.
    addTable(QStringLiteral("T"), QString::fromUtf8("d č C c Č").split(u' '));
    open();
    click(form->grTables, 0);
    ui::GridHeaderView* header = form->cxGrid->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    QLocale::setDefault(saved);
    // By code point, C would come before c and č after d. The expected c C č Č d is alphabet order
    // with the two cases kept apart.
    EXPECT_EQ(fieldRows(), QString::fromUtf8("c C č Č d").split(u' '));
    // Ctrl+click takes the sorting off again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(20, header->height() / 2));
    EXPECT_EQ(fieldRows(), QString::fromUtf8("d č C c Č").split(u' '));
}

// Typing in the field list is a prefix search that ignores case and moves the focus. With Amount,
// Total, Tax and Date, "t" finds Total at row 1 and "ta" finds Tax at row 2. A "q" that matches
// nothing is not added, Backspace shortens the text to "t", and Escape clears it.
TEST_F(DataEditorFormTest, TypingSearchesTheFocusedColumnOfTheFieldList) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Amount"), QStringLiteral("Total"),
                                        QStringLiteral("Tax"), QStringLiteral("Date")});
    open();
    click(form->grTables, 0);
    click(form->cxGrid, 0);
    // The focus starts on Amount at row 0, so the first match for "t" is Total.
    type(QStringLiteral("t"));
    EXPECT_EQ(form->tvFields->focusedRowIndex(), 1);
    // Total starts with "to", not "ta", so the search moves on to Tax.
    type(QStringLiteral("a"));
    EXPECT_EQ(form->tvFields->focusedRowIndex(), 2);
    EXPECT_EQ(form->cxGrid->searchText(), QStringLiteral("ta"));
    type(QStringLiteral("q")); // matches nothing: not taken
    EXPECT_EQ(form->cxGrid->searchText(), QStringLiteral("ta"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(form->cxGrid->searchText(), QStringLiteral("t"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(form->cxGrid->searchText().isEmpty());
    // After Escape the search starts afresh instead of extending "t", so "d" alone finds Date.
    type(QStringLiteral("d"));
    EXPECT_EQ(form->tvFields->focusedRowIndex(), 3);
    // Searching is not editing.
    EXPECT_EQ(form->tvFields->state(), ui::GridEditState::Browse);
    // The search changed only the focus: the rows are as loaded and nothing was reported.
    EXPECT_EQ(fieldRows(), (QStringList{"Amount", "Total", "Tax", "Date"}));
    EXPECT_TRUE(errors.isEmpty());
    // In the table list typing edits instead.
    click(form->grTables, 0);
    // In the table list the same keystroke opens a line editor that holds the typed X.
    type(QStringLiteral("X"));
    auto* editor = qobject_cast<QLineEdit*>(focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("X"));
}

// Delete and Ctrl+Delete ask for confirmation. Cancel keeps the row, and OK removes it from the
// list only: the registry keeps both tables and the field, and the next open lists everything
// again.
TEST_F(DataEditorFormTest, DeleteAsksAndTakesTheRowOffTheListOnly) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    addTable(QStringLiteral("Customers"), {QStringLiteral("Name")});
    open();
    click(form->grTables, 0);
    form->grTables->setFocus();

    // Collects what the message box showed. It is filled inside the timer, so it can be checked
    // after the key press returns.
    struct Seen {
        QString title, text;
        QStringList buttons;
        bool shown = false;
    } seen;
    // Answers the next box that comes up, whenever that is.
    auto answer = [&](QMessageBox::StandardButton button) {
        // The box comes up during the key press that follows. A timer parented to the form
        // therefore checks the active modal widget every 5 ms and answers as soon as that widget
        // is a QMessageBox.
        auto* poll = new QTimer(form.get());
        QObject::connect(poll, &QTimer::timeout, [&seen, button, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // The timer stops and is scheduled for deletion at the first box it finds, so each
            // answer() call handles one box.
            poll->deleteLater();
            poll->stop();
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.buttons.clear();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            // Clicking the chosen standard button closes the box with that answer.
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        poll->start(5);
    };
    answer(QMessageBox::Cancel);
    key(Qt::Key_Delete);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
    EXPECT_EQ(seen.text, QStringLiteral("Delete record?"));
    // Sorted so the check does not depend on the order in which the buttons are laid out.
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers"}));

    answer(QMessageBox::Ok);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tableRows(), QStringList{"Customers"});
    // Orders was at row 0. Once it is gone, Customers is focused and its field Name shows.
    EXPECT_EQ(fieldRows(), QStringList{"Name"}); // the focus went on to the next table
    // Both tables are still registered: deleting takes the row off the list only.
    EXPECT_EQ(dm.tables->Count(), 2);

    // Delete inside a cell editor is the editor's.
    seen.shown = false;
    // Return opens the cell editor and Home moves its cursor, so Delete acts inside the editor.
    // processEvents gives any box the chance to appear before seen.shown is checked.
    key(Qt::Key_Return);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_FALSE(seen.shown);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    // Fields go the same way.
    click(form->cxGrid, 0);
    answer(QMessageBox::Ok);
    key(Qt::Key_Delete);
    // The field row is gone from the list, yet Name stays among Customers' fields in the registry.
    EXPECT_EQ(form->tvFields->visibleRowCount(), 0);
    EXPECT_EQ(registryFields(QStringLiteral("Customers")), QStringList{"Name"});

    // Open again, everything is listed.
    form.reset();
    open();
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A keyboard-raised context menu on the table list offers "Insert record". Choosing it opens a row
// in Insert state, and typing a name and leaving the list registers the table.
TEST_F(DataEditorFormTest, ContextMenuInsertsARow) {
    open();
    // The item to pick is named before the event that raises the menu is sent.
    ChooseFromPopup(form.get(), QStringLiteral("Insert record"));
    // The event carries both a viewport-local position and a global one, mapped from the same
    // point.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              form->grTables->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form->grTables->viewport(), &menuKey);
    EXPECT_EQ(form->tvTables->state(), ui::GridEditState::Insert);
    type(QStringLiteral("Orders"));
    tabToFields();
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The field list's header menu sorts Name down, then up. Clear Sorting returns the record order b,
// c, a.
TEST_F(DataEditorFormTest, HeaderMenuSortsAndClears) {
    addTable(QStringLiteral("Orders"), {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    open();
    click(form->grTables, 0);
    ui::GridHeaderView* header = form->cxGrid->header();
    auto menuOnName = [&](const QString& item) {
        ChooseFromPopup(form.get(), item);
        // Emitting the header's signal at a point over column 0 raises its menu without a right
        // click. processEvents lets the chosen action run.
        emit header->customContextMenuRequested(QPoint(20, header->height() / 2));
        QApplication::processEvents();
    };
    menuOnName(QStringLiteral("Sort Descending"));
    EXPECT_EQ(fieldRows(), (QStringList{"c", "b", "a"}));
    menuOnName(QStringLiteral("Sort Ascending"));
    EXPECT_EQ(fieldRows(), (QStringList{"a", "b", "c"}));
    menuOnName(QStringLiteral("Clear Sorting"));
    EXPECT_EQ(fieldRows(), (QStringList{"b", "c", "a"}));
}

// The filter button on the table column's header takes one value from a popup. Only Articles
// stays, the filter reports active, the focus moves from the hidden Customers onto the remaining
// row, and "(All)" removes the filter.
TEST_F(DataEditorFormTest, HeaderFilterShowsOnlyTheChosenValue) {
    addTable(QStringLiteral("Orders"));
    addTable(QStringLiteral("Customers"));
    addTable(QStringLiteral("Articles"));
    open();
    click(form->grTables, 1);
    ui::GridHeaderView* header = form->grTables->header();
    // Both clicks below hit the same spot, the centre of column 0's filter button.
    const QPoint button = header->filterButtonRect(0).center();
    ChooseFromPopup(form.get(), QStringLiteral("Articles"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(tableRows(), QStringList{"Articles"});
    EXPECT_TRUE(form->tvTables->filter(0).active());
    // The focused table was filtered away: the focus is on what is left.
    EXPECT_EQ(form->tvTables->focusedRowIndex(), 0);
    ChooseFromPopup(form.get(), QStringLiteral("(All)"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(tableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    EXPECT_FALSE(form->tvTables->filter(0).active());
}

// The visible column widths must add up to the viewport width in both lists. This holds after the
// form is resized, and again after one column is dragged to 100 pixels and the rest share the
// remainder.
TEST_F(DataEditorFormTest, ColumnsFillTheWidth) {
    open();
    auto filled = [](ui::GridTableView* grid) {
        int sum = 0;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (!grid->isColumnHidden(i)) sum += grid->columnWidth(i);
        // Exact equality means no gap and no overflow; hidden columns are not counted.
        return sum == grid->viewport()->width();
    };
    EXPECT_TRUE(form->cxGrid->isColumnHidden(2)); // the captionless column
    EXPECT_TRUE(filled(form->grTables));
    EXPECT_TRUE(filled(form->cxGrid));
    form->resize(900, 400);
    QApplication::processEvents();
    EXPECT_TRUE(filled(form->cxGrid));
    // At 900 pixels wide, Name gets more width than Type.
    EXPECT_GT(form->cxGrid->columnWidth(0), form->cxGrid->columnWidth(1));
    // Dragging a column's edge leaves the others to share what is left.
    form->cxGrid->horizontalHeader()->resizeSection(0, 100);
    EXPECT_EQ(form->cxGrid->columnWidth(0), 100);
    EXPECT_TRUE(filled(form->cxGrid));
}

// A caption too long for a narrow column makes the header taller, while the lone column still
// fills the viewport.
TEST(GridHeaderView, LongCaptionsWrapOntoMoreLines) {
    ui::GridDataController grid;
    ui::GridColumn column;
    column.caption = QStringLiteral("Name of the field as the report shows it");
    grid.addColumn(column);
    ui::GridTableView view(&grid);
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    // Header height at 400 wide, kept to compare against the narrow layout.
    const int wide = view.horizontalHeader()->height();
    view.resize(110, 200);
    QApplication::processEvents();
    // The header must grow by more than one line of the view's font.
    EXPECT_GT(view.horizontalHeader()->height(), wide + view.fontMetrics().height());
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width());
}

// Run by hand (--gtest_also_run_disabled_tests) to look at the dialog: writes
// data-editor.png and data-editor-error.png into the working directory.
TEST_F(DataEditorFormTest, DISABLED_Screenshot) {
    // Fills four tables, sorts the field list and leaves a new field mid-edit, then grabs the
    // dialog. It grabs again during a search and at a narrow size, and finally grabs an error box.
    addTable(QStringLiteral("Narudzbe"),
             {QStringLiteral("Broj"), QStringLiteral("Datum"), QStringLiteral("Kupac"),
              QStringLiteral("Iznos"), QStringLiteral("Napomena")});
    addTable(QStringLiteral("Kupci"),
             {QStringLiteral("Sifra"), QStringLiteral("Naziv"), QStringLiteral("OIB")});
    addTable(QStringLiteral("Artikli"),
             {QStringLiteral("Sifra"), QStringLiteral("Naziv"), QStringLiteral("Cijena")});
    addTable(QStringLiteral("Stavke"));
    open();
    click(form->grTables, 0);
    ui::GridHeaderView* header = form->cxGrid->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    click(form->cxGrid, 0);
    key(Qt::Key_Insert);
    type(QStringLiteral("Rok"));
    key(Qt::Key_Return);
    key(Qt::Key_Right);
    type(QStringLiteral("d"));
    QApplication::processEvents();
    // grab() renders the widget to a pixmap; save() returns false if the file cannot be written.
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor.png")));
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    click(form->cxGrid, 1);
    type(QStringLiteral("na"));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor-search.png")));
    form->resize(400, 200);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor-narrow.png")));
    // The error box is created and shown without exec(), so it can be grabbed without blocking.
    std::unique_ptr<QMessageBox> box(
        CreateDefaultErrorBox(form.get(), QStringLiteral("Neispravno ime tablice '2024'")));
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->grab().save(QStringLiteral("data-editor-error.png")));
}

} // namespace
} // namespace dataeditor_test
