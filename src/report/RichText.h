#pragma once

#include <QByteArray>
#include <QString>

class TfrxComponent;

namespace report {

// A rich text object's content: the RTF document its PropData holds under "RichEdit", read
// into the simple HTML that memos with HTML tags use (<b>, <i>, <u>, <font>), so that it is
// drawn the way such memos are. Pictures, tables and paragraph layout are left out.
class RichText {
public:
    // The RTF bytes of the object's PropData; empty when it holds none.
    static QByteArray rtfOf(const TfrxComponent* object);
    // RTF to simple HTML, one line per paragraph (lines joined with '\n').
    static QString toHtml(const QByteArray& rtf);
    // Plain text of the same, for sizes and searches.
    static QString toPlainText(const QByteArray& rtf);
    static QString htmlOf(const TfrxComponent* object) { return toHtml(rtfOf(object)); }
};

} // namespace report
