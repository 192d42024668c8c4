#pragma once

#include "DataProvider.h"
#include "DisplayFormat.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class TfrxReport;

namespace render {

// What an expression or a text of a report gives over the first record of each table: for the
// designer's editors, which show the value as the author types. Fields are read from the
// tables' first records, system values are those of the first page and line, variables and
// parameters as a run takes them, and an aggregate counts the first record alone.
class SampleEvaluator {
public:
    struct Outcome {
        bool ok = false;
        QVariant value; // of a single expression
        QString text;   // as printed
        QString error;  // why there is no value
    };

    // report must outlive the evaluator; data is kept.
    SampleEvaluator(const TfrxReport& report, std::unique_ptr<DataProvider> data, QVariantMap parameters = {},
                    FormatSettings format = {}, QDateTime now = {});
    ~SampleEvaluator();
    SampleEvaluator(const SampleEvaluator&) = delete;
    SampleEvaluator& operator=(const SampleEvaluator&) = delete;

    // The table whose fields a name written without its table reads (the band's data set).
    void setCurrentTable(const QString& table);

    Outcome evaluate(const QString& expression);
    // A memo's text: literal parts as they stand, each bracketed expression as printed (in its
    // own display format, else in format when given).
    Outcome evaluateText(const QString& text, const DisplayFormat* format = nullptr);

private:
    class Context;
    std::unique_ptr<Context> d;
};

} // namespace render
