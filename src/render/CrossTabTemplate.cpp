/*
 * Reads a cross-tab object's settings and its stored grid memos into a CrossTabTemplate. read
 * takes the field lists, levels and flags from the object's properties. It then pulls the memos
 * document out of the hex PropData stream with memosDocument and decodes it as UTF-8 or in the
 * object's code page. It scans that document's sections with regular expressions rather than an
 * XML reader. Each memo element is parsed on its own by memoOf, and the lists of numbers become
 * the cell functions and sort orders. cellMemo and memoAt look memos up by index, falling back to
 * a blank copy of the first cell memo.
 */
#include "CrossTabTemplate.h"
#include "report/AttributeNames.h"

#include "ObjectStyle.h"
#include "TextLook.h"
#include "report/PropData.h"
#include "report/ReportComponent.h"
#include "text/CodePage.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Row, column and cell levels are clamped into 1..kMaxLevels, so a stored RowLevels of 100 reads
// as 32.
constexpr int kMaxLevels = 32;

// The Memos property of the view's PropData: an XML document of the grid's memos.
QByteArray memosDocument(const TfrxComponent* view) {
    // A PropData that does not decode from hex gives an empty document, which read reports as a
    // cross-tab with no grid.
    const std::optional<QByteArray> stream =
        TfrxPropData::FromHex(view->Prop(report::attr::PropData).toLatin1());
    if (!stream) return {};
    static const QByteArray key = QByteArrayLiteral("\x05Memos\x0a");
    const qsizetype at = stream->indexOf(key);
    // Right after the key come 4 length bytes; if the key is missing or those bytes run past the
    // stream's end, there is no document.
    if (at < 0 || at + key.size() + 4 > stream->size()) return {};
    const qsizetype start = at + key.size() + 4;
    // The length is read little-endian, and the slice stops at the stream's end, so a length of
    // 1000 with 600 bytes left yields 600 bytes.
    const quint32 length = qFromLittleEndian<quint32>(stream->constData() + at + key.size());
    return stream->mid(start, std::min<qsizetype>(length, stream->size() - start));
}

// The trimmed, non-blank lines of a property with carriage returns removed: "a\r\n\r\n  b " gives
// "a" and "b".
QStringList linesOf(const QString& text) {
    QStringList out;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    }
    return out;
}

CrossTabMemo memoOf(const QString& element) {
    CrossTabMemo memo;
    // Each memo is a well-formed element even where the document around it is not.
    QXmlStreamReader xml(element);
    // The reader is moved to the element's first start tag, so attributes() below reads that
    // element's attributes.
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    // The attributes become properties of a temporary memo component, so textStyleOf, styleOf and
    // DisplayFormat::of read them as they would any memo's.
    TfrxComponent c(QByteArrayLiteral("TfrxMemoView"));
    for (const QXmlStreamAttribute& a : xml.attributes())
        c.SetProp(a.name().toString(), a.value().toString());
    memo.textStyle = textStyleOf(&c);
    const ObjectStyle style = styleOf(&c);
    auto box = std::make_shared<BoxStyle>();
    box->fill = style.fill;
    box->frame = style.frame;
    memo.box = box;
    memo.format = DisplayFormat::of(&c);
    // The Text attribute wins; MemoText is read only when Text is absent.
    memo.text = c.HasProp(report::attr::Text) ? c.Prop(report::attr::Text) : c.Prop(report::attr::MemoText);
    memo.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One trailing line break is dropped after CR LF has become LF, so "Total\r\n" becomes
    // "Total".
    if (memo.text.endsWith(u'\n')) memo.text.chop(1);
    // Negative widths or heights are stored as 0.
    memo.size = QSizeF(std::max(0.0, c.Width()), std::max(0.0, c.Height()));
    memo.visible = c.PropBool(report::attr::Visible, true);
    return memo;
}

} // namespace

bool isCrossTabElement(const QByteArray& elementName) {
    return elementName == "TfrxDBCrossView" || elementName == "TfrxCrossView";
}

std::optional<CrossTabTemplate> CrossTabTemplate::read(const TfrxComponent* view, QString* problem) {
    CrossTabTemplate t;
    t.name = view->Name();
    t.boundToData = view->RawElementName() == "TfrxDBCrossView";
    if (t.boundToData) t.dataSetName = view->DataSetName();
    t.rowFields = linesOf(view->Prop(report::attr::RowFieldsText));
    t.columnFields = linesOf(view->Prop(report::attr::ColumnFieldsText));
    t.cellFields = linesOf(view->Prop(report::attr::CellFieldsText));
    // Without a stored level count, the level defaults to the number of fields, at least 1.
    t.rowLevels = std::clamp(view->PropInt(report::attr::RowLevels, std::max<int>(1, t.rowFields.size())), 1,
                             kMaxLevels);
    t.columnLevels = std::clamp(
        view->PropInt(report::attr::ColumnLevels, std::max<int>(1, t.columnFields.size())), 1, kMaxLevels);
    t.cellLevels = std::clamp(view->PropInt(report::attr::CellLevels, std::max<int>(1, t.cellFields.size())),
                              1, kMaxLevels);
    // A data-bound cross-tab ignores the stored level counts: 3 row fields give rowLevels 3, and
    // no fields give 1.
    if (t.boundToData) {
        t.rowLevels = std::max<int>(1, std::min<int>(kMaxLevels, t.rowFields.size()));
        t.columnLevels = std::max<int>(1, std::min<int>(kMaxLevels, t.columnFields.size()));
        t.cellLevels = std::max<int>(1, std::min<int>(kMaxLevels, t.cellFields.size()));
    }
    t.showRowTotal = view->PropBool(report::attr::ShowRowTotal, true);
    t.showColumnTotal = view->PropBool(report::attr::ShowColumnTotal, true);
    t.plainCells = view->PropBool(report::attr::PlainCells);
    t.downThenAcross = view->PropBool(report::attr::DownThenAcross);
    t.nextCross = view->Prop(report::attr::NextCross).trimmed();
    const double gap = view->PropDouble(report::attr::NextCrossGap, 0);
    // A non-finite gap reads as 0; any other is clamped into [0, 10000].
    t.nextCrossGap = std::isfinite(gap) ? std::clamp(gap, 0.0, 10000.0) : 0.0;

    const QByteArray bytes = memosDocument(view);
    if (bytes.isEmpty()) {
        if (problem) *problem = QStringLiteral("the cross-tab holds no grid");
        return std::nullopt;
    }
    // Older files write the document in the code page although it says UTF-8.
    const QString doc =
        text::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : text::decodeCodePage(bytes, view->CodePage());
    // The back-reference ties each opening tag to its own closing tag, the lazy match stops at the
    // first such close, and the dot option lets a section span lines.
    static const QRegularExpression section(QStringLiteral("<(\\w+)>(.*?)</\\1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression memoElement(QStringLiteral("<TfrxMemoView\\b[^>]*/>"));
    // Lists of numbers are written as <item 1/>, which no XML reader takes.
    static const QRegularExpression item(QStringLiteral("<item\\s+(\\d+)\\s*/>"));
    const int body = static_cast<int>(doc.indexOf(QStringLiteral("<cross>")));
    // Scanning starts just past the `<cross>` tag, which is 7 characters long.
    for (auto it = section.globalMatch(doc, std::max(0, body + 7)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Section names are compared in lower case, so their case in the file does not matter.
        const QString name = m.captured(1).toLower();
        const QString inner = m.captured(2);
        std::vector<CrossTabMemo>* list = nullptr;
        if (name == u"cellmemos") list = &t.cellMemos;
        if (name == u"cellheadermemos") list = &t.cellHeaderMemos;
        if (name == u"columnmemos") list = &t.columnMemos;
        if (name == u"columntotalmemos") list = &t.columnTotalMemos;
        if (name == u"cornermemos") list = &t.cornerMemos;
        if (name == u"rowmemos") list = &t.rowMemos;
        if (name == u"rowtotalmemos") list = &t.rowTotalMemos;
        // A memo section collects each self-closing memo element in document order; its sections
        // are never read as number lists.
        if (list) {
            for (auto e = memoElement.globalMatch(inner); e.hasNext();)
                list->push_back(memoOf(e.next().captured(0)));
            continue;
        }
        std::vector<int> numbers;
        for (auto e = item.globalMatch(inner); e.hasNext();)
            numbers.push_back(e.next().captured(1).toInt());
        if (name == u"cellfunctions")
            for (int n : numbers)
                t.functions.push_back(static_cast<CrossTabFunction>(std::clamp(n, 0, 5)));
        if (name == u"rowsort" || name == u"columnsort")
            for (int n : numbers)
                (name == u"rowsort" ? t.rowSort : t.columnSort)
                    .push_back(static_cast<CrossTabSort>(std::clamp(n, 0, 2)));
    }
    // Without cell memos there is nothing to draw a cell from, so the read fails.
    if (t.cellMemos.empty()) {
        if (problem) *problem = QStringLiteral("the cross-tab's grid has no cells");
        return std::nullopt;
    }
    // Functions are padded with Sum or cut back to exactly one entry per cell level.
    t.functions.resize(static_cast<size_t>(t.cellLevels), CrossTabFunction::Sum);
    // The fallback keeps the first cell memo's look and size but has no text and is always
    // visible.
    t.m_fallback = t.cellMemos.front();
    t.m_fallback.text.clear();
    t.m_fallback.visible = true;
    return t;
}

const CrossTabMemo& CrossTabTemplate::memoAt(const std::vector<CrossTabMemo>& list, int index) const {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
    return m_fallback;
}

const CrossTabMemo& CrossTabTemplate::cellMemo(int cell, int rowFixed, int columnFixed) const {
    // Stored by column total level, then row total level, then cell field; level 0 is an
    // ordinary row or column, the last one the grand total.
    const int rowIndex = rowLevels - rowFixed, columnIndex = columnLevels - columnFixed;
    // With rowLevels 2, columnLevels 1 and cellLevels 2, an ordinary row (rowFixed 2) in the
    // grand-total column (columnFixed 0) for cell 1 gives (1*3+0)*2+1 = 7.
    const int index = (columnIndex * (rowLevels + 1) + rowIndex) * cellLevels + cell;
    if (index >= 0 && static_cast<size_t>(index) < cellMemos.size())
        return cellMemos[static_cast<size_t>(index)];
    // Out of range, the memo falls back to this cell field's memo for an ordinary row and column,
    // or else to the fallback.
    return memoAt(cellMemos, cell);
}

} // namespace render
