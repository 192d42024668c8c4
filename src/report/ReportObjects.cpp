/*
 * Maps a report page's Orientation attribute to the printer enum and back. Also splits memo text
 * into lines, and reads and writes memo text under whichever of Text or Memo.Text the object or
 * its report uses.
 */
#include "Page.h"
#include "PageFormat.h"
#include "Report.h"
#include "View.h"

// Anything orientationFrom does not read as landscape gives portrait.
report::PrinterOrientation TfrxReportPage::Orientation() const {
    return report::PageFormat::orientationFrom(Prop(u"Orientation")) == report::Orientation::Landscape
               ? report::PrinterOrientation::poLandscape
               : report::PrinterOrientation::poPortrait;
}

void TfrxReportPage::SetOrientation(report::PrinterOrientation V) {
    report::PageFormat::setOrientation(this, V == report::PrinterOrientation::poLandscape
                                                 ? report::Orientation::Landscape
                                                 : report::Orientation::Portrait);
}

// CR, LF and CR LF each end one line, and a break at the very end adds no empty line: "a\r\nb\n"
// gives a and b, while "a\n\nb" gives a, an empty line and b.
QStringList frxSplitLines(const QString& Text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(Text.mid(start));
    return lines;
}

QString TfrxCustomMemoView::MemoAttributeName() const {
    for (const char16_t* name : {u"Text", u"Memo.Text"})
        // Keep the spelling the file uses.
        if (QString spelled = AttributeName(QStringView(name)); !spelled.isEmpty()) return spelled;
    const TfrxReport* r = Report();
    return r && r->OldMemoLayout() ? QStringLiteral("Memo.Text") : QStringLiteral("Text");
}

QString TfrxCustomMemoView::Text() const {
    // Text wins when both attributes are present.
    if (HasProp(u"Text")) return Prop(u"Text");
    return Prop(u"Memo.Text");
}

QStringList TfrxCustomMemoView::Memo() const {
    return frxSplitLines(Text());
}

void TfrxCustomMemoView::SetText(const QString& Value) {
    SetProp(MemoAttributeName(), Value);
}

void TfrxCustomMemoView::SetMemo(const QStringList& Lines) {
    // Lines are joined with CR LF, which frxSplitLines splits back into lines.
    SetText(Lines.join(QStringLiteral("\r\n")));
}
