// The grid behaviour of the table editor's two lists, driven through the dialog.

#include "DataEditorFixture.h"

namespace dataeditor_test {
namespace {

TEST_F(DataEditorFormTest, UntouchedNewRowsVanishAndDownPastTheEndAddsNothing) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Id")});
    AddTable(QStringLiteral("Customers"));
    Open();
    Click(form->grTables, 1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 1);

    Key(Qt::Key_Insert);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "", "Customers"}));
    Key(Qt::Key_Down);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    Key(Qt::Key_Insert);
    TabToFields(); // leaving the grid drops it as well
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));

    form->grTables->setFocus();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    EXPECT_EQ(FieldRows(), (QStringList{"", "Id"}));
    Key(Qt::Key_Down);
    EXPECT_EQ(FieldRows(), QStringList{"Id"});
    Key(Qt::Key_Down);
    EXPECT_EQ(FieldRows(), QStringList{"Id"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(dm.tables->Count(), 2);
    EXPECT_EQ(RegistryFields(QStringLiteral("Orders")), QStringList{"Id"});
}

TEST_F(DataEditorFormTest, SortedTableListStillAddsToThePickedTable) {
    AddTable(QStringLiteral("Zeta"), {QStringLiteral("Z1")});
    AddTable(QStringLiteral("alpha"), {QStringLiteral("A1")});
    AddTable(QStringLiteral("Mid"));
    Open();
    ui::GridHeaderView* header = form->grTables->Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    // The table list orders by code point: capitals first.
    EXPECT_EQ(TableRows(), (QStringList{"Mid", "Zeta", "alpha"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    EXPECT_EQ(TableRows(), (QStringList{"alpha", "Zeta", "Mid"}));

    Click(form->grTables, 1);
    EXPECT_EQ(FieldRows(), QStringList{"Z1"});
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Z2"));
    Key(Qt::Key_Down);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(RegistryFields(QStringLiteral("Zeta")), (QStringList{"Z1", "Z2"}));
    EXPECT_EQ(RegistryFields(QStringLiteral("alpha")), QStringList{"A1"});
    EXPECT_TRUE(RegistryFields(QStringLiteral("Mid")).isEmpty());

    // A new table goes to its sorted place once posted.
    TypeNewTable(QStringLiteral("Beta"));
    TabToFields();
    EXPECT_EQ(TableRows(), (QStringList{"alpha", "Zeta", "Mid", "Beta"}));
}

TEST_F(DataEditorFormTest, FieldListSortsByLocaleWithCaseSignificant) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    AddTable(QStringLiteral("T"), QString::fromUtf8("d č C c Č").split(u' '));
    Open();
    Click(form->grTables, 0);
    ui::GridHeaderView* header = form->cxGrid->Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    QLocale::setDefault(saved);
    EXPECT_EQ(FieldRows(), QString::fromUtf8("c C č Č d").split(u' '));
    // Ctrl+click takes the sorting off again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(20, header->height() / 2));
    EXPECT_EQ(FieldRows(), QString::fromUtf8("d č C c Č").split(u' '));
}

TEST_F(DataEditorFormTest, TypingSearchesTheFocusedColumnOfTheFieldList) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("Amount"), QStringLiteral("Total"),
                                        QStringLiteral("Tax"), QStringLiteral("Date")});
    Open();
    Click(form->grTables, 0);
    Click(form->cxGrid, 0);
    Type(QStringLiteral("t"));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 1);
    Type(QStringLiteral("a"));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 2);
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("ta"));
    Type(QStringLiteral("q")); // matches nothing: not taken
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("ta"));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(form->cxGrid->SearchText(), QStringLiteral("t"));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(form->cxGrid->SearchText().isEmpty());
    Type(QStringLiteral("d"));
    EXPECT_EQ(form->tvFields->FocusedRowIndex(), 3);
    // Searching is not editing.
    EXPECT_EQ(form->tvFields->State(), ui::GridEditState::Browse);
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
        auto* poll = new QTimer(form.get());
        QObject::connect(poll, &QTimer::timeout, [&seen, button, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll->deleteLater();
            poll->stop();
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
    answer(QMessageBox::Cancel);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
    EXPECT_EQ(seen.text, QStringLiteral("Delete record?"));
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "OK"}));
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));

    answer(QMessageBox::Ok);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(TableRows(), QStringList{"Customers"});
    EXPECT_EQ(FieldRows(), QStringList{"Name"}); // the focus went on to the next table
    EXPECT_EQ(dm.tables->Count(), 2);

    // Delete inside a cell editor is the editor's.
    seen.shown = false;
    Key(Qt::Key_Return);
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_FALSE(seen.shown);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);

    // Fields go the same way.
    Click(form->cxGrid, 0);
    answer(QMessageBox::Ok);
    Key(Qt::Key_Delete);
    EXPECT_EQ(form->tvFields->VisibleRowCount(), 0);
    EXPECT_EQ(RegistryFields(QStringLiteral("Customers")), QStringList{"Name"});

    // Open again, everything is listed.
    form.reset();
    Open();
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DataEditorFormTest, ContextMenuInsertsARow) {
    Open();
    ChooseFromPopup(form.get(), QStringLiteral("Insert record"));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              form->grTables->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form->grTables->viewport(), &menuKey);
    EXPECT_EQ(form->tvTables->State(), ui::GridEditState::Insert);
    Type(QStringLiteral("Orders"));
    TabToFields();
    EXPECT_NE(dm.tables->frxUserDataSetByName(QStringLiteral("Orders")), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DataEditorFormTest, HeaderMenuSortsAndClears) {
    AddTable(QStringLiteral("Orders"), {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    Open();
    Click(form->grTables, 0);
    ui::GridHeaderView* header = form->cxGrid->Header();
    auto menuOnName = [&](const QString& item) {
        ChooseFromPopup(form.get(), item);
        emit header->customContextMenuRequested(QPoint(20, header->height() / 2));
        QApplication::processEvents();
    };
    menuOnName(QStringLiteral("Sort Descending"));
    EXPECT_EQ(FieldRows(), (QStringList{"c", "b", "a"}));
    menuOnName(QStringLiteral("Sort Ascending"));
    EXPECT_EQ(FieldRows(), (QStringList{"a", "b", "c"}));
    menuOnName(QStringLiteral("Clear Sorting"));
    EXPECT_EQ(FieldRows(), (QStringList{"b", "c", "a"}));
}

TEST_F(DataEditorFormTest, HeaderFilterShowsOnlyTheChosenValue) {
    AddTable(QStringLiteral("Orders"));
    AddTable(QStringLiteral("Customers"));
    AddTable(QStringLiteral("Articles"));
    Open();
    Click(form->grTables, 1);
    ui::GridHeaderView* header = form->grTables->Header();
    const QPoint button = header->FilterButtonRect(0).center();
    ChooseFromPopup(form.get(), QStringLiteral("Articles"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(TableRows(), QStringList{"Articles"});
    EXPECT_TRUE(form->tvTables->Filter(0).Active());
    // The focused table was filtered away: the focus is on what is left.
    EXPECT_EQ(form->tvTables->FocusedRowIndex(), 0);
    ChooseFromPopup(form.get(), QStringLiteral("(All)"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(TableRows(), (QStringList{"Orders", "Customers", "Articles"}));
    EXPECT_FALSE(form->tvTables->Filter(0).Active());
}

TEST_F(DataEditorFormTest, ColumnsFillTheWidth) {
    Open();
    auto filled = [](ui::GridTableView* grid) {
        int sum = 0;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (!grid->isColumnHidden(i)) sum += grid->columnWidth(i);
        return sum == grid->viewport()->width();
    };
    EXPECT_TRUE(form->cxGrid->isColumnHidden(2)); // the captionless column
    EXPECT_TRUE(filled(form->grTables));
    EXPECT_TRUE(filled(form->cxGrid));
    form->resize(900, 400);
    QApplication::processEvents();
    EXPECT_TRUE(filled(form->cxGrid));
    EXPECT_GT(form->cxGrid->columnWidth(0), form->cxGrid->columnWidth(1));
    // Dragging a column's edge leaves the others to share what is left.
    form->cxGrid->horizontalHeader()->resizeSection(0, 100);
    EXPECT_EQ(form->cxGrid->columnWidth(0), 100);
    EXPECT_TRUE(filled(form->cxGrid));
}

TEST(GridHeaderView, LongCaptionsWrapOntoMoreLines) {
    ui::GridDataController grid;
    ui::GridColumn column;
    column.Caption = QStringLiteral("Name of the field as the report shows it");
    grid.AddColumn(column);
    ui::GridTableView view(&grid);
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    const int wide = view.horizontalHeader()->height();
    view.resize(110, 200);
    QApplication::processEvents();
    EXPECT_GT(view.horizontalHeader()->height(), wide + view.fontMetrics().height());
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width());
}

// Run by hand (--gtest_also_run_disabled_tests) to look at the dialog: writes
// data-editor.png and data-editor-error.png into the working directory.
TEST_F(DataEditorFormTest, DISABLED_Screenshot) {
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
    ui::GridHeaderView* header = form->cxGrid->Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, header->height() / 2));
    Click(form->cxGrid, 0);
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Rok"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Right);
    Type(QStringLiteral("d"));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor.png")));
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Click(form->cxGrid, 1);
    Type(QStringLiteral("na"));
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor-search.png")));
    form->resize(400, 200);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QStringLiteral("data-editor-narrow.png")));
    std::unique_ptr<QMessageBox> box(
        CreateDefaultErrorBox(form.get(), QStringLiteral("Neispravno ime tablice '2024'")));
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->grab().save(QStringLiteral("data-editor-error.png")));
}

} // namespace
} // namespace dataeditor_test
