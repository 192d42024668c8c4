/*
 * Builds the lists behind the expression helper: fixed system values, aggregates naming a data
 * band of the report, the engine's known functions, and the report's variables, in that order.
 * Described rows hold UTF-8 text, and only their descriptions go through translation. Functions
 * are matched to the engine's list by upper-case name, so the engine decides which ones appear.
 * checkMemoText splits a text the way the render engine does and reports each expression that
 * fails to parse, with its offset in the text.
 */
#include "ExpressionCatalog.h"

#include "ObjectCatalog.h"
#include "render/Expression.h"
#include "render/MemoText.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QHash>

namespace canvas {

namespace {

// Gives these strings their own translation context, since this code is not in a QObject.
QString tr(const char* text) {
    return QCoreApplication::translate("ExpressionCatalog", text);
}

struct Described {
    const char* name;
    const char* insert;
    const char* description;
    const char* example;
};

// The example column is inserted as it stands and is not translated.
constexpr Described kSystemValues[] = {
    {"Page#", "Page#", "The number of the page being printed", "Page [Page#]"},
    {"TotalPages#", "TotalPages#", "How many pages the report has (a second pass counts them)",
     "Page [Page#] of [TotalPages#]"},
    {"Line#", "Line#", "The number of the record within its data band, from 1", "[Line#]."},
    {"Date", "Date", "Today's date", "Printed on [Date]"},
    {"Time", "Time", "The time now", "[Time]"},
};

// Rows whose name the render engine does not know are never listed; the match ignores case.
constexpr Described kFunctions[] = {
    {"IIF", "IIF(<Table.\"Field\"> > 0, 'yes', 'no')", "One of two values, by a condition",
     "[IIF(<Orders.\"Amount\"> > 1000, 'large', 'small')]"},
    {"FormatFloat", "FormatFloat('#,##0.00', value)", "A number written with a pattern",
     "[FormatFloat('#,##0.00', <Orders.\"Amount\">)]"},
    {"FormatDateTime", "FormatDateTime('dd.mm.yyyy', value)", "A date written with a pattern",
     "[FormatDateTime('dd.mm.yyyy', Date)]"},
    {"Format", "Format('%d items', [value])", "Values placed into a text pattern",
     "[Format('%d items', [COUNT(MasterData1)])]"},
    {"IntToStr", "IntToStr(value)", "A whole number as text", "[IntToStr(Line#)]"},
    {"FloatToStr", "FloatToStr(value)", "A number as text", "[FloatToStr(1.5)]"},
    {"CurrToStr", "CurrToStr(value)", "An amount as text", "[CurrToStr(<Orders.\"Amount\">)]"},
    {"DateToStr", "DateToStr(value)", "A date as text in the locale's short form", "[DateToStr(Date)]"},
    {"TimeToStr", "TimeToStr(value)", "A time as text", "[TimeToStr(Time)]"},
    {"DateTimeToStr", "DateTimeToStr(value)", "A date and time as text", "[DateTimeToStr(Now)]"},
    {"StrToInt", "StrToInt(text)", "A text read as a whole number", "[StrToInt('42') + 1]"},
    {"StrToFloat", "StrToFloat(text)", "A text read as a number", "[StrToFloat('2.5') * 2]"},
    {"StrToDate", "StrToDate(text)", "A text read as a date", "[StrToDate('31.12.2024')]"},
    {"Round", "Round(value)", "The nearest whole number", "[Round(2.5)]"},
    {"Trunc", "Trunc(value)", "The whole part of a number", "[Trunc(7.9)]"},
    {"Abs", "Abs(value)", "A number without its sign", "[Abs(-3)]"},
    {"Trim", "Trim(text)", "A text without spaces at its ends", "[Trim(<Customers.\"Name\">)]"},
    {"UpperCase", "UpperCase(text)", "A text in capitals", "[UpperCase(<Customers.\"City\">)]"},
    {"LowerCase", "LowerCase(text)", "A text in small letters", "[LowerCase('ABC')]"},
    {"Copy", "Copy(text, from, count)", "Part of a text, from a position (1 is the first)",
     "[Copy('Orlinde', 1, 3)]"},
    {"Length", "Length(text)", "How many characters a text has", "[Length(<Customers.\"Name\">)]"},
    {"Pos", "Pos(part, text)", "Where a part first occurs in a text (0: not at all)",
     "[Pos('d', 'Orlinde')]"},
    {"YearOf", "YearOf(date)", "The year of a date", "[YearOf(Date)]"},
    {"MonthOf", "MonthOf(date)", "The month of a date, 1 to 12", "[MonthOf(Date)]"},
    {"DayOf", "DayOf(date)", "The day of the month of a date", "[DayOf(Date)]"},
    {"IsNull", "IsNull(value)", "Whether a field has no value",
     "[IIF(IsNull(<Orders.\"Paid\">), 'open', 'paid')]"},
};

} // namespace

QList<ExpressionEntry> expressionEntries(const TfrxComponent* anyObjectOfReport) {
    QList<ExpressionEntry> out;
    for (const Described& d : kSystemValues)
        out.append({tr("System values"), QString::fromUtf8(d.name), QString::fromUtf8(d.insert),
                    tr(d.description), QString::fromUtf8(d.example)});

    // The aggregates take the data band they add up over; the report's first one is offered.
    const TfrxComponent* root = anyObjectOfReport;
    while (root && root->Parent())
        root = root->Parent();
    // Falls back to MasterData1 when no data band is found; the walk stops at the first data band,
    // in ForEachDescendant's order.
    QString band = QStringLiteral("MasterData1");
    if (root)
        root->ForEachDescendant([&band](TfrxComponent* o) {
            if (!isDataBandClass(o->RawElementName())) return true;
            band = o->Name();
            return false;
        });
    const struct {
        const char* name;
        const char* description;
    } aggregates[] = {{"SUM", "The sum of a value over the band's records"},
                      {"COUNT", "How many records the band printed"},
                      {"AVG", "The average of a value over the band's records"},
                      {"MIN", "The smallest value over the band's records"},
                      {"MAX", "The largest value over the band's records"}};
    for (const auto& a : aggregates) {
        const QString name = QString::fromLatin1(a.name);
        // COUNT takes only the band, while the others also take a value, e.g. SUM(<Table."Field">,
        // MasterData2).
        const QString call = name == u"COUNT" ? QStringLiteral("COUNT(%1)").arg(band)
                                              : QStringLiteral("%1(<Table.\"Field\">, %2)").arg(name, band);
        out.append({tr("Aggregates"), name, call, tr(a.description), QStringLiteral("[%1]").arg(call)});
    }

    // Keyed by upper-case name to match the engine's names without regard to case.
    QHash<QString, const Described*> described;
    for (const Described& d : kFunctions)
        described.insert(QString::fromLatin1(d.name).toUpper(), &d);
    // Order follows the engine's list. Aggregates are skipped because they were listed above, and
    // a function without a row gets a generic description and an empty call.
    for (const QString& name : render::knownFunctions()) {
        if (render::isAggregateFunction(name)) continue;
        const QString upper = name.toUpper();
        if (const Described* d = described.value(upper))
            out.append({tr("Functions"), QString::fromUtf8(d->name), QString::fromUtf8(d->insert),
                        tr(d->description), QString::fromUtf8(d->example)});
        else
            out.append({tr("Functions"), name, name + QStringLiteral("()"),
                        tr("A function of the expression language"), QStringLiteral("[%1()]").arg(name)});
    }

    // Report variables: the report's <Variables> items; a category's items are below it.
    if (root)
        for (int i = 0; i < root->ObjectCount(); ++i) {
            // Only direct children of the root named Variables are read, and each of their items
            // is one entry.
            const TfrxComponent* list = root->Objects(i);
            if (list->RawElementName() != "Variables") continue;
            for (int j = 0; j < list->ObjectCount(); ++j) {
                const TfrxComponent* item = list->Objects(j);
                const QString name = item->Prop(report::attr::Name);
                // Items without a name are skipped.
                if (name.isEmpty()) continue;
                const QString value = item->Prop(report::attr::Value);
                // A category is an item without a value whose name starts with a space.
                if (name.startsWith(u' ')) continue;
                out.append(
                    {tr("Variables"), name, name,
                     value.isEmpty() ? tr("A report variable") : tr("A report variable: %1").arg(value),
                     QStringLiteral("[%1]").arg(name)});
            }
        }
    return out;
}

// Offsets follow the parts in order: a text part advances by its length, and an expression starts
// after the opening bracket, its source being part.text. E.g. "Total [x+] ok" with "[" and "]"
// puts the expression at 7 with length 2, and the next part at 7 + 2 + 1 = 10.
QList<ExpressionProblem> checkMemoText(const QString& text) {
    QList<ExpressionProblem> out;
    const render::MemoTemplate memo = render::splitMemoText(text);
    int at = 0;
    for (const render::MemoPart& part : memo.parts) {
        if (!part.isExpression) {
            at += static_cast<int>(part.text.size());
            continue;
        }
        const int start = at + static_cast<int>(memo.open.size());
        if (!part.expression.isValid())
            out.append({start, static_cast<int>(part.text.size()), part.expression.errorString()});
        at = start + static_cast<int>(part.text.size() + memo.close.size());
    }
    return out;
}

} // namespace canvas
