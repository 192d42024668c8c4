#pragma once

#include <QString>

// Undoes what reading a UTF-8 report as Windows-1250 does to the Croatian letters, and turns
// "&#34;" back into a double quote, so that the scanner's patterns see expressions as typed.
// Pure; the eleven replacements are applied as if one after another in a fixed order.
QString FixReportText(const QString& Text);
