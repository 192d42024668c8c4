#!/usr/bin/env python3
"""Orlinde naming: renames our own T-prefixed names to Qt style in namespaces.

Run at the top of a checkout (apply.sh does). Idempotent: a second run finds nothing to do.
Reads names.txt beside this file.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOTS = ["src", "tests", "bench", "fuzz", "examples", "docs", "doc"]
CODE_EXT = (".h", ".hpp", ".cpp", ".cc")
TEXT_EXT = CODE_EXT + (".md",)

changed = set()


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def tree_files(exts):
    out = []
    for root in ROOTS:
        if not os.path.isdir(root):
            continue
        for d, dirs, files in os.walk(root):
            dirs[:] = [x for x in dirs if not x.startswith(".") and x != "build"]
            for f in files:
                if f.endswith(exts) or f == "CMakeLists.txt":
                    out.append(os.path.join(d, f))
    for f in ("CMakeLists.txt", "README.md"):
        if os.path.isfile(f):
            out.append(f)
    return sorted(out)


def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def write(path, text):
    if os.path.exists(path) and read(path) == text:
        return
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)
    changed.add(path)


def load_names():
    entries = []
    for line in open(os.path.join(HERE, "names.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split()
        kind = parts[0]
        if kind == "type":
            _, old, ns, new, *rest = parts
            entries.append(dict(kind=kind, old=old, ns=ns, new=new, file=rest[0] if rest else None,
                                includes=[i for i in rest[1:] if i != "-"]))
        elif kind == "nested":
            _, old, new, *rest = parts
            entries.append(dict(kind=kind, old=old, new=new, ns=rest[0] if rest else None,
                                file=rest[1] if len(rest) > 1 else None,
                                includes=[i for i in rest[2:] if i != "-"]))
        elif kind == "word":
            _, old, new = parts
            entries.append(dict(kind=kind, old=old, new=new))
        elif kind == "method":
            _, dirs, old, new = parts
            entries.append(dict(kind=kind, old=old, new=new, dirs=tuple(d.rstrip("/") + "/" for d in dirs.split(","))))
        else:
            sys.exit("names.txt: unknown kind " + kind)
    return entries


def skip_code(text, i):
    """If text[i] starts a comment, string or char literal, return the index after it."""
    if text.startswith("//", i):
        j = text.find("\n", i)
        return len(text) if j < 0 else j
    if text.startswith("/*", i):
        j = text.find("*/", i + 2)
        return len(text) if j < 0 else j + 2
    m = re.compile(r'R"([^(]*)\(').match(text, i)
    if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
        end = text.find(")" + m.group(1) + '"', m.end())
        return len(text) if end < 0 else end + len(m.group(1)) + 2
    if text[i] in "\"'":
        if text[i] == "'" and i > 0 and text[i - 1].isalnum():
            return None  # digit separator
        q = text[i]
        j = i + 1
        while j < len(text) and text[j] != q:
            if text[j] == "\\":
                j += 1
            elif text[j] == "\n":
                break
            j += 1
        return j + 1
    return None


def match_brace(text, open_pos):
    depth = 0
    i = open_pos
    while i < len(text):
        s = skip_code(text, i)
        if s is not None:
            i = s
            continue
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    raise ValueError("unbalanced braces")


def find_definition(text, old, top_level):
    """(start, end) of OLD's definition with its leading comment lines, or None."""
    indent = "" if top_level else r"[ \t]*"
    pat = re.compile(r"^(" + indent + r")(?:template\s*<[^>]*>\s*)?"
                     r"(?:class|struct|enum\s+class|enum\s+struct|enum|using)\s+" + re.escape(old) + r"\b",
                     re.M)
    for m in pat.finditer(text):
        rest = text[m.end():]
        if not re.match(r"\s*(final\b|:(?!:)|\{|=)", rest):
            continue  # a forward declaration or a member of it defined out of line
        if re.match(r"\s*=", rest):  # alias
            end = text.index(";", m.end()) + 1
        else:
            brace = re.search(r"[{;]", rest)
            if brace is None or brace.group() == ";":
                continue  # forward declaration
            close = match_brace(text, m.end() + brace.start())
            semi = re.compile(r"\s*;").match(text, close + 1)
            if semi is None:
                continue
            end = semi.end()
        if end < len(text) and text[end] == "\n":
            end += 1
        start = m.start()
        # leading comment lines belong to the definition
        while start > 0:
            prev_start = text.rfind("\n", 0, start - 1) + 1
            if text[prev_start:start].strip().startswith("//"):
                start = prev_start
            else:
                break
        return start, end
    return None


def in_namespace(text, pos, ns):
    before = text[:pos]
    opened = len(re.findall(r"^namespace\s+" + re.escape(ns) + r"\s*\{", before, re.M))
    closed = len(re.findall(r"^\}\s*//\s*namespace\s+" + re.escape(ns) + r"\b", before, re.M))
    return opened > closed


def merge_namespaces(text):
    # Two blocks of the same namespace with only blank lines between become one.
    text = re.sub(r"^((?:class|struct) \w+;)\n\} // namespace (\w+)\n(?:[ \t]*\n)*namespace \2 \{\n", r"\1\n",
                  text, flags=re.M)
    return re.sub(r"^\} // namespace (\w+)\n(\s*\n)*namespace \1 \{\n", "\n", text, flags=re.M)


def add_include(text, header):
    line = '#include "%s"' % header
    if line in text:
        return text
    incs = list(re.finditer(r'^#include "[^"]+"[^\n]*\n', text, re.M))
    if not incs:
        incs = list(re.finditer(r"^#include [^\n]*\n", text, re.M))
    if incs:
        pos = incs[-1].end()
        return text[:pos] + line + "\n" + text[pos:]
    m = re.search(r"^#pragma once\n", text, re.M)
    pos = m.end() if m else 0
    return text[:pos] + "\n" + line + "\n" + text[pos:]


def add_forward(text, ns, key, new):
    decl = "namespace %s {\n%s %s;\n} // namespace %s\n" % (ns, key, new, ns)
    if decl in text or re.search(r"\b%s\s+%s\s*[;{:]" % (key, re.escape(new)), text):
        return text
    incs = list(re.finditer(r"^#include [^\n]*\n", text, re.M))
    pos = incs[-1].end() if incs else 0
    return text[:pos] + "\n" + decl + text[pos:]


def include_block(includes):
    lines = ["#include " + i for i in includes]
    quoted = [l for l in lines if '"' in l]
    system = [l for l in lines if '"' not in l]
    out = ""
    if quoted:
        out += "\n".join(quoted) + "\n\n"
    if system:
        out += "\n".join(system) + "\n\n"
    return out


def move_definitions(entries, code_files):
    """Wraps each namespaced type in its namespace, or moves it to a file of its own."""
    texts = {}

    def text_of(p):
        if p not in texts:
            texts[p] = read(p)
        return texts[p]

    for e in entries:
        if e["kind"] not in ("type", "nested") or not e.get("ns"):
            continue
        old, new, ns = e["old"], e["new"], e["ns"]
        top = e["kind"] == "type"
        for path in code_files:
            if not re.search(r"\b%s\b" % re.escape(old), text_of(path)):
                continue
            text = text_of(path)
            span = find_definition(text, old, top)
            if span is None:
                continue
            start, end = span
            block = text[start:end]
            if not top:  # a nested type leaves its class: drop the class's indent
                first = re.search(r"^([ \t]*)(?:class|struct|enum|using)", block, re.M)
                ind = first.group(1) if first else ""
                block = "\n".join(l[len(ind):] if l.startswith(ind) else l.lstrip() for l in block.split("\n"))
            block = re.sub(r"\b%s\b" % re.escape(old), new, block)
            if e.get("file"):
                target = os.path.join(os.path.dirname(path), e["file"])
                body = "#pragma once\n\n" + include_block(e["includes"])
                body += "namespace %s {\n\n%s\n} // namespace %s\n" % (ns, block.rstrip("\n") + "\n", ns)
                write(target, body)
                subprocess.run(["git", "add", target], check=False, capture_output=True)
                text = text[:start] + text[end:]
                rel = os.path.relpath(os.path.dirname(path), "src").replace(os.sep, "/")
                prefixed = '#include "%s/' % rel
                text = add_include(text, (rel + "/" + e["file"]) if prefixed in text else e["file"])
            elif in_namespace(text, start, ns):
                text = text[:start] + block + text[end:]
            else:
                text = text[:start] + "namespace %s {\n\n%s\n} // namespace %s\n" % (
                    ns, block.rstrip("\n") + "\n", ns) + text[end:]
                text = merge_namespaces(text)
            texts[path] = text
            break
    for p, t in texts.items():
        write(p, t)


def rename_uses(entries, files):
    for path in files:
        text = orig = read(path)
        is_code = path.endswith(CODE_EXT)
        for e in entries:
            old, new = e["old"], e["new"]
            if old not in text:
                continue
            w = re.escape(old)
            ns = e.get("ns")
            if e["kind"] == "type":
                if is_code:
                    # forward declarations go into the namespace
                    text = re.sub(r"^([ \t]*)(class|struct) %s;[ \t]*$" % w,
                                  r"\1namespace %s {\n\1\2 %s;\n\1} // namespace %s" % (ns, new, ns), text,
                                  flags=re.M)
                    # `class Old* member;` declares and uses at once: declare it in its namespace
                    m = re.search(r"\b(class|struct)\s+%s\b(?=\s*[*&>])" % w, text)
                    if m:
                        text = re.sub(r"\b(?:class|struct)\s+%s\b(?=\s*[*&>])" % w, old, text)
                        text = add_forward(text, ns, m.group(1), new)
                    m = re.search(r"\bfriend\s+(class|struct)\s+%s\s*;" % w, text)
                    if m:
                        text = re.sub(r"\bfriend\s+(class|struct)\s+%s\s*;" % w, r"friend \1 %s::%s;" % (ns, new),
                                      text)
                        text = add_forward(text, ns, m.group(1), new)
                text = re.sub(r"(?:\b%s::)?\b%s::~%s\b" % (ns, w, w), "%s::%s::~%s" % (ns, new, new), text)
                text = re.sub(r"(?:\b%s::)?\b%s::%s\b" % (ns, w, w), "%s::%s::%s" % (ns, new, new), text)
                text = re.sub(r"(?:\b%s::)?\b%s\b" % (ns, w), "%s::%s" % (ns, new), text)
            elif e["kind"] == "method":
                if path.startswith(e["dirs"]):
                    text = re.sub(r"\b%s\(\)" % w, new + "()", text)
            elif e["kind"] == "nested" and ns:
                text = re.sub(r"(?:\b\w+::)*\b%s\b" % w, "%s::%s" % (ns, new), text)
            else:
                text = re.sub(r"\b%s\b" % w, new, text)
        if text != orig:
            text = merge_namespaces(text) if is_code else text
            write(path, text)


def rename_canvas_options(files):
    """canvas::RenderOptions and render::RenderOptions get distinct names."""
    new = "PagePaintOptions"
    for path in files:
        if not path.endswith(CODE_EXT):
            continue
        text = orig = read(path)
        text = re.sub(r"^using RenderOptions = canvas::RenderOptions;\n\n?", "", text, flags=re.M)
        text = re.sub(r"\bcanvas::RenderOptions\b", "canvas::" + new, text)
        designer_side = "/designer/" in path or path.startswith(("src/designer", "tests/designer",
                                                                 "bench/designer"))
        if designer_side:
            if path.endswith("canvas/PageRenderer.h"):
                text = re.sub(r"^struct RenderOptions \{", "struct %s {" % new, text, flags=re.M)
            text = re.sub(r"(?<![\w:])RenderOptions\b", "canvas::" + new, text)
            text = re.sub(r"^struct canvas::%s \{" % new, "struct %s {" % new, text, flags=re.M)
        if text != orig:
            write(path, text)


# Helpers in tests and benchmarks named like one of our namespaces (a function `report` or
# `scan` at file scope) would make every use of that namespace ambiguous: they get names of
# their own. Only files that declare such a helper, and files that use it, change.
HELPER_NAMES = {"report": "makeReport", "scan": "runScan", "data": "makeData"}
NAMESPACES = ["report", "scan", "data", "ui", "app", "designer", "rendertool"]


def rename_clashing_helpers(files):
    helper_re = re.compile(r"^(?=[A-Za-z])(?:inline |static |const |constexpr )*[\w:<>,&* ]+?[ &*](%s)\(" % "|".join(NAMESPACES),
                           re.M)
    decls = {}  # file -> set of names
    for path in files:
        if not path.endswith(CODE_EXT) or not path.startswith(("tests/", "bench/", "fuzz/")):
            continue
        text = read(path)
        for m in helper_re.finditer(text):
            line = text[m.start():text.find("\n", m.start())]
            if "::" + m.group(1) + "(" in line or line.startswith(("return", "using")):
                continue
            decls.setdefault(path, set()).add(m.group(1))
    if not decls:
        return
    users = {p: set(n) for p, n in decls.items()}
    # files that include a user header, however deep, use its helpers too
    grew = True
    while grew:
        grew = False
        for path in files:
            if not path.endswith(CODE_EXT):
                continue
            text = read(path)
            for user, names in list(users.items()):
                if not user.endswith(".h") or path == user:
                    continue
                if re.search(r'#include "[^"]*\b%s"' % re.escape(os.path.basename(user)), text):
                    if not names <= users.get(path, set()):
                        users.setdefault(path, set()).update(names)
                        grew = True
    # qualified uses (`rendertest::report(`) anywhere
    qualified = set()
    for names in decls.values():
        qualified |= names
    for path in files:
        if not path.endswith(CODE_EXT):
            continue
        text = orig = read(path)
        for name in qualified:
            fresh = HELPER_NAMES.get(name, "the" + name[0].upper() + name[1:])
            text = re.sub(r"\brendertest::%s(?=\s*\()" % name, "rendertest::" + fresh, text)
        if text != orig:
            write(path, text)
    for path, names in users.items():
        text = orig = read(path)
        for name in names:
            fresh = HELPER_NAMES.get(name, "the" + name[0].upper() + name[1:])
            # calls and the definition: `name(` not after `.`, `->`, `::` (other classes' members)
            # and not a variable declared with constructor arguments (`Type name(...)`)
            def sub(m):
                before = text[:m.start()].rstrip(" \t")
                prev = re.search(r"(\w+)$", before)
                if prev and prev.group(1) not in ("return", "co_return", "else", "case") and not before.endswith(
                        ("const", "&", "*")):
                    # `Type name(` is a definition when it starts a line at file scope
                    line_start = text.rfind("\n", 0, m.start()) + 1
                    if text[line_start] in " \t":
                        return m.group(0)
                return (m.group(1) or "") + fresh
            text = re.sub(r"(?<![\w.:>])(rendertest::)?%s(?=\s*\()" % name, sub, text)
        if text != orig:
            write(path, text)


def main():
    if not os.path.isdir("src") or not os.path.isdir(".git") and not os.path.isfile(".git"):
        sys.exit("run at the top of an Orlinde checkout")
    entries = load_names()
    code = [f for f in tree_files(CODE_EXT) if f.endswith(CODE_EXT)]
    move_definitions(entries, code)
    files = tree_files(TEXT_EXT)
    rename_uses(entries, files)
    rename_canvas_options(files)
    rename_clashing_helpers(files)
    fmt = [f for f in sorted(changed) if f.endswith(CODE_EXT) and os.path.exists(f)]
    if fmt:
        subprocess.run(["clang-format", "-i", *fmt], check=True)
    print("renamed in %d files" % len(changed))


if __name__ == "__main__":
    main()
