#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// A column's filter as the user picks it from the column header.
struct GridFilter {
    enum class FilterKind { None, Values, Blanks, NonBlanks };
    FilterKind kind = FilterKind::None;
    QStringList values; // Values: a row passes when its text equals one of these

    bool active() const { return kind != FilterKind::None; }
    bool accepts(const QString& Text) const {
        switch (kind) {
        case FilterKind::None:
            return true;
        case FilterKind::Values:
            return values.contains(Text);
        case FilterKind::Blanks:
            return Text.isEmpty();
        case FilterKind::NonBlanks:
            return !Text.isEmpty();
        }
        return true;
    }
};

} // namespace ui
