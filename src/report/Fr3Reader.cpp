/*
 * Parses template bytes into a TfrxComponent tree in one pass, with a stack of open elements
 * instead of recursion. Besides the structure, it records the exact bytes around each element: the
 * whitespace before it, its start tag, and its end tag with the whitespace before that. With
 * these, an untouched tree can be written back as it was read. Parser::run handles the prolog, the
 * element loop, the check after the root and the Fr3Layout. startTag checks each tag's attributes
 * with Fr3Tag::AttributeScanner and creates the object from the element name, or through
 * inheritedObject. Every error passes through fail, which turns the current offset into a line and
 * column.
 */
#include "Fr3Reader.h"

#include "Band.h"
#include "Fr3Tag.h"
#include "Page.h"
#include "View.h"

#include <cstring>

namespace {

using Fr3Tag::IsNameChar;
using Fr3Tag::IsSpace;

} // namespace

// Objects of an inherited report name no class; their kind follows from where they sit.
// Attributes is the checked start tag from just after the element name.
static std::unique_ptr<TfrxComponent> inheritedObject(const TfrxComponent* parent, int depth,
                                                      QByteArrayView attributes) {
    // Visit(name, raw) until it returns false.
    auto walk = [&](auto&& visit) {
        // The view starts just after the element name, so the scanner starts at offset 0. startTag
        // has already checked the tag, so a walk ends only at the tag's end or when visit returns
        // false.
        Fr3Tag::AttributeScanner scanner(attributes.data(), attributes.size(), 0);
        while (scanner.next() == Fr3Tag::AttributeScanner::Step::Attribute)
            if (!visit(scanner.name(), scanner.raw())) return;
    };
    auto has = [&](const char* name) {
        bool found = false;
        walk([&](QByteArrayView a, QByteArrayView) {
            // Attribute names match case-insensitively, and the walk stops at the first match.
            return !(found = a.compare(name, Qt::CaseInsensitive) == 0);
        });
        return found;
    };
    auto nameIs = [&](const char* value) {
        bool is = false;
        walk([&](QByteArrayView a, QByteArrayView raw) {
            // Only the first attribute spelled exactly "Name" decides; its value is compared
            // case-insensitively.
            if (a != "Name") return true;
            is = raw.compare(value, Qt::CaseInsensitive) == 0;
            return false;
        });
        return is;
    };
    const QByteArray n = QByteArrayLiteral("inherited");
    // Depth 1 means children of the root, which are pages. A data page is named Data and has no
    // PaperWidth; a dialog page has ClientHeight or ClientWidth; anything else is a report page.
    if (depth == 1) {
        if (nameIs("Data") && !has("PaperWidth")) return std::make_unique<TfrxDataPage>(n);
        if (has("ClientHeight") || has("ClientWidth")) return std::make_unique<TfrxDialogPage>(n);
        return std::make_unique<TfrxReportPage>(n);
    }
    // Deeper objects: text makes a memo view. Otherwise an object inside a band is a view, and one
    // inside a report page is a data band when it has DataSetName or RowCount, else a plain band.
    if (has("Text") || has("Memo.Text")) return std::make_unique<TfrxMemoView>(n);
    if (dynamic_cast<const TfrxBand*>(parent)) return std::make_unique<TfrxView>(n);
    if (dynamic_cast<const TfrxReportPage*>(parent))
        return (has("DataSetName") || has("RowCount")) ? std::make_unique<TfrxDataBand>(n)
                                                       : std::make_unique<TfrxBand>(n);
    return std::make_unique<TfrxComponent>(n);
}

class report::Fr3Reader::Parser {
public:
    // src is a reference, so Bytes must outlive the parser, which read guarantees. b and n cache
    // its data and size.
    explicit Parser(const QByteArray& bytes) : src(bytes), b(bytes.constData()), n(bytes.size()) {}

    std::unique_ptr<TfrxComponent> run(report::Fr3Layout& layout, QString* error) {
        std::unique_ptr<TfrxComponent> root;
        if (!prolog()) return fail(error);
        // Everything before the root's '<' is kept in the prolog, including the whitespace that
        // leads into it.
        layout.prolog = src.left(p);
        std::vector<TfrxComponent*> open;
        qsizetype lastEnd = p;
        for (;;) {
            // The whitespace from ws onward becomes the lead of whichever tag follows.
            const qsizetype ws = p;
            while (p < n && IsSpace(b[p]))
                ++p;
            if (p >= n) {
                if (open.empty() && !root) return fail(error, "the file holds no report");
                if (!open.empty()) {
                    err = QStringLiteral("the file ends inside the element <%1>")
                              .arg(QString::fromLatin1(open.back()->RawElementName()));
                    return fail(error);
                }
                break;
            }
            // Text content is not supported; any byte other than '<' between elements is an error.
            if (b[p] != '<') return fail(error, "text between elements");
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return fail(error, "unterminated comment");
                continue;
            }
            if (startsWith("<?")) {
                if (!skipPast("?>")) return fail(error, "unterminated processing instruction");
                continue;
            }
            if (startsWith("<!")) return fail(error, "CDATA or a document type where elements were expected");
            if (startsWith("</")) {
                if (open.empty()) return fail(error, "an end tag without a start tag");
                const qsizetype tagStart = p;
                p += 2;
                const qsizetype nameStart = p;
                while (p < n && IsNameChar(b[p]))
                    ++p;
                TfrxComponent* top = open.back();
                // The end tag's name must match the start tag's name byte for byte, including
                // case.
                if (QByteArrayView(b + nameStart, p - nameStart) != QByteArrayView(top->RawElementName())) {
                    err = QStringLiteral("the end tag does not match the element <%1>")
                              .arg(QString::fromLatin1(top->RawElementName()));
                    return fail(error);
                }
                while (p < n && IsSpace(b[p]))
                    ++p;
                if (p >= n || b[p] != '>') return fail(error, "an unterminated end tag");
                ++p;
                // The whitespace before the end tag and the end tag's exact bytes are saved, so
                // the writer can reproduce them.
                top->FEndLead = slice(ws, tagStart - ws);
                top->FEndTag = slice(tagStart, p - tagStart);
                open.pop_back();
                lastEnd = p;
                // Closing the root ends the loop; anything left is checked below.
                if (open.empty()) break;
                continue;
            }
            const qsizetype tagPos = p;
            bool selfClosing = false;
            std::unique_ptr<TfrxComponent> obj =
                startTag(open.empty() ? nullptr : open.back(), static_cast<int>(open.size()), selfClosing);
            if (!obj) return fail(error);
            TfrxComponent* raw = obj.get();
            if (open.empty()) {
                // The root gets no lead, because its leading whitespace is already in the prolog.
                raw->FLaidOut = true;
                root = std::move(obj);
            } else {
                raw->FLead = slice(ws, tagPos - ws);
                raw->FLaidOut = true;
                // The parent's FObjects owns the child; FParent is only a back pointer.
                raw->FParent = open.back();
                open.back()->FObjects.push_back(std::move(obj));
            }
            lastEnd = p;
            // Self-closing elements are never pushed, so they need no end tag; a self-closing root
            // ends the document.
            if (!selfClosing)
                open.push_back(raw);
            else if (open.empty())
                break; // a self-closing root
        }
        // After the root: whitespace, comments and processing instructions only.
        for (qsizetype q = lastEnd; q < n;) {
            if (IsSpace(b[q])) {
                ++q;
                continue;
            }
            p = q;
            // Only comments and processing instructions may follow the root, besides whitespace.
            if (startsWith("<!--") ? skipPast("-->") : startsWith("<?") ? skipPast("?>") : false) {
                q = p;
                continue;
            }
            return fail(error, "content after the end of the report");
        }
        // The epilog keeps everything after the root's end: trailing whitespace and comments.
        layout.epilog = src.mid(lastEnd);
        const qsizetype nl = src.indexOf('\n');
        // The line ending comes from the first newline in the file: a CR before it gives "\r\n".
        // nl > 0 keeps b[nl - 1] inside the buffer; with no newline at all, "\n" is used.
        layout.lineEnd = nl > 0 && b[nl - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        layout.indent = firstIndent(*root);
        return root;
    }

private:
    bool prolog() {
        // A UTF-8 byte order mark is skipped.
        if (n >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0) p = 3;
        for (;;) {
            while (p < n && IsSpace(b[p]))
                ++p;
            if (p >= n) {
                err =
                    n == 0 ? QStringLiteral("the file is empty") : QStringLiteral("the file holds no report");
                return false;
            }
            if (startsWith("<?")) {
                if (!skipPast("?>")) return setErr("unterminated XML declaration");
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return setErr("unterminated comment");
                continue;
            }
            // The root is recognised by '<' followed by a name character; a document type or any
            // other markup here falls through to the error.
            if (b[p] == '<' && p + 1 < n && IsNameChar(b[p + 1])) {
                // The root's leading whitespace stays in the prolog.
                return true;
            }
            return setErr("not an XML report");
        }
    }

    std::unique_ptr<TfrxComponent> startTag(const TfrxComponent* parent, int depth, bool& selfClosing) {
        // p moves past '<' to the element name.
        const qsizetype tagStart = p++;
        const qsizetype nameStart = p;
        while (p < n && IsNameChar(b[p]))
            ++p;
        if (p == nameStart) return errNull("an element without a name");
        QByteArray name = slice(nameStart, p - nameStart);
        const qsizetype attributesStart = p;
        Fr3Tag::AttributeScanner scanner(b, n, p);
        Fr3Tag::AttributeScanner::Step step;
        // The loop only checks every attribute; their values are read again later from the saved
        // tag.
        while ((step = scanner.next()) == Fr3Tag::AttributeScanner::Step::Attribute) {
        }
        p = scanner.pos();
        // scanner.pos() is where the fault lies, so fail reports that position.
        if (step == Fr3Tag::AttributeScanner::Step::Error) return errNull(scanner.error());
        selfClosing = step == Fr3Tag::AttributeScanner::Step::SelfClosingEnd;
        std::unique_ptr<TfrxComponent> obj =
            name == "inherited"
                ? inheritedObject(parent, depth, QByteArrayView(b + attributesStart, p - attributesStart))
                : frxCreateObject(name);
        obj->FElement = std::move(name);
        obj->FSource = src;
        obj->FStartTag = slice(tagStart, p - tagStart);
        // An object fresh from the file is unchanged, which lets the writer copy FStartTag as it
        // is.
        obj->FChanged = false;
        // Most tags are short, and their attributes are read from the tag when asked for;
        // a list of them would cost several times the file. Long tags (pictures, scripts)
        // get the list so that a lookup never walks megabytes.
        obj->FAttributesInTag = true;
        if (obj->FStartTag.size() > TfrxComponent::kLongTag) obj->MakeAttributeList();
        return obj;
    }

    // Counts the spaces after the last newline in the first child's lead: "\r\n    " gives 4. Tabs
    // are not counted, and with no newline every space counts. With no children, the indent is 2.
    static int firstIndent(const TfrxComponent& root) {
        if (root.FObjects.empty()) return 2;
        const QByteArray& lead = root.FObjects.front()->FLead;
        const qsizetype nl = lead.lastIndexOf('\n');
        int spaces = 0;
        for (qsizetype i = nl + 1; i < lead.size(); ++i)
            if (lead[i] == ' ') ++spaces;
        return spaces;
    }

    // No copy is made: the slice points into Bytes, whose buffer stays alive through the copies
    // kept in each object's FSource.
    QByteArray slice(qsizetype off, qsizetype len) const { return QByteArray::fromRawData(b + off, len); }
    bool startsWith(const char* s) const {
        const auto len = static_cast<qsizetype>(std::strlen(s));
        return n - p >= len && std::memcmp(b + p, s, static_cast<size_t>(len)) == 0;
    }
    // On failure p is left unchanged, so the error points at the opening "<!--" or "<?".
    bool skipPast(const char* s) {
        const qsizetype i = src.indexOf(s, p);
        if (i < 0) return false;
        p = i + static_cast<qsizetype>(std::strlen(s));
        return true;
    }
    bool setErr(const char* what) {
        err = QString::fromLatin1(what);
        return false;
    }
    std::unique_ptr<TfrxComponent> errNull(const char* what) {
        err = QString::fromLatin1(what);
        return nullptr;
    }
    std::unique_ptr<TfrxComponent> fail(QString* error, const char* what = nullptr) {
        if (what) err = QString::fromLatin1(what);
        qsizetype line = 1, lineStart = 0;
        const qsizetype at = std::min(p, n);
        for (qsizetype i = 0; i < at; ++i)
            if (b[i] == '\n') ++line, lineStart = i + 1;
        if (error)
            *error = QStringLiteral("Invalid report file: %1 (line %2, column %3)")
                         .arg(err)
                         .arg(line)
                         .arg(at - lineStart + 1);
        return nullptr;
    }

    const QByteArray& src;
    const char* b;
    qsizetype n;
    qsizetype p = 0;
    QString err;
};

std::unique_ptr<TfrxComponent> report::Fr3Reader::read(const QByteArray& Bytes, report::Fr3Layout& Layout,
                                                       QString* Error) {
    Parser parser(Bytes);
    return parser.run(Layout, Error);
}
