/*
 * Turns failures into text and shows them. A caught exception becomes a message, or nothing for an
 * EAbort, and the message goes to the ErrorDisplay found from the parent widget upwards, or else
 * to a modal critical message box. RunGuarded wraps a handler body so that whatever escapes it
 * ends up here, and it returns whether the body completed.
 */
#include "ui/DefaultErrorDisplay.h"

#include "report/Exception.h"
#include "ui/ErrorDisplay.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <new>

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

void showDefaultErrorBox(QWidget* parent, const QString& message) {
    // The box gets parent as its Qt parent, so deleting it once exec returns stops each shown
    // error from staying alive until the parent is destroyed.
    QMessageBox* box = CreateDefaultErrorBox(parent, message);
    box->exec();
    delete box;
}

void showDefaultError(QWidget* parent, const QString& message) {
    if (ui::ErrorDisplay* display = ui::ErrorDisplay::of(parent))
        display->showError(parent, message);
    else
        showDefaultErrorBox(parent, message);
}

std::optional<QString> defaultErrorMessage(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return std::nullopt;
    // The command stopped where memory ran out; what it was working on is as it was.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QCoreApplication::translate("DefaultErrorDisplay", "Not enough memory");
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
    return QString::fromUtf8(error.what());
}

void showDefaultError(QWidget* parent, const std::exception& error) {
    if (const std::optional<QString> message = defaultErrorMessage(error)) showDefaultError(parent, *message);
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
