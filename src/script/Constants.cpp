/*
 * Looks up the built-in constants and the routines the interpreter handles itself. Both lookups
 * use tables built once, on first use, and keyed by lower-case names. A caller must therefore fold
 * the key first, or a lookup of "clRed" finds nothing.
 */
#include "Constants.h"

#include <QHash>

namespace script {

std::optional<QVariant> builtinConstant(const QString& key) {
    // The table is built the first time the function runs, as a function-local static initialised
    // by the lambda.
    static const QHash<QString, QVariant> table = [] {
        QHash<QString, QVariant> t;
        auto add = [&](const char* name, QVariant v) {
            // Names are lower-cased on insert, so lookups must use lower-case keys. If two entries
            // share a name, the later one wins.
            t.insert(QString::fromLatin1(name).toLower(), std::move(v));
        };
        // Colours are stored with blue in the high byte: clRed is 0x0000FF and clBlue is 0xFF0000.
        const std::pair<const char*, qlonglong> colors[] = {
            {"clBlack", 0x000000},     {"clMaroon", 0x000080}, {"clGreen", 0x008000},
            {"clOlive", 0x008080},     {"clNavy", 0x800000},   {"clPurple", 0x800080},
            {"clTeal", 0x808000},      {"clGray", 0x808080},   {"clGrey", 0x808080},
            {"clSilver", 0xC0C0C0},    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},
            {"clYellow", 0x00FFFF},    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF},
            {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},  {"clMoneyGreen", 0xC0DCC0},
            {"clSkyBlue", 0xF0CAA6},   {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0},
            {"clLtGray", 0xC0C0C0},    {"clDkGray", 0x808080}, {"clNone", 0x1FFFFFFF},
            {"clDefault", 0x20000000}, {"clWindow", 0xFFFFFF}, {"clWindowText", 0x000000},
            {"clBtnFace", 0xF0F0F0},   {"clInfoBk", 0xE1FFFF},
        };
        for (const auto& [name, value] : colors)
            add(name, value);
        // Font styles and frame sides are powers of two so they can be combined, e.g. fsBold +
        // fsItalic = 3. Alignments and dialog results are plain ordinals, so the ha and va values
        // overlap.
        const std::pair<const char*, qlonglong> ordinals[] = {
            {"haLeft", 0},       {"haRight", 1},         {"haCenter", 2},    {"haBlock", 3},
            {"vaTop", 0},        {"vaBottom", 1},        {"vaCenter", 2},    {"mrNone", 0},
            {"mrOk", 1},         {"mrCancel", 2},        {"mrAbort", 3},     {"mrRetry", 4},
            {"mrIgnore", 5},     {"mrYes", 6},           {"mrNo", 7},        {"fsBold", 1},
            {"fsItalic", 2},     {"fsUnderline", 4},     {"fsStrikeOut", 8}, {"ftLeft", 1},
            {"ftRight", 2},      {"ftTop", 4},           {"ftBottom", 8},    {"rfReplaceAll", 1},
            {"rfIgnoreCase", 2}, {"MaxInt", 2147483647},
        };
        for (const auto& [name, value] : ordinals)
            add(name, value);
        // These two are a text and a floating-point number, while the rest are qlonglong.
        add("crLf", QStringLiteral("\r\n"));
        add("Pi", 3.14159265358979323846);
        return t;
    }();
    const auto it = table.constFind(key);
    if (it == table.cend()) return std::nullopt;
    return *it;
}

// Unknown keys give InterpreterRoutine::None, which isInterpreterRoutine treats as false. Keys
// here are lower-case too.
InterpreterRoutine interpreterRoutine(const QString& key) {
    using R = InterpreterRoutine;
    static const QHash<QString, R> names{
        {QStringLiteral("inc"), R::Inc},
        {QStringLiteral("dec"), R::Dec},
        {QStringLiteral("setlength"), R::SetLength},
        {QStringLiteral("length"), R::Length},
        {QStringLiteral("high"), R::High},
        {QStringLiteral("low"), R::Low},
        {QStringLiteral("assigned"), R::Assigned},
        {QStringLiteral("ord"), R::Ord},
        {QStringLiteral("str"), R::Str},
        {QStringLiteral("iif"), R::Iif},
    };
    return names.value(key, R::None);
}

} // namespace script
