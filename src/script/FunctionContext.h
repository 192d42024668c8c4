#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

namespace script {

// What the functions of the language need from where they run: the clock and the regional
// settings that texts are made with.
class FunctionContext {
public:
    virtual ~FunctionContext() = default;
    virtual QDateTime now() const = 0;
    // The text of a value where a function takes text.
    virtual QString valueText(const QVariant& value) = 0;
    // FloatToStr: a number in its shortest exact form.
    virtual QString numberText(double value) = 0;
    // FormatFloat and FormatDateTime pictures ("#,##0.00", "dd.mm.yyyy").
    virtual QString formatNumber(const QString& picture, double value) = 0;
    virtual QString formatDate(const QString& picture, const QDateTime& value) = 0;
    virtual QString shortDateFormat() = 0;
    virtual QString longTimeFormat() = 0;
    // Format('%d items', [n]); nothing, with the error set, when the arguments do not fit.
    virtual std::optional<QString> formatText(const QString& format, const QVariantList& args,
                                              QString* error) = 0;
    // Something was computed with a substitute (a date clamped to the calendar's range).
    virtual void functionWarning(const QString& message) { (void)message; }
};

} // namespace script
