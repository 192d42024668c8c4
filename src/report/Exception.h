#pragma once

#include <QString>
#include <stdexcept>

// Failures are exceptions carrying a user-facing message; what() holds it in UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A silent abort: refuses an operation without showing any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A lookup of a key that is not there.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// The component library's naming errors.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
