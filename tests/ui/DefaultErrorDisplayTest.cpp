#include "ui/DefaultErrorDisplay.h"
#include "report/Exception.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Case {
    const char* message;
    const char* shown;
};

TEST(DefaultErrorDisplay, AddsFullStopOnlyAfterCharactersAboveIt) {
    const Case cases[] = {
        {"Item not found", "Item not found."},
        {"Neispravno ime tablice '2024'", "Neispravno ime tablice '2024'"}, // apostrophe < '.'
        {"Already done.", "Already done."},
        {"Count 7", "Count 7."},            // digits sort after '.'
        {"What?", "What?."},                // '?' is above '.' as well
        {"Stop!", "Stop!"},                 // '!' is below
        {"Lista (a)", "Lista (a)"},         // ')' is below
        {"Tablica \"x\"", "Tablica \"x\""}, // '"' is below
        {"ime čćž", "ime čćž."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(DefaultErrorDisplay, BoxHasApplicationCaptionErrorIconAndOk) {
    std::unique_ptr<QMessageBox> box(CreateDefaultErrorBox(nullptr, QStringLiteral("<b>Item not found")));
    EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Orlinde"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->text(), QStringLiteral("<b>Item not found."));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST(DefaultErrorDisplay, HandlerCapturesAndAbortIsSilent) {
    QStringList shown;
    DefaultErrorHandler previous =
        setDefaultErrorHandler([&](QWidget*, const QString& message) { shown << message; });

    showDefaultError(nullptr, Exception(QStringLiteral("Item not found")));
    showDefaultError(nullptr, EAbort());
    showDefaultError(nullptr, std::runtime_error("plain failure"));
    EXPECT_TRUE(RunGuarded(nullptr, [] {}));
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw EAbort(); }));
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw EListError(QStringLiteral("x")); }));

    setDefaultErrorHandler(std::move(previous));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Item not found"), QStringLiteral("plain failure"),
                                  QStringLiteral("x")}));
}

} // namespace
