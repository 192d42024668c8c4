#include "ui/DefaultErrorDisplay.h"

#include "report/Exception.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <new>

namespace {

void ShowBox(QWidget* parent, const QString& message) {
    QMessageBox* box = CreateDefaultErrorBox(parent, message);
    box->exec();
    delete box;
}

DefaultErrorHandler& CurrentHandler() {
    static DefaultErrorHandler handler = ShowBox;
    return handler;
}

} // namespace

QString DefaultErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

QMessageBox* CreateDefaultErrorBox(QWidget* parent, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(),
                                DefaultErrorText(message), QMessageBox::Ok, parent);
    // The message is the system's own text, never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void showDefaultError(QWidget* parent, const QString& message) {
    // Copy: a handler may replace itself while it runs.
    DefaultErrorHandler handler = CurrentHandler();
    if (handler) handler(parent, message);
}

void showDefaultError(QWidget* parent, const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    // The command stopped where memory ran out; what it was working on is as it was.
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        showDefaultError(parent, QCoreApplication::translate("DefaultErrorDisplay", "Not enough memory"));
        return;
    }
    if (auto* own = dynamic_cast<const Exception*>(&error)) {
        showDefaultError(parent, own->Message());
        return;
    }
    showDefaultError(parent, QString::fromUtf8(error.what()));
}

bool RunGuarded(QWidget* parent, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        showDefaultError(parent, error);
        return false;
    }
}

DefaultErrorHandler setDefaultErrorHandler(DefaultErrorHandler handler) {
    DefaultErrorHandler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : DefaultErrorHandler(ShowBox);
    return previous;
}
