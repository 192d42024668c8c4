#include "FixReportText.h"

#include "ReportTextRepair.h"

// The eleven replacements are done in one left-to-right pass. That gives the same result as
// running them one after another: no replacement yields a character that begins or ends
// another's input, so no step can create or destroy a later step's match.
QString FixReportText(const QString& Text) {
    QString out;
    out.reserve(Text.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(Text.constData());
    const char16_t* const end = p + Text.size();
    while (p < end) {
        const char16_t c = *p;
        if (c == u'&' && end - p >= 5 && p[1] == u'#' && p[2] == u'3' && p[3] == u'4' && p[4] == u';') {
            out.append(QChar(u'"'));
            p += 5;
            continue;
        }
        if (c == ReportTextRepair::kLacuteL || c == ReportTextRepair::kAdiaeresis) {
            const char16_t next = p + 1 < end ? p[1] : 0;
            const char16_t pair = ReportTextRepair::RepairPair(c, next);
            if (pair != 0) {
                out.append(QChar(pair));
                p += 2;
                continue;
            }
            out.append(QChar(c == ReportTextRepair::kAdiaeresis ? ReportTextRepair::kDStroke : c));
            ++p;
            continue;
        }
        out.append(QChar(c));
        ++p;
    }
    return out;
}
