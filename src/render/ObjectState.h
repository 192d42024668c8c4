#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace render {

// What report code changed of one object, band or page during a run, on top of the
// template, which stays constant. Unset fields keep the template's value.
struct ObjectState {
    std::optional<bool> visible;
    std::optional<bool> printable;
    std::optional<QString> text;
    std::optional<double> left, top, width, height;
    std::optional<QColor> fill; // invalid: no fill
    std::optional<QColor> fontColor;
    std::optional<int> fontStyle; // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    std::optional<double> fontSize;
    std::optional<QString> fontName;
    std::optional<int> hAlign; // 0 left, 1 right, 2 centre, 3 justified
    std::optional<int> vAlign; // 0 top, 1 bottom, 2 centre
    std::optional<bool> startNewPage;
    // Counts changes, so that a band made from the state is made again only when it changed.
    int generation = 0;
};

} // namespace render
