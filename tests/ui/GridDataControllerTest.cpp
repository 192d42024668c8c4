/*
 * Exercises the record controller behind the editor's grids without any view. The focused row
 * holds the typing while the record keeps its value. A before-post handler runs when the focus
 * leaves an edited or inserted row and can refuse it by throwing. Sorting and filtering change
 * only which records the visible rows map to. The fixture's handler records each name it sees,
 * aborts silently on an empty one and throws for the name held in refuse.
 */
#include "ui/GridDataController.h"
#include "report/Exception.h"

#include <gtest/gtest.h>

namespace {

// Builds a column with the given caption and sort comparison, ordinal unless another is passed.
ui::GridColumn Column(const QString& Caption, ui::GridSortCompare Compare = ui::GridSortCompare::Ordinal) {
    ui::GridColumn c;
    c.caption = Caption;
    c.compare = Compare;
    return c;
}

// A two-column controller ("Name", "Type") with a recording before-post handler.
struct GridDataControllerTest : ::testing::Test {
    ui::GridDataController grid;
    QStringList posted; // the name the before-post handler saw, each time it ran
    QString refuse;     // a name the handler refuses
    int focusChanges = 0;

    void SetUp() override {
        grid.addColumn(Column(QStringLiteral("Name")));
        grid.addColumn(Column(QStringLiteral("Type")));
        grid.onBeforePost = [this] {
            // During an edit, value() on the focused record returns the typing, so posted holds
            // what was about to be posted.
            const QString name = grid.value(grid.focusedRecordIndex(), 0).toString();
            posted << name;
            if (name.isEmpty()) throw EAbort();
            if (name == refuse) throw Exception(QStringLiteral("refused '%1'").arg(name));
        };
        // Counts every focus change so a test can check how often the focus moved.
        grid.onFocusedRecordChanged = [this] { ++focusChanges; };
    }

    void fill(const QStringList& names) {
        for (const QString& n : names)
            grid.setValue(grid.appendRecord(), 0, n);
    }
    QStringList rows() const {
        QStringList rows;
        for (int r = 0; r < grid.visibleRowCount(); ++r)
            rows << grid.value(grid.rowToRecord(r), 0).toString();
        return rows;
    }
    QString focused() const { return grid.value(grid.focusedRecordIndex(), 0).toString(); }
};

TEST_F(GridDataControllerTest, EditedRowIsPostedWhenTheFocusMoves) {
    fill({"a", "b"});
    grid.setFocusedRowIndex(0);
    grid.setEditValue(0, QStringLiteral("x"));
    EXPECT_EQ(grid.state(), ui::GridEditState::Edit);
    // The record keeps its value until posted, but everyone reading the row sees the typing.
    EXPECT_EQ(grid.value(0, 0).toString(), QStringLiteral("x"));
    // Moving the focus posts: the handler sees "x", the record takes it, and the state returns to
    // Browse.
    grid.setFocusedRowIndex(1);
    EXPECT_EQ(posted, QStringList{QStringLiteral("x")});
    EXPECT_EQ(rows(), (QStringList{"x", "b"}));
    EXPECT_EQ(grid.state(), ui::GridEditState::Browse);
}

TEST_F(GridDataControllerTest, RetypedTextIsAnEditAndIsChecked) {
    fill({"a", "b"});
    grid.setFocusedRowIndex(0);
    // Typing the same text still counts as a change, so the post runs the handler.
    grid.setEditValue(0, QStringLiteral("a"));
    EXPECT_EQ(grid.state(), ui::GridEditState::Edit);
    grid.setFocusedRowIndex(1);
    EXPECT_EQ(posted, QStringList{"a"});
}

TEST_F(GridDataControllerTest, UntouchedNewRowIsDroppedNotPosted) {
    fill({"a", "b"});
    // onNewRecord sets Type to "string" on each new record. That alone does not modify the row, so
    // leaving it drops the row instead of posting it.
    grid.onNewRecord = [this](int record) { grid.setValue(record, 1, QStringLiteral("string")); };
    grid.setFocusedRowIndex(1);
    grid.insert();
    EXPECT_EQ(grid.state(), ui::GridEditState::Insert);
    EXPECT_FALSE(grid.editModified()); // the handler's value is not typing
    EXPECT_EQ(grid.value(grid.focusedRecordIndex(), 1).toString(), QStringLiteral("string"));
    grid.setFocusedRowIndex(0);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(focused(), QStringLiteral("a"));
}

TEST_F(GridDataControllerTest, RefusedPostKeepsTheRowTheTypingAndTheFocus) {
    fill({"a", "b"});
    refuse = QStringLiteral("bad");
    grid.setFocusedRowIndex(0);
    grid.insert();
    grid.setEditValue(0, QStringLiteral("bad"));
    try {
        // A refused post throws out of setFocusedRowIndex. The row, its typing, its Insert state
        // and the focus on row 0 all stay.
        grid.setFocusedRowIndex(2);
        FAIL() << "the post went through";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("refused 'bad'"));
    }
    EXPECT_EQ(grid.state(), ui::GridEditState::Insert);
    EXPECT_EQ(grid.focusedRowIndex(), 0);
    EXPECT_EQ(focused(), QStringLiteral("bad"));

    // A silent abort refuses the same way.
    grid.setEditValue(0, QString());
    EXPECT_THROW(grid.setFocusedRowIndex(2), EAbort);
    EXPECT_EQ(grid.focusedRowIndex(), 0);

    // Fixed, it goes through.
    grid.setEditValue(0, QStringLiteral("c"));
    // The insert went before row 0, so the rows are c, a, b, and row 2 is b.
    grid.setFocusedRowIndex(2);
    EXPECT_EQ(rows(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(focused(), QStringLiteral("b"));
}

TEST_F(GridDataControllerTest, CancelDropsTheTyping) {
    fill({"a", "b"});
    grid.setFocusedRowIndex(1);
    grid.setEditValue(0, QStringLiteral("x"));
    grid.cancel();
    EXPECT_EQ(rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(grid.state(), ui::GridEditState::Browse);

    grid.insert();
    grid.setEditValue(0, QStringLiteral("y"));
    grid.cancel();
    EXPECT_EQ(rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(focused(), QStringLiteral("b")); // back where it was before the insert
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(GridDataControllerTest, InsertGoesBeforeTheFocusedRowOrAtTheEnd) {
    fill({"a", "b", "c"});
    // With no row focused, the insert appends at the end.
    grid.insert(); // nothing focused
    grid.setEditValue(0, QStringLiteral("end"));
    // Posts "end" and focuses row 1, which is b.
    grid.setFocusedRowIndex(1);
    EXPECT_EQ(rows(), (QStringList{"a", "b", "c", "end"}));
    grid.insert();
    grid.setEditValue(0, QStringLiteral("mid"));
    // Inserted before b, the new row takes row 1.
    EXPECT_EQ(grid.focusedRowIndex(), 1);
    // Insert on a modified row posts it first, then opens the new row before it, again at row 1.
    grid.insert(); // posts "mid" and goes before it
    grid.setEditValue(0, QStringLiteral("first"));
    grid.setFocusedRowIndex(0);
    EXPECT_EQ(rows(), (QStringList{"a", "first", "mid", "b", "c", "end"}));
    EXPECT_EQ(posted, (QStringList{"end", "mid", "first"}));
}

TEST_F(GridDataControllerTest, ForcedPostChecksAnUnchangedRowAndDropsAnUntouchedOne) {
    fill({"a"});
    grid.setFocusedRowIndex(0);
    grid.post(true);
    EXPECT_TRUE(posted.isEmpty()); // browse state: nothing to post
    grid.insert();
    // Forcing a post does not check an untouched inserted row either: the row is dropped and the
    // focus returns to a.
    grid.post(true);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(rows(), QStringList{"a"});
    EXPECT_EQ(focused(), QStringLiteral("a"));
}

TEST_F(GridDataControllerTest, DeleteMovesTheFocusToTheNextRow) {
    fill({"a", "b", "c"});
    grid.setFocusedRowIndex(1);
    // With a, b, c and b focused, deleting focuses c. Deleting c, the last row, focuses a.
    // Deleting a leaves no focus and no records.
    grid.deleteFocused();
    EXPECT_EQ(rows(), (QStringList{"a", "c"}));
    EXPECT_EQ(focused(), QStringLiteral("c"));
    grid.deleteFocused();
    EXPECT_EQ(focused(), QStringLiteral("a"));
    grid.deleteFocused();
    EXPECT_EQ(grid.focusedRowIndex(), -1);
    EXPECT_EQ(grid.recordCount(), 0);
}

TEST_F(GridDataControllerTest, EmptyingDropsThePendingRowWithoutPosting) {
    fill({"a"});
    grid.setFocusedRowIndex(0);
    grid.insert();
    grid.setEditValue(0, QStringLiteral("typed"));
    // Emptying the records cancels the insert without running the handler.
    grid.setRecordCount(0);
    EXPECT_EQ(grid.visibleRowCount(), 0);
    EXPECT_EQ(grid.state(), ui::GridEditState::Browse);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(GridDataControllerTest, SortingOrdersRowsAndKeepsTheFocusedRecord) {
    fill({"b", "B", "a", "A"});
    grid.setFocusedRowIndex(0); // "b"
    // Ordinal comparison uses code points, where capitals come before lower case, giving A B a b.
    grid.setSorting(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(), (QStringList{"A", "B", "a", "b"})); // code-point order
    EXPECT_EQ(focused(), QStringLiteral("b"));
    grid.setSorting(0, Qt::DescendingOrder);
    EXPECT_EQ(rows(), (QStringList{"b", "a", "B", "A"}));

    // A posted row goes to its sorted place and keeps the focus.
    grid.setSorting(0, Qt::AscendingOrder);
    // b is record 0 at row 3. Retyped as "0" and posted, it sorts first because '0' comes before
    // 'A', and the focus follows it to row 0.
    grid.setEditValue(0, QStringLiteral("0"));
    grid.post();
    EXPECT_EQ(rows(), (QStringList{"0", "A", "B", "a"}));
    EXPECT_EQ(grid.focusedRowIndex(), 0);

    // Record order is untouched by sorting.
    EXPECT_EQ(grid.value(0, 0).toString(), QStringLiteral("0"));
    grid.clearSorting();
    // Clearing the sort restores record order: 0, B, a, A.
    EXPECT_EQ(rows(), (QStringList{"0", "B", "a", "A"}));
}

TEST_F(GridDataControllerTest, LocaleSortKeepsLetterCaseSignificant) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    ui::GridDataController fields;
    fields.addColumn(Column(QStringLiteral("Name"), ui::GridSortCompare::LocaleCaseSensitive));
    // Six records, with c appearing twice.
    for (const char* n : {"d", "č", "c", "Č", "C", "c"})
        fields.setValue(fields.appendRecord(), 0, QString::fromUtf8(n));
    fields.setSorting(0, Qt::AscendingOrder);
    QStringList rows;
    for (int r = 0; r < fields.visibleRowCount(); ++r)
        rows << fields.value(fields.rowToRecord(r), 0).toString();
    QLocale::setDefault(saved);
    // The letters in the alphabet's order (code points would put C before c and č after d),
    // lower before upper case, and the two cases never merge.
    EXPECT_EQ(rows, QString::fromUtf8("c c C č Č d").split(u' '));
    // Each text appears once, in the same order as the sorted rows, so the two c records give a
    // single c.
    EXPECT_EQ(fields.distinctTexts(0), QString::fromUtf8("c C č Č d").split(u' '));
}

TEST_F(GridDataControllerTest, FilterHidesRowsAndMovesTheFocusOffAHiddenOne) {
    fill({"a", "b", "", "b"});
    grid.setFocusedRowIndex(0);
    // Filtering out a hides the focused record 0, so the focus moves to the first visible b.
    // Together with the first setFocusedRowIndex call, that makes two focus changes.
    ui::GridFilter onlyB{ui::GridFilter::FilterKind::Values, {QStringLiteral("b")}};
    grid.setFilter(0, onlyB);
    EXPECT_EQ(rows(), (QStringList{"b", "b"}));
    EXPECT_EQ(focused(), QStringLiteral("b"));
    EXPECT_EQ(focusChanges, 2);

    // Blanks keeps only the empty record and NonBlanks keeps the other three. An empty filter
    // shows all four again, and the empty text counts as a distinct value.
    grid.setFilter(0, ui::GridFilter{ui::GridFilter::FilterKind::Blanks, {}});
    EXPECT_EQ(rows(), QStringList{""});
    grid.setFilter(0, ui::GridFilter{ui::GridFilter::FilterKind::NonBlanks, {}});
    EXPECT_EQ(rows(), (QStringList{"a", "b", "b"}));
    grid.setFilter(0, ui::GridFilter{});
    EXPECT_EQ(grid.visibleRowCount(), 4);
    EXPECT_TRUE(grid.distinctTexts(0).contains(QString()));
}

TEST_F(GridDataControllerTest, PrefixSearchWrapsAndIgnoresCase) {
    fill({"Total", "Amount", "tax", "Tip"});
    // The search starts at the given row, includes it and wraps around, ignoring case on both
    // sides. From 1, "t" skips Amount to reach tax at 2; "TI" finds Tip; from 3, "am" wraps past
    // the end to reach Amount at 1.
    EXPECT_EQ(grid.findRowByPrefix(0, QStringLiteral("t"), 0), 0);
    EXPECT_EQ(grid.findRowByPrefix(0, QStringLiteral("t"), 1), 2);
    EXPECT_EQ(grid.findRowByPrefix(0, QStringLiteral("TI"), 0), 3);
    EXPECT_EQ(grid.findRowByPrefix(0, QStringLiteral("am"), 3), 1);
    EXPECT_EQ(grid.findRowByPrefix(0, QStringLiteral("x"), 0), -1);
}

TEST_F(GridDataControllerTest, ModelShowsRowsInViewOrderWithTheTyping) {
    fill({"b", "a"});
    grid.setSorting(0, Qt::AscendingOrder);
    // Model rows are view rows: after the ascending sort, row 0 shows a.
    EXPECT_EQ(grid.data(grid.index(0, 0)).toString(), QStringLiteral("a"));
    grid.setFocusedRowIndex(1);
    // setData on the focused row is typing and returns true; on any other row it returns false.
    EXPECT_TRUE(grid.setData(grid.index(1, 0), QStringLiteral("z")));
    EXPECT_FALSE(grid.setData(grid.index(0, 0), QStringLiteral("q"))); // only the focused row takes typing
    EXPECT_EQ(grid.data(grid.index(1, 0)).toString(), QStringLiteral("z"));
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

} // namespace
