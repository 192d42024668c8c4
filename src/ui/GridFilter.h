#pragma once

#include <QString>
#include <QStringList>

// A column's filter as the user picks it from the column header.
struct TGridFilter {
    enum class TKind { None, Values, Blanks, NonBlanks };
    TKind Kind = TKind::None;
    QStringList Values; // Values: a row passes when its text equals one of these

    bool Active() const { return Kind != TKind::None; }
    bool Accepts(const QString& Text) const {
        switch (Kind) {
        case TKind::None:
            return true;
        case TKind::Values:
            return Values.contains(Text);
        case TKind::Blanks:
            return Text.isEmpty();
        case TKind::NonBlanks:
            return !Text.isEmpty();
        }
        return true;
    }
};
