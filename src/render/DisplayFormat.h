#pragma once

#include "FormatSettings.h"
#include "report/ValueFormat.h"

#include <QString>
#include <QVariant>
#include <optional>

class TfrxComponent;

namespace render {

// How a memo shows the values of its expressions: as text, as a number ("%2.2n" in the
// printf-like notation or "#,##0.00" as a picture), as a date ("dd.mm.yyyy") or as one of two
// words for a boolean ("No,Yes"); with the memo's own decimal separator when it has one.
struct DisplayFormat {
    using Kind = report::ValueFormat::Kind;
    Kind kind = Kind::Text;
    QString formatStr;
    QChar decimalSeparator;  // null: the settings'
    QChar thousandSeparator; // null: the settings'
    bool hideZeros = false;  // a value that is zero shows nothing

    // The separators this format prints with: its own where it names them, the settings'
    // otherwise, never one sign for both.
    FormatSettings separatorsFor(const FormatSettings& settings) const;

    // Read from a memo's DisplayFormat.* and HideZeros attributes.
    static DisplayFormat of(const TfrxComponent* memo);

    // The text of one value. A value that does not suit the kind (text that is no number
    // under a numeric format) shows unformatted. Nothing when the format itself fails; then
    // *error says why.
    std::optional<QString> format(const QVariant& value, const FormatSettings& settings,
                                  QString* error) const;
};

} // namespace render
