#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TfrxComponent;

namespace canvas {

// What an author can put in an expression besides data fields: system values, aggregates,
// functions and the report's variables, each with a line of description and an example.
struct ExpressionEntry {
    QString category;    // "System values", "Aggregates", "Functions", "Variables"
    QString name;        // as listed
    QString insertText;  // what goes in at the cursor (inside brackets)
    QString description; // one line
    QString example;
};

// The entries for a report: its variables and its data bands (the aggregates' band argument)
// are taken from it; null gives the fixed lists only.
QList<ExpressionEntry> expressionEntries(const TfrxComponent* anyObjectOfReport);

// A problem found in a text's bracketed expressions: where it is and what the engine's parser
// says. Empty when every expression parses.
struct ExpressionProblem {
    int start = 0; // offset of the expression's source in the text
    int length = 0;
    QString message;
};
QList<ExpressionProblem> checkMemoText(const QString& text);

} // namespace canvas
