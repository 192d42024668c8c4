// Feeds arbitrary text to the memo text splitter, the expression parser and the evaluator:
// every input must end in a value, an evaluation error or a parse error, never a crash, and
// display formats must take whatever value comes out.
#include "render/DisplayFormat.h"
#include "render/Expression.h"
#include "render/FormatPicture.h"
#include "render/MemoText.h"
#include "render/Value.h"

#include <QDate>
#include <cstddef>
#include <cstdint>

namespace {

// A record with values of every kind, and aggregates that answer with the value of their
// expression, so that whatever the input reaches gets evaluated.
class FuzzContext : public render::EvalContext {
public:
    render::FormatSettings settings;
    const render::FormatSettings& formatSettings() const override { return settings; }
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)); }
    QVariant field(const QString& table, const QString& field, bool) override {
        if (table.size() > 3) throw render::EvalError{render::WarningCause::UnknownTable, table};
        switch (field.size() % 6) {
        case 0:
            return QVariant();
        case 1:
            return 42;
        case 2:
            return -1.5e300;
        case 3:
            return QStringLiteral("12,5");
        case 4:
            return QDate(1899, 12, 30);
        default:
            return field;
        }
    }
    QVariant name(const QString& n) override {
        if (n.startsWith(u'P')) return 7;
        throw render::EvalError{render::WarningCause::UnknownVariable, n};
    }
    QVariant aggregate(const render::ExprNode& call) override {
        if (call.args.empty()) return 0;
        return render::evaluate(*call.args[0], *this);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    FuzzContext context;
    const render::MemoTemplate memo = render::splitMemoText(text);
    for (const render::MemoPart& part : memo.parts) {
        if (!part.isExpression || !part.expression.isValid()) continue;
        QVariant value;
        try {
            value = render::evaluate(*part.expression.root(), context);
        } catch (const render::EvalError&) {
            continue;
        }
        // The value through every kind of display format, with the text itself as the format.
        for (int kind = 0; kind < 4; ++kind) {
            render::DisplayFormat f;
            f.kind = static_cast<render::DisplayFormat::Kind>(kind);
            f.formatStr = part.text.left(64);
            QString error;
            (void)f.format(value, context.settings, &error);
        }
        (void)render::toText(value, context.settings);
    }
    // The whole input as a picture for numbers and dates, and as a printf-like format.
    const QString picture = text.left(256);
    (void)render::formatFloat(picture, 1234.5678, context.settings);
    (void)render::formatFloat(picture, -0.0001, context.settings);
    (void)render::formatDateTime(picture, context.now(), context.settings);
    QString error;
    (void)render::formatText(picture, {1, 2.5, QStringLiteral("x")}, context.settings, &error);
    return 0;
}
