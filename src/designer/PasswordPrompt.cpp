#include "designer/PasswordPrompt.h"

#include "report/ReportHooks.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

TPasswordPrompt::TAsk& TPasswordPrompt::Ask() {
    static TAsk ask = []() -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Password"),
                                  QStringLiteral("This report is protected. Enter its password:"),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    return ask;
}

TPasswordPrompt::TPasswordPrompt() {
    frxPasswordPrompt() = [this](TfrxReport&) -> std::optional<QString> {
        if (FSilent && FKnown) return FKnown;
        std::optional<QString> given = Ask() ? Ask()() : std::nullopt;
        if (given) FKnown = given;
        return given;
    };
}

TPasswordPrompt::~TPasswordPrompt() {
    frxPasswordPrompt() = nullptr;
}
