/*
 * Attaches an ErrorDisplay to a window as an untyped pointer in a dynamic property, and finds it
 * again by walking up the parent chain.
 */
#include "ui/ErrorDisplay.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char errorDisplayProperty[] = "_orlinde_errorDisplay";
} // namespace

void ui::ErrorDisplay::attach(QWidget* window, ErrorDisplay& display) {
    window->setProperty(errorDisplayProperty, QVariant::fromValue(static_cast<void*>(&display)));
}

ui::ErrorDisplay* ui::ErrorDisplay::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(errorDisplayProperty);
        // The first widget that has the property wins, so a nearer window's display overrides an
        // outer one.
        if (value.isValid()) return static_cast<ErrorDisplay*>(value.value<void*>());
    }
    return nullptr;
}
