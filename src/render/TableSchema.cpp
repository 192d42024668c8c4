/*
 * Builds the list of tables a report reads: each with the fields it names and hints about which of
 * those fields hold numbers, dates, pictures or bar codes. reportTables runs the designer's own
 * scan over the report's saved text, then adds the fields that objects bind through DataField,
 * then the fields named in expressions and cross-tabs (addExpressionFields), and last the hints
 * (addFieldHints). Hints are only recorded on tables already in the list, so the fields must be
 * collected before the hints. Tables are matched by name without regard to case; field lists are
 * checked with case before a name is added.
 */
#include "TableSchema.h"

#include "Barcode.h"
#include "DisplayFormat.h"
#include "Expression.h"
#include "MemoText.h"

#include "data/DesignerTables.h"
#include "report/AttributeNames.h"
#include "report/ObjectKind.h"
#include "report/Report.h"
#include "report/RichText.h"
#include "scan/ScanForDataSets.h"

#include <QBuffer>
#include <functional>

namespace render {

// Each registry entry becomes a schema with its user name and fields; every other member starts
// empty.
QList<TableSchema> registryTables(const TDesignerTables& tables) {
    QList<TableSchema> out;
    for (const auto& e : tables.Entries())
        out.append({e.Key->UserName(), e.Key->Fields(), {}, {}});
    return out;
}

QList<TableSchema> reportTables(const TfrxReport& report) {
    // The designer's own scan, into a registry of our own.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The save is called through const_cast, because it is made on the const report passed in.
    const_cast<TfrxReport&>(report).SavePlainToStream(buffer);
    TComponent owner;
    // A registry of its own, so the scan's findings leave this function only as the copies
    // registryTables makes.
    TDesignerTables tables;
    try {
        ScanForDataSets(buffer, tables, &owner);
    } catch (...) {
        // A name the registry refuses ends the scan; what it found so far still helps.
    }
    QList<TableSchema> out = registryTables(tables);
    // Objects bound with DataField name a field the text may not mention.
    report.Root()->ForEachDescendant([&](TfrxComponent* c) {
        const QString field = c->Prop(report::attr::DataField);
        const QString table = c->DataSetName();
        if (field.isEmpty() || table.isEmpty()) return true;
        // The first table of the name takes the field; a table not yet in the list is added with
        // this one field.
        for (TableSchema& t : out) {
            if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
                if (!t.fields.contains(field)) t.fields << field;
                return true;
            }
        }
        out.append({table, {field}, {}, {}});
        return true;
    });
    // Fields before hints: addFieldHints marks only fields of tables that are already listed.
    addExpressionFields(out, report);
    addFieldHints(out, report);
    return out;
}

namespace {

enum class Hint { None, Number, Date };

struct HintCollector {
    QList<TableSchema>& tables;

    // Marks a field reference with a hint, e.g. SUM([T.A - T.B]) reaches both fields through the
    // one-item list and the subtraction.
    void mark(const ExprNode* n, Hint hint) {
        // SUM([<a> + <b>]): brackets that mark an expression.
        while (n && n->kind == ExprNode::Kind::List && n->args.size() == 1)
            n = n->args[0].get();
        if (!n || hint == Hint::None) return;
        // Only a Number hint passes through a binary operator, and only for operators up to Modulo
        // in the enum's order; a Date hint stops at anything that is not a field.
        if (n->kind != ExprNode::Kind::Field) {
            // Through parentheses of arithmetic: both sides of a - b are numbers.
            if (n->kind == ExprNode::Kind::Binary && hint == Hint::Number && n->op <= ExprNode::Modulo)
                for (const auto& a : n->args)
                    mark(a.get(), hint);
            return;
        }
        // Every table of the name is marked, and a field whose table is not listed is dropped.
        for (TableSchema& t : tables) {
            if (t.name.compare(n->table, Qt::CaseInsensitive) != 0) continue;
            QStringList& list = hint == Hint::Number ? t.numericFields : t.dateFields;
            if (!list.contains(n->name)) list << n->name;
        }
    }

    void walk(const ExprNode* n) {
        if (!n) return;
        if (n->kind == ExprNode::Kind::Binary) {
            // Addition is left out here, so A + B alone gives no hint.
            const bool arithmetic = n->op == ExprNode::Subtract || n->op == ExprNode::Multiply ||
                                    n->op == ExprNode::Divide || n->op == ExprNode::IntDivide ||
                                    n->op == ExprNode::Modulo;
            // A comparison with a constant that is not a string, as in [T.Qty] > 0, marks both
            // sides as numbers; the comparisons are the operators from Equal to GreaterEqual in
            // the enum's order.
            const bool comparedToNumber = n->op >= ExprNode::Equal && n->op <= ExprNode::GreaterEqual &&
                                          ((n->args[0]->kind == ExprNode::Kind::Constant &&
                                            n->args[0]->value.typeId() != QMetaType::QString) ||
                                           (n->args[1]->kind == ExprNode::Kind::Constant &&
                                            n->args[1]->value.typeId() != QMetaType::QString));
            if (arithmetic || comparedToNumber)
                for (const auto& a : n->args)
                    mark(a.get(), Hint::Number);
        } else if (n->kind == ExprNode::Kind::Unary && n->op == ExprNode::Negate) {
            mark(n->args[0].get(), Hint::Number);
        } else if (n->kind == ExprNode::Kind::Call && !n->args.empty()) {
            // Function names are compared upper-cased, so Sum and SUM are the same function.
            const QString f = n->name.toUpper();
            static const QStringList numberFirst{"SUM",       "AVG",   "INTTOSTR", "FLOATTOSTR",
                                                 "CURRTOSTR", "ROUND", "TRUNC",    "INT",
                                                 "FRAC",      "ABS",   "SQRT"};
            static const QStringList dateFirst{"DATETOSTR", "TIMETOSTR", "DATETIMETOSTR", "YEAROF",
                                               "MONTHOF",   "DAYOF",     "DAYOFWEEK",     "INCMONTH"};
            if (numberFirst.contains(f)) mark(n->args[0].get(), Hint::Number);
            if (dateFirst.contains(f)) mark(n->args[0].get(), Hint::Date);
            // These two take their format first, so the value they show is the second argument.
            if (f == u"FORMATFLOAT" && n->args.size() > 1) mark(n->args[1].get(), Hint::Number);
            if (f == u"FORMATDATETIME" && n->args.size() > 1) mark(n->args[1].get(), Hint::Date);
        }
        // Every argument is walked as well, so a function nested deep in an expression still gives
        // its hints.
        for (const auto& a : n->args)
            walk(a.get());
    }
};

} // namespace

namespace {

// Every expression of the report's objects, with the display format of the memo it is in.
void forEachExpression(const TfrxReport& report,
                       const std::function<void(const ExprNode*, DisplayFormat::Kind)>& visit) {
    report.Root()->ForEachDescendant([&](TfrxComponent* c) {
        for (auto attribute : {report::attr::Condition, report::attr::Expression})
            if (c->HasProp(attribute))
                visit(Expression::parse(c->Prop(attribute)).root(), DisplayFormat::Kind::Text);
        // Rich text keeps its expressions inside the stored document.
        QString text = report::objectKindOf(c) == report::ObjectKind::RichText
                           ? report::RichText::toPlainText(report::RichText::rtfOf(c))
                       : c->HasProp(report::attr::Text) ? c->Prop(report::attr::Text)
                                                        : c->Prop(report::attr::MemoText);
        // A text without '[' holds no expression, so it is not split.
        if (text.isEmpty() || !text.contains(u'[')) return true;
        const MemoTemplate memo = splitMemoText(text);
        // The memo's display format goes with each of its expressions, for addFieldHints to mark
        // the whole expression.
        const DisplayFormat format = DisplayFormat::of(c);
        for (const MemoPart& part : memo.parts)
            if (part.isExpression) visit(part.expression.root(), format.kind);
        return true;
    });
}

// The fields cross-tabs group by (cell false) and sum (cell true), with their table.
void forEachCrossTabField(const TfrxReport& report,
                          const std::function<void(const QString&, const QString&, bool)>& visit) {
    report.Root()->ForEachDescendant([&](TfrxComponent* c) {
        // Only database cross views with a data set are read; each non-blank line of their row,
        // column and cell field texts is one field.
        if (c->RawElementName() != "TfrxDBCrossView" || c->DataSetName().isEmpty()) return true;
        for (auto [attribute, cell] :
             {std::pair{report::attr::RowFieldsText, false}, std::pair{report::attr::ColumnFieldsText, false},
              std::pair{report::attr::CellFieldsText, true}})
            for (const QString& line : c->Prop(attribute).split(u'\n'))
                if (!line.trimmed().isEmpty()) visit(c->DataSetName(), line.trimmed(), cell);
        return true;
    });
}

void collectFields(const ExprNode* n, QList<TableSchema>& tables) {
    if (!n) return;
    for (const auto& a : n->args)
        collectFields(a.get(), tables);
    // Children are visited first, so fields inside calls and operators are found too.
    if (n->kind != ExprNode::Kind::Field || n->table.isEmpty() || n->name.isEmpty()) return;
    // A field node with no value is taken as written in quotes.
    const bool quoted = !n->value.isValid();
    for (TableSchema& t : tables) {
        if (t.name.compare(n->table, Qt::CaseInsensitive) != 0) continue;
        if (!t.fields.contains(n->name)) t.fields << n->name;
        return;
    }
    // An unquoted A.B of no known table may be variable B of category A.
    if (quoted) tables.append({n->table, {n->name}, {}, {}});
}

} // namespace

void addFieldHints(QList<TableSchema>& tables, const TfrxReport& report) {
    // The fields bar codes show.
    report.Root()->ForEachDescendant([&](TfrxComponent* c) {
        const QByteArray& cls = c->RawElementName();
        // A picture's DataField goes to the pictures of its data set's table; a picture of an
        // unlisted table is dropped.
        if (cls == "TfrxPictureView" && c->HasProp(report::attr::DataField)) {
            const QString field = c->Prop(report::attr::DataField);
            for (TableSchema& t : tables)
                if (t.name.compare(c->DataSetName(), Qt::CaseInsensitive) == 0 &&
                    !t.pictureFields.contains(field))
                    t.pictureFields << field;
            return true;
        }
        // Only classes whose name suggests a bar code are read, and only those whose class and bar
        // type give a symbology.
        if (!cls.contains("Barcode") && !cls.contains("BarCode") && !cls.contains("QR")) return true;
        const std::optional<int> symbology = symbologyForObject(cls, c->Prop(report::attr::BarType));
        if (!symbology) return true;
        QString table = c->DataSetName(), field = c->Prop(report::attr::DataField);
        // Without a DataField, the Expression must be one field reference, such as [T.Code]; its
        // table then stands for the object's data set.
        if (field.isEmpty()) {
            const Expression e = Expression::parse(c->Prop(report::attr::Expression));
            if (!e.isValid() || e.root()->kind != ExprNode::Kind::Field) return true;
            table = e.root()->table;
            field = e.root()->name;
        }
        for (TableSchema& t : tables)
            if (t.name.compare(table, Qt::CaseInsensitive) == 0) t.barcodeFields.insert(field, *symbology);
        return true;
    });
    // Of the cross-tab fields, only the cell fields, the ones summed, are marked as numbers.
    forEachCrossTabField(report, [&](const QString& table, const QString& field, bool cell) {
        for (TableSchema& t : tables)
            if (cell && t.name.compare(table, Qt::CaseInsensitive) == 0 && !t.numericFields.contains(field))
                t.numericFields << field;
    });
    HintCollector hints{tables};
    forEachExpression(report, [&](const ExprNode* root, DisplayFormat::Kind kind) {
        hints.walk(root);
        // A memo that formats its values as numbers or dates shows fields of that kind.
        if (kind == DisplayFormat::Kind::Numeric) hints.mark(root, Hint::Number);
        if (kind == DisplayFormat::Kind::DateTime) hints.mark(root, Hint::Date);
    });
}

void addExpressionFields(QList<TableSchema>& tables, const TfrxReport& report) {
    forEachExpression(report,
                      [&](const ExprNode* root, DisplayFormat::Kind) { collectFields(root, tables); });
    // All cross-tab fields are listed, grouping and cell fields alike; the table of a cross-tab
    // not yet known is added with its field.
    forEachCrossTabField(report, [&](const QString& table, const QString& field, bool) {
        for (TableSchema& t : tables)
            if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
                if (!t.fields.contains(field)) t.fields << field;
                return;
            }
        tables.append({table, {field}, {}, {}});
    });
}

} // namespace render
