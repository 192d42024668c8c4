/*
 * Scans script lines with the Pascal lexer, carrying its state from line to line, and counts block
 * depth. This finds routine headings at the outer level and the begin that opens the main block.
 */
#include "ScriptOutline.h"

#include "script/PascalLexer.h"

#include <algorithm>

using script::PascalLexer;
using script::PascalToken;

namespace {

// Compares the token's text with a keyword, ignoring case.
bool isWord(QStringView text, const PascalToken& t, QStringView word) {
    return text.mid(t.start, t.length).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

ScriptOutline::ScriptOutline(const QStringList& lines) {
    using K = PascalToken::Kind;
    PascalLexer::State state = PascalLexer::State::Normal;
    int depth = 0;         // begin / case / try / record ... end
    int pendingBodies = 0; // routine headings whose "begin" has not come yet
    bool wantName = false; // after "procedure" or "function"
    for (int n = 0; n < lines.size(); ++n) {
        const QString& text = lines.at(n);
        for (const PascalToken& t : PascalLexer::tokenizeLine(text, state)) {
            // Comments and directives are skipped, so a comment between procedure and its name
            // still lets the name be taken.
            if (t.kind == K::Comment || t.kind == K::Directive) continue;
            if (wantName) {
                wantName = false;
                // A token the lexer classes as a type is also accepted as a routine name.
                if (t.kind == K::Identifier || t.kind == K::Type) {
                    m_routines.push_back({text.mid(t.start, t.length), n});
                    ++pendingBodies;
                    continue;
                }
            }
            if (t.kind != K::Keyword) continue;
            // Headings count only at depth 0, so a procedure keyword inside a begin block is not
            // listed.
            if (depth == 0 && (isWord(text, t, u"procedure") || isWord(text, t, u"function"))) {
                wantName = true;
            } else if (depth == 0 && isWord(text, t, u"forward")) {
                // A forward heading has no body at this point, so it gives back its pending begin.
                pendingBodies = std::max(0, pendingBodies - 1);
            } else if (isWord(text, t, u"begin") || isWord(text, t, u"case") || isWord(text, t, u"try") ||
                       isWord(text, t, u"record")) {
                // Example: "procedure A; begin end; begin end." lists A. Its begin takes the
                // pending body, and the second begin, again at depth 0, marks the main block; a
                // later outer begin with no pending body would replace it.
                if (depth == 0 && isWord(text, t, u"begin")) {
                    // A routine's body, or the main block once every routine has its body.
                    if (pendingBodies > 0)
                        --pendingBodies;
                    else
                        m_mainBlock = n;
                }
                ++depth;
            } else if (isWord(text, t, u"end")) {
                // Extra ends stop the depth at 0.
                depth = std::max(0, depth - 1);
            }
        }
    }
}

int ScriptOutline::lineOf(const QString& name) const {
    for (const Routine& r : m_routines)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0) return r.line;
    return -1;
}

int ScriptOutline::firstHandlerLine(const QStringList& handlers) const {
    int best = -1;
    for (const QString& h : handlers)
        if (const int line = lineOf(h); line >= 0 && (best < 0 || line < best)) best = line;
    if (best >= 0) return best;
    if (!m_routines.empty()) return m_routines.front().line;
    return std::max(0, m_mainBlock);
}
