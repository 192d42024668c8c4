/*
 * Tests the default error path. DefaultErrorText may add a full stop to a message, and
 * CreateDefaultErrorBox builds a plain-text critical box with OK. showDefaultError and RunGuarded
 * send each failure to the ErrorDisplay attached to the nearest enclosing widget and show nothing
 * for EAbort. CollectingDisplay records the messages so the routing can be checked.
 */
#include "ui/DefaultErrorDisplay.h"
#include "report/Exception.h"
#include "ui/ErrorDisplay.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace {

struct Case {
    const char* message;
    const char* shown;
};

// A stop is added only when the last character's code is above '.'. Apostrophe, '!', ')' and '"'
// are below it; digits, '?' and letters are above. A message that already ends in '.' and an empty
// one stay as they are.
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
    // The box uses plain text, so "<b>" stays literal and the stop still follows "found".
    std::unique_ptr<QMessageBox> box(CreateDefaultErrorBox(nullptr, QStringLiteral("<b>Item not found")));
    EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Orlinde"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->text(), QStringLiteral("<b>Item not found."));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

struct CollectingDisplay : ui::ErrorDisplay {
    QStringList shown;
    void showError(QWidget*, const QString& message) override { shown << message; }
};

TEST(DefaultErrorDisplay, FailuresGoToTheDisplayOfTheirWindowAndAbortIsSilent) {
    CollectingDisplay display;
    QWidget window;
    // panel, button and dialog below all descend from window, so their failures reach this
    // display.
    ui::ErrorDisplay::attach(&window, display);
    auto* panel = new QWidget(&window);
    auto* button = new QWidget(panel);
    auto* dialog = new QDialog(&window);

    showDefaultError(&window, Exception(QStringLiteral("Item not found")));
    showDefaultError(button, EAbort());
    showDefaultError(panel, std::runtime_error("plain failure"));
    showDefaultError(dialog, std::bad_alloc());
    // RunGuarded returns true when the function finishes and false when it throws. It shows the
    // message unless the exception is EAbort. Of the seven calls, four produce a message:
    // bad_alloc gives "Not enough memory" and both EAborts give none.
    EXPECT_TRUE(RunGuarded(button, [] {}));
    EXPECT_FALSE(RunGuarded(button, [] { throw EAbort(); }));
    EXPECT_FALSE(RunGuarded(dialog, [] { throw EListError(QStringLiteral("x")); }));
    EXPECT_EQ(display.shown, (QStringList{QStringLiteral("Item not found"), QStringLiteral("plain failure"),
                                          QStringLiteral("Not enough memory"), QStringLiteral("x")}));

    // A window inside another that was given its own display shows through that one.
    CollectingDisplay inner;
    // button sits inside panel and now uses panel's display; dialog, a child of window, still goes
    // to the outer one.
    ui::ErrorDisplay::attach(panel, inner);
    showDefaultError(button, QStringLiteral("near"));
    showDefaultError(dialog, QStringLiteral("far"));
    EXPECT_EQ(inner.shown, QStringList{QStringLiteral("near")});
    EXPECT_EQ(display.shown.back(), QStringLiteral("far"));

    QWidget loose;
    // A widget with no display on itself or any ancestor, and a null widget, both give no display.
    EXPECT_EQ(ui::ErrorDisplay::of(&loose), nullptr);
    EXPECT_EQ(ui::ErrorDisplay::of(nullptr), nullptr);
}

} // namespace
