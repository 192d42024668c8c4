#include "ui/GridDataController.h"
#include "report/Exception.h"

#include <gtest/gtest.h>

namespace {

ui::GridColumn Column(const QString& Caption, ui::GridSortCompare Compare = ui::GridSortCompare::Ordinal) {
    ui::GridColumn c;
    c.Caption = Caption;
    c.Compare = Compare;
    return c;
}

// A two-column controller ("Name", "Type") with a recording before-post handler.
struct GridDataControllerTest : ::testing::Test {
    ui::GridDataController grid;
    QStringList posted; // the name the before-post handler saw, each time it ran
    QString refuse;     // a name the handler refuses
    int focusChanges = 0;

    void SetUp() override {
        grid.AddColumn(Column(QStringLiteral("Name")));
        grid.AddColumn(Column(QStringLiteral("Type")));
        grid.OnBeforePost = [this] {
            const QString name = grid.Value(grid.FocusedRecordIndex(), 0).toString();
            posted << name;
            if (name.isEmpty()) throw EAbort();
            if (name == refuse) throw Exception(QStringLiteral("refused '%1'").arg(name));
        };
        grid.OnFocusedRecordChanged = [this] { ++focusChanges; };
    }

    void Fill(const QStringList& names) {
        for (const QString& n : names)
            grid.SetValue(grid.AppendRecord(), 0, n);
    }
    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < grid.VisibleRowCount(); ++r)
            rows << grid.Value(grid.RowToRecord(r), 0).toString();
        return rows;
    }
    QString Focused() const { return grid.Value(grid.FocusedRecordIndex(), 0).toString(); }
};

TEST_F(GridDataControllerTest, EditedRowIsPostedWhenTheFocusMoves) {
    Fill({"a", "b"});
    grid.SetFocusedRowIndex(0);
    grid.SetEditValue(0, QStringLiteral("x"));
    EXPECT_EQ(grid.State(), ui::GridEditState::Edit);
    // The record keeps its value until posted, but everyone reading the row sees the typing.
    EXPECT_EQ(grid.Value(0, 0).toString(), QStringLiteral("x"));
    grid.SetFocusedRowIndex(1);
    EXPECT_EQ(posted, QStringList{QStringLiteral("x")});
    EXPECT_EQ(Rows(), (QStringList{"x", "b"}));
    EXPECT_EQ(grid.State(), ui::GridEditState::Browse);
}

TEST_F(GridDataControllerTest, RetypedTextIsAnEditAndIsChecked) {
    Fill({"a", "b"});
    grid.SetFocusedRowIndex(0);
    grid.SetEditValue(0, QStringLiteral("a"));
    EXPECT_EQ(grid.State(), ui::GridEditState::Edit);
    grid.SetFocusedRowIndex(1);
    EXPECT_EQ(posted, QStringList{"a"});
}

TEST_F(GridDataControllerTest, UntouchedNewRowIsDroppedNotPosted) {
    Fill({"a", "b"});
    grid.OnNewRecord = [this](int record) { grid.SetValue(record, 1, QStringLiteral("string")); };
    grid.SetFocusedRowIndex(1);
    grid.Insert();
    EXPECT_EQ(grid.State(), ui::GridEditState::Insert);
    EXPECT_FALSE(grid.EditModified()); // the handler's value is not typing
    EXPECT_EQ(grid.Value(grid.FocusedRecordIndex(), 1).toString(), QStringLiteral("string"));
    grid.SetFocusedRowIndex(0);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(Rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(Focused(), QStringLiteral("a"));
}

TEST_F(GridDataControllerTest, RefusedPostKeepsTheRowTheTypingAndTheFocus) {
    Fill({"a", "b"});
    refuse = QStringLiteral("bad");
    grid.SetFocusedRowIndex(0);
    grid.Insert();
    grid.SetEditValue(0, QStringLiteral("bad"));
    try {
        grid.SetFocusedRowIndex(2);
        FAIL() << "the post went through";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("refused 'bad'"));
    }
    EXPECT_EQ(grid.State(), ui::GridEditState::Insert);
    EXPECT_EQ(grid.FocusedRowIndex(), 0);
    EXPECT_EQ(Focused(), QStringLiteral("bad"));

    // A silent abort refuses the same way.
    grid.SetEditValue(0, QString());
    EXPECT_THROW(grid.SetFocusedRowIndex(2), EAbort);
    EXPECT_EQ(grid.FocusedRowIndex(), 0);

    // Fixed, it goes through.
    grid.SetEditValue(0, QStringLiteral("c"));
    grid.SetFocusedRowIndex(2);
    EXPECT_EQ(Rows(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(Focused(), QStringLiteral("b"));
}

TEST_F(GridDataControllerTest, CancelDropsTheTyping) {
    Fill({"a", "b"});
    grid.SetFocusedRowIndex(1);
    grid.SetEditValue(0, QStringLiteral("x"));
    grid.Cancel();
    EXPECT_EQ(Rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(grid.State(), ui::GridEditState::Browse);

    grid.Insert();
    grid.SetEditValue(0, QStringLiteral("y"));
    grid.Cancel();
    EXPECT_EQ(Rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(Focused(), QStringLiteral("b")); // back where it was before the insert
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(GridDataControllerTest, InsertGoesBeforeTheFocusedRowOrAtTheEnd) {
    Fill({"a", "b", "c"});
    grid.Insert(); // nothing focused
    grid.SetEditValue(0, QStringLiteral("end"));
    grid.SetFocusedRowIndex(1);
    EXPECT_EQ(Rows(), (QStringList{"a", "b", "c", "end"}));
    grid.Insert();
    grid.SetEditValue(0, QStringLiteral("mid"));
    EXPECT_EQ(grid.FocusedRowIndex(), 1);
    grid.Insert(); // posts "mid" and goes before it
    grid.SetEditValue(0, QStringLiteral("first"));
    grid.SetFocusedRowIndex(0);
    EXPECT_EQ(Rows(), (QStringList{"a", "first", "mid", "b", "c", "end"}));
    EXPECT_EQ(posted, (QStringList{"end", "mid", "first"}));
}

TEST_F(GridDataControllerTest, ForcedPostChecksAnUnchangedRowAndDropsAnUntouchedOne) {
    Fill({"a"});
    grid.SetFocusedRowIndex(0);
    grid.Post(true);
    EXPECT_TRUE(posted.isEmpty()); // browse state: nothing to post
    grid.Insert();
    grid.Post(true);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(Rows(), QStringList{"a"});
    EXPECT_EQ(Focused(), QStringLiteral("a"));
}

TEST_F(GridDataControllerTest, DeleteMovesTheFocusToTheNextRow) {
    Fill({"a", "b", "c"});
    grid.SetFocusedRowIndex(1);
    grid.DeleteFocused();
    EXPECT_EQ(Rows(), (QStringList{"a", "c"}));
    EXPECT_EQ(Focused(), QStringLiteral("c"));
    grid.DeleteFocused();
    EXPECT_EQ(Focused(), QStringLiteral("a"));
    grid.DeleteFocused();
    EXPECT_EQ(grid.FocusedRowIndex(), -1);
    EXPECT_EQ(grid.RecordCount(), 0);
}

TEST_F(GridDataControllerTest, EmptyingDropsThePendingRowWithoutPosting) {
    Fill({"a"});
    grid.SetFocusedRowIndex(0);
    grid.Insert();
    grid.SetEditValue(0, QStringLiteral("typed"));
    grid.SetRecordCount(0);
    EXPECT_EQ(grid.VisibleRowCount(), 0);
    EXPECT_EQ(grid.State(), ui::GridEditState::Browse);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(GridDataControllerTest, SortingOrdersRowsAndKeepsTheFocusedRecord) {
    Fill({"b", "B", "a", "A"});
    grid.SetFocusedRowIndex(0); // "b"
    grid.SetSorting(0, Qt::AscendingOrder);
    EXPECT_EQ(Rows(), (QStringList{"A", "B", "a", "b"})); // code-point order
    EXPECT_EQ(Focused(), QStringLiteral("b"));
    grid.SetSorting(0, Qt::DescendingOrder);
    EXPECT_EQ(Rows(), (QStringList{"b", "a", "B", "A"}));

    // A posted row goes to its sorted place and keeps the focus.
    grid.SetSorting(0, Qt::AscendingOrder);
    grid.SetEditValue(0, QStringLiteral("0"));
    grid.Post();
    EXPECT_EQ(Rows(), (QStringList{"0", "A", "B", "a"}));
    EXPECT_EQ(grid.FocusedRowIndex(), 0);

    // Record order is untouched by sorting.
    EXPECT_EQ(grid.Value(0, 0).toString(), QStringLiteral("0"));
    grid.ClearSorting();
    EXPECT_EQ(Rows(), (QStringList{"0", "B", "a", "A"}));
}

TEST_F(GridDataControllerTest, LocaleSortKeepsLetterCaseSignificant) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    ui::GridDataController fields;
    fields.AddColumn(Column(QStringLiteral("Name"), ui::GridSortCompare::LocaleCaseSensitive));
    for (const char* n : {"d", "č", "c", "Č", "C", "c"})
        fields.SetValue(fields.AppendRecord(), 0, QString::fromUtf8(n));
    fields.SetSorting(0, Qt::AscendingOrder);
    QStringList rows;
    for (int r = 0; r < fields.VisibleRowCount(); ++r)
        rows << fields.Value(fields.RowToRecord(r), 0).toString();
    QLocale::setDefault(saved);
    // The letters in the alphabet's order (code points would put C before c and č after d),
    // lower before upper case, and the two cases never merge.
    EXPECT_EQ(rows, QString::fromUtf8("c c C č Č d").split(u' '));
    EXPECT_EQ(fields.DistinctTexts(0), QString::fromUtf8("c C č Č d").split(u' '));
}

TEST_F(GridDataControllerTest, FilterHidesRowsAndMovesTheFocusOffAHiddenOne) {
    Fill({"a", "b", "", "b"});
    grid.SetFocusedRowIndex(0);
    ui::GridFilter onlyB{ui::GridFilter::FilterKind::Values, {QStringLiteral("b")}};
    grid.SetFilter(0, onlyB);
    EXPECT_EQ(Rows(), (QStringList{"b", "b"}));
    EXPECT_EQ(Focused(), QStringLiteral("b"));
    EXPECT_EQ(focusChanges, 2);

    grid.SetFilter(0, ui::GridFilter{ui::GridFilter::FilterKind::Blanks, {}});
    EXPECT_EQ(Rows(), QStringList{""});
    grid.SetFilter(0, ui::GridFilter{ui::GridFilter::FilterKind::NonBlanks, {}});
    EXPECT_EQ(Rows(), (QStringList{"a", "b", "b"}));
    grid.SetFilter(0, ui::GridFilter{});
    EXPECT_EQ(grid.VisibleRowCount(), 4);
    EXPECT_TRUE(grid.DistinctTexts(0).contains(QString()));
}

TEST_F(GridDataControllerTest, PrefixSearchWrapsAndIgnoresCase) {
    Fill({"Total", "Amount", "tax", "Tip"});
    EXPECT_EQ(grid.FindRowByPrefix(0, QStringLiteral("t"), 0), 0);
    EXPECT_EQ(grid.FindRowByPrefix(0, QStringLiteral("t"), 1), 2);
    EXPECT_EQ(grid.FindRowByPrefix(0, QStringLiteral("TI"), 0), 3);
    EXPECT_EQ(grid.FindRowByPrefix(0, QStringLiteral("am"), 3), 1);
    EXPECT_EQ(grid.FindRowByPrefix(0, QStringLiteral("x"), 0), -1);
}

TEST_F(GridDataControllerTest, ModelShowsRowsInViewOrderWithTheTyping) {
    Fill({"b", "a"});
    grid.SetSorting(0, Qt::AscendingOrder);
    EXPECT_EQ(grid.data(grid.index(0, 0)).toString(), QStringLiteral("a"));
    grid.SetFocusedRowIndex(1);
    EXPECT_TRUE(grid.setData(grid.index(1, 0), QStringLiteral("z")));
    EXPECT_FALSE(grid.setData(grid.index(0, 0), QStringLiteral("q"))); // only the focused row takes typing
    EXPECT_EQ(grid.data(grid.index(1, 0)).toString(), QStringLiteral("z"));
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

} // namespace
