/*
 * Tests the expression language of memo texts: parsing, evaluation, conversion to text, the cause
 * given for each failure, splitting memo text into literal and bracketed parts, and display and
 * printf-style formats. Expressions are parsed with Expression::parse and evaluated against
 * TestContext. TestContext answers one fixed Orders record, two variables and a constant for every
 * aggregate, and throws EvalError with a cause for anything else. eval turns the outcome into a
 * string, with marker strings for parse errors and evaluation errors, so plain tables of source
 * and expected text cover both success and failure.
 */
#include "render/Expression.h"
#include "render/DisplayFormat.h"
#include "render/FormatPicture.h"
#include "render/MemoText.h"
#include "render/Value.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace render;

namespace {

// One record of "Orders" and a few variables; aggregates answer 42.
class TestContext : public EvalContext {
public:
    // The same default settings are handed to the evaluator through formatSettings() and to toText
    // in eval, so separators agree between the two.
    FormatSettings settings;
    const FormatSettings& formatSettings() const override { return settings; }
    // A fixed clock keeps date results stable. For example, Date - <Orders."DATE"> is 17 May 2024
    // minus 9 March 2024: 22 + 30 + 17 = 69 days.
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)); }
    // The table name is compared without regard to case, but field names go through QHash lookup
    // and must match exactly. The trailing bool is ignored.
    QVariant field(const QString& table, const QString& field, bool) override {
        if (table.compare(u"Orders", Qt::CaseInsensitive) != 0)
            throw EvalError{WarningCause::UnknownTable, QStringLiteral("no table %1").arg(table)};
        // NOTE holds a null QVariant, which lets a case check how null takes part in arithmetic.
        // "Naziv kupca" has a space, to check quoted field names.
        const QHash<QString, QVariant> row{{"ID", 7},
                                           {"NAME", QStringLiteral("Ana Horvat")},
                                           {"AMOUNT", 1234.5},
                                           {"TEXTNUM", QStringLiteral("12.5")},
                                           {"DATE", QDate(2024, 3, 9)},
                                           {"NOTE", QVariant()},
                                           {"Naziv kupca", QStringLiteral("Kupac")}};
        if (!row.contains(field))
            throw EvalError{WarningCause::UnknownField, QStringLiteral("no field %1").arg(field)};
        return row.value(field);
    }
    QVariant name(const QString& n) override {
        // Page# is answered in any case, so both <Page#> and bare Page# give 3; Date gives the
        // fixed clock's date.
        if (n.compare(u"Page#", Qt::CaseInsensitive) == 0) return 3;
        if (n.compare(u"Date", Qt::CaseInsensitive) == 0) return now().date();
        throw EvalError{WarningCause::UnknownVariable, QStringLiteral("unknown %1").arg(n)};
    }
    // Every aggregate answers 42 whatever its node, so only the parsing of SUM(...) is being
    // checked here.
    QVariant aggregate(const ExprNode&) override { return 42; }
};

// Parses once, then evaluates. A parse failure returns its message inside a marker. An EvalError
// returns "<error>" and, when cause is given, stores why.
QString eval(const QString& source, WarningCause* cause = nullptr) {
    const Expression e = Expression::parse(source);
    if (!e.isValid()) return QStringLiteral("<parse error: %1>").arg(e.errorString());
    TestContext c;
    try {
        return toText(evaluate(*e.root(), c), c.settings);
    } catch (const EvalError& err) {
        if (cause) *cause = err.cause;
        return QStringLiteral("<error>");
    }
}

// Some expected values to note. "9223372036854775807 + 1" overflows 64-bit integers and falls back
// to a double printed with 15 significant digits. '2' + 1 adds as numbers but '2' + '1' joins
// text. 6 and 3 is bitwise, giving 2. IIF evaluates only the chosen branch, so 1 / 0 never runs.
// Round moves halves away from zero. Copy counts from 1. A null field plus 1 gives 1.
TEST(Expression, Cases) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        // Numbers, strings and arithmetic.
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"7 mod 3", "1"},
        {"-3 + 1", "-2"},
        {"1.5e2", "150"},
        {"$FF", "255"},
        {"'it''s'", "it's"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"'x' + 1", "x1"},
        {"'2' + 1", "3"},
        {"'2' + '1'", "21"},
        {"9223372036854775807 + 1", "9.22337203685478E18"},
        // Comparisons and logic.
        {"1 < 2", "True"},
        {"'abc' = 'abc'", "True"},
        {"2 <> 2", "False"},
        {"(1 < 2) and (3 > 4)", "False"},
        {"1 < 2 or 3 > 4", "True"},
        {"not (1 = 1)", "False"},
        {"6 and 3", "2"},
        {"1 == 1 && 2 != 3", "True"},
        // Fields, names and the angle form.
        {"Orders.\"NAME\"", "Ana Horvat"},
        {"<Orders.\"ID\"> * 2", "14"},
        {"<Orders.\"Naziv kupca\">", "Kupac"},
        {"<Orders.\"TEXTNUM\"> * 2", "25"},
        {"<Orders.\"ID\"> > 5", "True"},
        {"<Orders.\"ID\">=7", "True"},
        {"<Orders.\"ID\">>=7", "True"},
        {"IIF(<Orders.\"ID\">=1, 'one', 'other')", "other"},
        {"<Page#>", "3"},
        {"Page#", "3"},
        {"<Orders.\"NOTE\"> + 1", "1"},
        // Functions.
        {"IIF(<Orders.\"ID\"> > 5, 'big', 'small')", "big"},
        {"IIF(1 = 0, 1 / 0, 'lazy')", "lazy"},
        {"FormatFloat('#,##0.00', <Orders.\"AMOUNT\">)", "1,234.50"},
        {"FormatDateTime('dd.mm.yyyy', <Orders.\"DATE\">)", "09.03.2024"},
        {"Format('%d items, %s', [3, 'ok'])", "3 items, ok"},
        {"Format('%2.2n', [1234567.891])", "1,234,567.89"},
        {"IntToStr(42) + '!'", "42!"},
        {"FloatToStr(0.1 + 0.2)", "0.3"},
        {"DateToStr(<Orders.\"DATE\">)", "09.03.2024"},
        {"Round(2.5)", "3"},
        {"Round(-2.5)", "-3"},
        {"Trunc(-2.7)", "-2"},
        {"Trim('  a b  ')", "a b"},
        {"Copy('Orlinde', 2, 3)", "rli"},
        {"Copy('abc', 5, 2)", ""},
        {"Pos('lin', 'Orlinde')", "3"},
        {"Length('Orlinde')", "7"},
        {"UpperCase('čvor')", "ČVOR"},
        {"StrToInt('12') + 1", "13"},
        {"YearOf(<Orders.\"DATE\">)", "2024"},
        {"FormatDateTime('yyyy', Date)", "2024"},
        {"Date - <Orders.\"DATE\">", "69"},
        {"SUM(<Orders.\"AMOUNT\">, MasterData1)", "42"},
    };
    // Each case is evaluated with a fresh TestContext, and the source is printed with any
    // mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

// Texts read with the script's grammar and call the script's functions: forms the code has
// (in, sets, the date functions code used to have alone) work in texts too.
TEST(Expression, TextsShareTheScriptsGrammarAndFunctions) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"<Orders.\"ID\"> in [5, 7]", "True"},
        {"<Orders.\"NAME\"> in ['x', 'y']", "False"},
        {"!(1 = 2)", "True"},
        {"7 % 3", "1"},
        {"\"quoted\" + ' text'", "quoted text"},
        {"<IIF(<Orders.\"ID\"> > 5, 'big', 'small')>", "big"},
        {"<Orders.\"ID\"> = 7 and <Orders.\"AMOUNT\"> > 1000", "True"},
        {"DaysInMonth(2024, 2)", "29"},
        {"DaysInMonth(<Orders.\"DATE\">)", "31"},
        {"IsLeapYear(2023)", "False"},
        {"CurToStr(2.5)", "2.5"},
        {"FormatFloat('0.0', 2.25) + DateToStr(<Orders.\"DATE\">)", "2.309.03.2024"},
    };
    // Among these cases, in tests membership in a bracketed set, and DaysInMonth takes either a
    // year and month or a date: 2024 is a leap year, so February has 29 days, and March has 31.
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
    // One list of names for the designer and for warnings, IIF and the aggregates with them.
    const QStringList names = knownFunctions();
    for (const char* name : {"IIF", "SUM", "FormatFloat", "DaysInMonth", "DecodeDate", "IsLeapYear"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) << name;
    EXPECT_TRUE(isKnownFunction(QStringLiteral("formatfloat")));
    EXPECT_FALSE(isKnownFunction(QStringLiteral("NoSuchFunction")));
}

TEST(Expression, FailuresNameTheirCause) {
    struct Case {
        const char* source;
        WarningCause cause;
    } cases[] = {
        {"Nonsense(1)", WarningCause::UnknownFunction},
        {"Orders.\"MISSING\"", WarningCause::UnknownField},
        {"Customers.\"NAME\"", WarningCause::UnknownTable},
        {"SomeVariable", WarningCause::UnknownVariable},
        {"1 / 0", WarningCause::ExpressionError},
        {"5 mod 0", WarningCause::ExpressionError},
        {"'abc' * 2", WarningCause::ExpressionError},
        {"StrToInt('x')", WarningCause::ExpressionError},
        {"Copy('a')", WarningCause::ExpressionError},
        {"Format('%d', ['x'])", WarningCause::ExpressionError},
    };
    for (const Case& c : cases) {
        // The cause starts as Script, which no case expects. An expression that unexpectedly
        // succeeds, or fails without setting a cause, therefore shows as a cause mismatch as well.
        WarningCause cause = WarningCause::Script;
        EXPECT_EQ(eval(QString::fromUtf8(c.source), &cause), "<error>") << c.source;
        EXPECT_EQ(cause, c.cause) << c.source;
    }
    // Text that does not parse, and nesting that would exhaust the stack.
    for (const char* bad : {"1 +", "(1", "'open", "<Orders.\"ID\"", "Orders.", "1 2", ""})
        EXPECT_FALSE(Expression::parse(QString::fromUtf8(bad)).isValid()) << bad;
    // 5000 nested parentheses must be refused by the parser, not turned into a tree.
    EXPECT_FALSE(Expression::parse(QString(5000, u'(') + "1" + QString(5000, u')')).isValid());
    QString chain = "1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    // The chain has 5001 operands joined by 5000 plus signs, and must be refused like the
    // parentheses above.
    EXPECT_FALSE(Expression::parse(chain).isValid());
}

TEST(MemoText, SplitsAtDelimitersThatNest) {
    const MemoTemplate t =
        splitMemoText(QStringLiteral("Total: [Format('%d', [SUM(<A.\"X\">)])] [ok] [unclosed"));
    // The five parts are "Total: ", the expression, the single space, "ok", and the unclosed rest.
    // An inner [ ... ] nests inside the outer brackets instead of ending the expression early.
    ASSERT_EQ(t.parts.size(), 5u);
    EXPECT_EQ(t.parts[0].text, "Total: ");
    EXPECT_TRUE(t.parts[1].isExpression);
    EXPECT_EQ(t.parts[1].text, "Format('%d', [SUM(<A.\"X\">)])");
    EXPECT_TRUE(t.parts[1].expression.isValid());
    EXPECT_EQ(t.parts[3].text, "ok");
    EXPECT_FALSE(t.parts[4].isExpression);
    // A bracket that never closes leaves the text literal, together with the space before it.
    EXPECT_EQ(t.parts[4].text, " [unclosed");
    // A bracket inside a quoted string does not close the expression; other delimiters work.
    EXPECT_EQ(splitMemoText(QStringLiteral("[IIF(1=1, ']', 'x')]")).parts.at(0).text, "IIF(1=1, ']', 'x')");
    // With <% and %> as delimiters, square brackets are plain text.
    const MemoTemplate custom =
        splitMemoText(QStringLiteral("<%a%> [b]"), QStringLiteral("<%"), QStringLiteral("%>"));
    EXPECT_EQ(custom.parts.at(0).text, "a");
    EXPECT_EQ(custom.parts.at(1).text, " [b]");
}

TEST(DisplayFormat, Cases) {
    using K = DisplayFormat::Kind;
    // One format applied to one value. decimal, when set, names the memo's own decimal separator.
    // hideZeros asks for empty output on a zero value.
    struct Case {
        K kind;
        const char* format;
        QVariant value;
        const char* expected;
        // 0 means no separator is named, and the settings' separator is used.
        char decimal = 0;
        bool hideZeros = false;
    } cases[] = {
        {K::Numeric, "%2.2f", 1234.567, "1234.57"},
        {K::Numeric, "%2.2f", 1234.567, "1234,57", ','},
        {K::Numeric, "%2.2n", 1234567.5, "1,234,567.50"},
        {K::Numeric, "%2.4f", -0.00001, "0.0000"},
        {K::Numeric, "%g", 0.5, "0.5"},
        {K::Numeric, "%d", 12, "12"},
        {K::Numeric, "%2.2m", 5, "5.00"},
        {K::Numeric, "R$ %2.2n", 10.5, "R$ 10.50"},
        {K::Numeric, "%2.2f", QStringLiteral("12.345"), "12.35"},
        {K::Numeric, "%2.2f", QStringLiteral("n/a"), "n/a"},
        {K::Numeric, "#,##0.00", 1234567.891, "1,234,567.89"},
        {K::Numeric, "#,##0.####", 1234.5, "1,234.5"},
        {K::Numeric, ",0.###", 1234.5678, "1,234.568"},
        {K::Numeric, "#,##0", -1234.5, "-1,235"},
        {K::Numeric, "0.00;(0.00);-", -3.14159, "(3.14)"},
        {K::Numeric, "0.00;(0.00);-", 0.0, "-"},
        {K::Numeric, "0.00;(0.00);-", 0.001, "-"},
        {K::Numeric, "000", 7, "007"},
        {K::Numeric, "0.00E+00", 12345, "1.23E+04"},
        {K::Numeric, "#.##", 0.5, ".5"},
        {K::Numeric, "0.00", 2.675, "2.68"},
        {K::Numeric, "", 2.5, "2,5", ','},
        {K::Numeric, "%2.2f", 0.0, "", 0, true},
        {K::Numeric, "%2.2f", 3.0, "3.00", 0, true},
        {K::DateTime, "dd.mm.yyyy", QDate(2024, 3, 9), "09.03.2024"},
        {K::DateTime, "d.m.yy", QDate(2024, 3, 9), "9.3.24"},
        {K::DateTime, "mmmm yyyy", QDate(2024, 3, 9), "March 2024"},
        {K::DateTime, "ddmmyyyy", QDate(2024, 3, 9), "09032024"},
        {K::DateTime, "yyyy-mm-dd", QStringLiteral("2024-03-09"), "2024-03-09"},
        {K::DateTime, "mm/dd/yyyy hh:mm", QDateTime(QDate(2024, 3, 9), QTime(7, 5)), "03.09.2024 07:05"},
        {K::DateTime, "hh:nn am/pm", QDateTime(QDate(2024, 3, 9), QTime(19, 5)), "07:05 pm"},
        {K::DateTime, "dddd, d mmm", QDate(2024, 3, 9), "Saturday, 9 Mar"},
        {K::DateTime, "'Day' d", QDate(2024, 3, 9), "Day 9"},
        {K::Boolean, "Ne,Da", true, "Da"},
        {K::Boolean, "Ne,Da", 0, "Ne"},
        {K::Text, "%2.2f", 1.5, "1.5"},
    };
    // Each case builds a fresh DisplayFormat on default settings. Some expected values to note.
    // 0.001 rounds to 0.00, which takes the zero section "-" of "0.00;(0.00);-". 2.675 is expected
    // as 2.68, although the nearest double lies just below 2.675. In "mm/dd/yyyy hh:mm" the mm
    // after hh is read as minutes, and / prints as the settings' date separator. Text kind leaves
    // 1.5 unformatted.
    for (const Case& c : cases) {
        DisplayFormat f;
        f.kind = c.kind;
        f.formatStr = QString::fromUtf8(c.format);
        if (c.decimal) f.decimalSeparator = QChar(c.decimal);
        f.hideZeros = c.hideZeros;
        QString error;
        const std::optional<QString> out = f.format(c.value, FormatSettings(), &error);
        // A refused format fails the case and prints the format together with the error.
        ASSERT_TRUE(out.has_value()) << c.format << ": " << error.toStdString();
        EXPECT_EQ(*out, QString::fromUtf8(c.expected)) << c.format << " " << c.value.toString().toStdString();
    }
}

// A memo that names one separator while the run's settings use the same sign for the other
// would print "5,929,44"; whatever the settings, a number reads one way.
TEST(DisplayFormat, NamedSeparatorsNeverCollide) {
    const QString nbsp(QChar(0x00A0));
    // The named separator always wins. When it equals the settings' other separator, that other
    // one is replaced. A named ',' decimal turns a ',' thousands sign into a no-break space. A
    // named '.' decimal turns a '.' thousands sign into ','. A named thousands sign that clashes
    // with the decimal flips the decimal between ',' and '.'.
    struct Case {
        const char* format;
        char decimal;    // named by the memo; 0: none
        char thousand;   // named by the memo; 0: none
        char setDecimal; // the run's settings
        char setThousand;
        QString expected;
    } cases[] = {
        {"%2.2n", ',', 0, '.', ',', "5" + nbsp + "929,44"},
        {"#,##0.00", ',', 0, '.', ',', "5" + nbsp + "929,44"},
        {"%2.2n", 0, '.', '.', ',', "5.929,44"},
        {"%2.2n", '.', 0, ',', '.', "5,929.44"},
        {"%2.2n", 0, ',', ',', ' ', "5,929.44"},
        {"%2.2n", ',', ',', '.', ',', "5" + nbsp + "929,44"},
        {"%2.2n", '.', '.', '.', ',', "5,929.44"},
        // No collision: what is named wins, the rest stays the settings'.
        {"%2.2n", ',', 0, '.', ' ', "5 929,44"},
        {"%2.2n", ',', '.', '.', ',', "5.929,44"},
        {"%2.2n", 0, 0, ',', '.', "5.929,44"},
        {"%2.2f", ',', 0, '.', ',', "5929,44"},
    };
    // %2.2f prints no thousands grouping, so only the decimal separator shows in its case.
    for (const Case& c : cases) {
        DisplayFormat f;
        f.kind = DisplayFormat::Kind::Numeric;
        f.formatStr = QString::fromUtf8(c.format);
        if (c.decimal) f.decimalSeparator = QChar(c.decimal);
        if (c.thousand) f.thousandSeparator = QChar(c.thousand);
        FormatSettings settings;
        settings.decimalSeparator = QChar(c.setDecimal);
        settings.thousandSeparator = QChar(c.setThousand);
        QString error;
        const std::optional<QString> out = f.format(5929.44, settings, &error);
        ASSERT_TRUE(out.has_value()) << c.format << ": " << error.toStdString();
        EXPECT_EQ(*out, c.expected) << c.format << " decimal '" << c.decimal << "' thousand '" << c.thousand
                                    << "' settings '" << c.setDecimal << "' '" << c.setThousand << "'";
    }
}

// Field references in any letters, and tables whose names have spaces: the parsed table
// and field, or how the expression reads instead.
TEST(Expression, FieldReferencesInAnyScriptAndTableNamesWithSpaces) {
    struct Case {
        const char* source;
        const char* table; // of the root field node; empty: the root is no field
        const char* field;
        // By default a case expects a valid expression whose root is a field node with the given
        // table and field.
        const char* rootKind = "field";
    } cases[] = {
        {"Orders.\"NAME\"", "Orders", "NAME"},
        {"<Журнал.\"Период\">", "Журнал", "Период"},
        {"订单.\"客户名称\"", "订单", "客户名称"},
        {"<فروش کالا.\"مبلغ\">", "فروش کالا", "مبلغ"},
        {"Sales  Lines.\"Net amount\"", "Sales  Lines", "Net amount"},
        {"<frx Data Set 1.\"A\">", "frx Data Set 1", "A"},
        // Operator words end a name: these stay operations over fields.
        {"a and T.\"F\"", "", "", "binary"},
        {"x mod T.\"F\"", "", "", "binary"},
        {"not T.\"F\"", "", "", "unary"},
        // Without a quoted field after it, words in a row do not read as a table.
        {"Sales Lines.Amount", "", "", "error"},
        {"Sales Lines", "", "", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Expression e = Expression::parse(QString::fromUtf8(c.source));
        const QString kind = QString::fromUtf8(c.rootKind);
        // "error" cases must fail to parse: words in a row make a table name only when a quoted
        // field follows.
        if (kind == u"error") {
            EXPECT_FALSE(e.isValid());
            continue;
        }
        ASSERT_TRUE(e.isValid()) << e.errorString().toStdString();
        const ExprNode* root = e.root();
        if (kind == u"binary") {
            EXPECT_EQ(root->kind, ExprNode::Kind::Binary);
            // The right operand must be the field T."F". This shows that the operator word ended
            // the left operand instead of being taken into the table name.
            EXPECT_EQ(root->args[1]->kind, ExprNode::Kind::Field);
            EXPECT_EQ(root->args[1]->table, "T");
        } else if (kind == u"unary") {
            EXPECT_EQ(root->kind, ExprNode::Kind::Unary);
            EXPECT_EQ(root->args[0]->table, "T");
        } else {
            // Table names keep their inner spaces as written, including the double space in "Sales
            // Lines".
            ASSERT_EQ(root->kind, ExprNode::Kind::Field);
            EXPECT_EQ(root->table, QString::fromUtf8(c.table));
            EXPECT_EQ(root->name, QString::fromUtf8(c.field));
        }
    }
}

} // namespace

// formatText takes a printf-style pattern, its arguments and settings. Widths and precisions up to
// 1000 are honoured, so %5d pads 7 to five places. Anything larger is refused with an error
// quoting the whole pattern. %-1001s is just over the limit.
TEST(FormatText, WidthsBeyondTheLimitSayWhatTheyAsk) {
    struct Case {
        const char* format;
        const char* result; // nullptr: refused
    } cases[] = {
        {"%5d|", "    7|"},
        {"%999999999d", nullptr},
        {"%.99999999999f", nullptr},
        {"%-1001s", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QString error;
        const std::optional<QString> text = render::formatText(QString::fromUtf8(c.format), {7}, {}, &error);
        if (c.result) {
            EXPECT_EQ(text.value_or("<none>"), QString::fromUtf8(c.result));
        } else {
            EXPECT_FALSE(text.has_value());
            EXPECT_EQ(error,
                      QStringLiteral("format '%1' asks for a width or precision over 1000").arg(c.format));
        }
    }
}
