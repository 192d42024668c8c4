#pragma once

#include <QByteArray>
#include <QString>

// Reads a report file from disk for a load: says what the name is when it is not a regular
// file that can be read and holds files to the size a report may have, refusing one that is
// too large and no report by its first bytes before reading the rest.
class ReportFile {
public:
    enum class Status { Ok, Missing, Failed };
    struct Result {
        Status status = Status::Failed;
        QByteArray bytes;  // Ok: the whole file
        QString error;     // Missing, Failed: the message for the user
        QString notReport; // Ok: why the bytes cannot be a report, when their start says so
    };
    // fileName may carry bytes that are not UTF-8 (see NativePath).
    static Result read(const QString& fileName);
    // Why bytes that begin with head cannot be a report (plain, compressed, encrypted or
    // UTF-16 XML), or nothing.
    static QString notAReport(const QByteArray& head);
};
