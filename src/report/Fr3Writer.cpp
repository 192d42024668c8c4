/*
 * Writes a component tree back to template bytes, copying the read bytes where an object is
 * unchanged and generating XML with the layout's line ending and indent where it is not. write
 * walks the tree with a stack of frames (object, index of the next child), writing each start tag
 * on the way down and its end tag once all children are done. writeStartTag either copies the
 * original tag or rebuilds it from ForEachAttribute, encoding only modified values.
 */
#include "Fr3Writer.h"

#include "AttributeCodec.h"
#include "View.h"

namespace {

// Memo text is picked by attribute name together with the object being a memo view; this chooses
// between ansiMemos and ansiStrings.
bool isMemoText(const TfrxComponent& c, const QByteArray& name) {
    if (name.compare("Text", Qt::CaseInsensitive) != 0 && name.compare("Memo.Text", Qt::CaseInsensitive) != 0)
        return false;
    return dynamic_cast<const TfrxCustomMemoView*>(&c) != nullptr;
}

void newLine(QByteArray& out, const report::Fr3Layout& layout, int depth) {
    out += layout.lineEnd;
    out.append(static_cast<qsizetype>(depth) * layout.indent, ' ');
}

} // namespace

void report::Fr3Writer::writeStartTag(QByteArray& Out, const TfrxComponent& C, bool SelfClosing,
                                      const report::Fr3Encoding& Encoding) {
    // The stored tag is reused only if it is unchanged and its form matches: a read <X/> that must
    // now stay open is rebuilt.
    const bool raw = !C.FChanged && !C.FStartTag.isEmpty() && C.FStartTag.endsWith("/>") == SelfClosing;
    if (raw) {
        Out += C.FStartTag;
        return;
    }
    Out += '<';
    Out += C.FElement;
    int codePage = 0; // the object's own, looked up at the first changed value
    C.ForEachAttribute([&](const TfrxAttribute& a) {
        Out += ' ';
        Out += a.Name;
        Out += "=\"";
        if (a.Modified) {
            const bool ansi = isMemoText(C, a.Name) ? Encoding.ansiMemos : Encoding.ansiStrings;
            // The code page is looked up at most once per tag, at the first modified ANSI value:
            // the object's charset code page, else the encoding's default.
            if (ansi && codePage == 0) {
                codePage = C.CharsetCodePage();
                if (codePage == 0) codePage = Encoding.codePage;
            }
            Out += frxEncodeAttribute(a.Value, ansi, codePage);
        } else if (a.Raw.contains('"')) {
            // Read from a single-quoted value; the new tag quotes with double quotes.
            Out += QByteArray(a.Raw).replace("\"", "&#34;");
        } else {
            Out += a.Raw;
        }
        Out += '"';
        return true;
    });
    Out += SelfClosing ? "/>" : ">";
}

QByteArray report::Fr3Writer::write(const TfrxComponent& Root, const report::Fr3Layout& Layout,
                                    const report::Fr3Encoding& Encoding, bool SaveChildren,
                                    const TfrxComponent* Omit) {
    QByteArray out;
    out.reserve(Root.FSource.size() + 4096);
    out += Layout.prolog;
    struct Frame {
        const TfrxComponent* c;
        size_t next;
    };
    std::vector<Frame> stack;
    auto open = [&](const TfrxComponent& c, int depth) {
        // The only child being Omit counts as no children, and so does SaveChildren being false.
        const bool hasChildren = SaveChildren && !c.FObjects.empty() &&
                                 !(c.FObjects.size() == 1 && c.FObjects.front().get() == Omit);
        // An element read as <X ...></X> stays so while untouched.
        const bool keepOpen = hasChildren || (!c.FChanged && !c.FChildrenRemoved && !c.FEndTag.isEmpty());
        if (depth > 0) {
            if (c.FLaidOut)
                out += c.FLead;
            else
                newLine(out, Layout, depth);
        }
        writeStartTag(out, c, !keepOpen, Encoding);
        // A frame with no children to write starts with next at the end, so it only writes the end
        // tag.
        if (keepOpen) stack.push_back({&c, hasChildren ? size_t(0) : c.FObjects.size()});
    };
    open(Root, 0);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // Children sit one level deeper than the frame's object, so depth is the stack size.
        const int depth = static_cast<int>(stack.size());
        if (f.next < f.c->FObjects.size()) {
            const TfrxComponent& child = *f.c->FObjects[f.next++];
            if (&child != Omit) open(child, depth);
            continue;
        }
        const TfrxComponent& c = *f.c;
        stack.pop_back();
        // The saved whitespace before the end tag is used only when the object was laid out and
        // had an end tag; otherwise a fresh line is indented to the parent's depth.
        if (c.FLaidOut && !c.FEndTag.isEmpty())
            out += c.FEndLead;
        else
            newLine(out, Layout, depth - 1);
        if (!c.FEndTag.isEmpty())
            out += c.FEndTag;
        else
            out += "</" + c.FElement + ">";
    }
    out += Layout.epilog;
    return out;
}
