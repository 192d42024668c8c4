#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// A column's filter as the user picks it from the column header.
struct GridFilter {
    enum class FilterKind { None, Values, Blanks, NonBlanks };
    FilterKind Kind = FilterKind::None;
    QStringList Values; // Values: a row passes when its text equals one of these

    bool Active() const { return Kind != FilterKind::None; }
    bool Accepts(const QString& Text) const {
        switch (Kind) {
        case FilterKind::None:
            return true;
        case FilterKind::Values:
            return Values.contains(Text);
        case FilterKind::Blanks:
            return Text.isEmpty();
        case FilterKind::NonBlanks:
            return !Text.isEmpty();
        }
        return true;
    }
};

} // namespace ui
