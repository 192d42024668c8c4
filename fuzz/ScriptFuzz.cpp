// Feeds arbitrary text to the script parser, the checker and the interpreter: every input
// must end in a parse error, a run error or a finished run within its step budget, never a
// crash, a hang or a stack overflow.
#include "script/Checker.h"
#include "script/Interpreter.h"
#include "script/Parser.h"

#include <cstddef>
#include <cstdint>

namespace {

// One object (Obj) with any property, values for every <field> and any function: whatever
// the input reaches gets run.
class FuzzHost : public script::Host {
public:
    std::optional<QVariant> name(const QString& key) override {
        if (key == u"obj") return QVariant::fromValue(script::ObjectRef{1, {}, QStringLiteral("TObj")});
        return std::nullopt;
    }
    std::optional<QVariant> call(const QString& key, QVariantList& args) override {
        if (key.size() % 3 == 0) return std::nullopt;
        return args.isEmpty() ? QVariant(qlonglong(key.size())) : args.front();
    }
    QVariant field(const QString& text) override {
        if (text.size() % 2) throw script::HostError{text};
        return text;
    }
    std::optional<QVariant> property(const script::ObjectRef& o, const QString& key) override {
        if (key == u"font") return QVariant::fromValue(script::ObjectRef{o.id, key, {}});
        return key.size() % 4 ? std::optional<QVariant>(qlonglong(key.size())) : std::nullopt;
    }
    bool setProperty(const script::ObjectRef&, const QString& key, const QVariant&) override {
        return key.size() % 5 != 0;
    }
    std::optional<QVariant> method(const script::ObjectRef&, const QString& key,
                                   const QVariantList&) override {
        return key.size() % 2 ? std::optional<QVariant>(QVariant()) : std::nullopt;
    }
    std::optional<QVariant> indexed(const script::ObjectRef&, const QVariantList& index) override {
        return index.value(0);
    }
    bool setIndexed(const script::ObjectRef&, const QVariantList&, const QVariant&) override { return true; }
    QString text(const QVariant& v) override { return v.toString(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString source =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    script::Checker::check(source);
    script::ScriptError error;
    const std::unique_ptr<script::Program> program = script::Parser::parseProgram(source, &error);
    if (!program) return 0;
    FuzzHost host;
    script::Interpreter interpreter(*program, host, script::Interpreter::Limits{20000, 32});
    try {
        interpreter.reset();
        interpreter.runMain();
    } catch (const script::ScriptException&) {
    }
    for (const auto& r : program->routines) {
        QVariantList args;
        for (size_t i = 0; i < r->params.size(); ++i)
            args << qlonglong(i);
        try {
            interpreter.call(*r, args);
        } catch (const script::ScriptException&) {
        }
    }
    return 0;
}
