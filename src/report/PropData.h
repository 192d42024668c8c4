#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// The root's PropData: a hex-encoded binary property stream (Left, Top, Datasets,
// Variables, Style) in which reports up to 4.x keep their data-set list, either as a list
// of attribute-text strings or, in old files, as a collection of items.
class TfrxPropData {
public:
    struct Entry {
        QString DataSet;     // component name, may be empty
        QString DataSetName; // user name
    };

    // Hex text to bytes; nothing when the text is not hex.
    static std::optional<QByteArray> FromHex(QByteArrayView Hex);
    static QByteArray ToHex(QByteArrayView Bytes);

    struct Variable {
        QString Name;  // categories start with a space
        QString Value; // an expression, as the report's variable list holds it
    };

    // The data-set list of a stream; nothing with *Error set when the stream is unreadable.
    static std::optional<std::vector<Entry>> ReadDataSets(QByteArrayView Stream, int CodePage,
                                                          QString* Error);
    // The report variables of a stream (in reports up to 4.x); nothing when it is unreadable.
    static std::optional<std::vector<Variable>> ReadVariables(QByteArrayView Stream, int CodePage);
    // The stream with its Datasets property replaced by List (appended when missing),
    // every other byte kept. The layout (list or collection) stays what it was; strings are
    // written as ANSI-build files write them when Ansi, else as Unicode builds do.
    static std::optional<QByteArray> WriteDataSets(QByteArrayView Stream, const std::vector<Entry>& List,
                                                   bool Ansi, int CodePage);
    // Empty Datasets, Variables and Style lists: what a new report holds.
    static QByteArray EmptyLists();
};
