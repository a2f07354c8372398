#!/usr/bin/env python3
"""Moves the records of quorvanta/api/models/ into `namespace qv` and qualifies their uses.

Run from anywhere inside the checkout:

    python3 scripts/dev/models_into_namespace.py [--dry-run]

What it does:
  1. Each model header and source (processing_progress is helpers, not a record, and is left out)
     whose declarations are not yet in `namespace qv` gets its body, from the line after its last
     #include to its end, wrapped in `namespace qv { ... }  // namespace qv`.
  2. The names those files declare at namespace level (structs, classes, enums, aliases and free
     functions; for a file already converted, those inside its `namespace qv`) are collected.
  3. In every other C++ file of quorvanta/ and bench/ (tests included), each use of such a name
     that is not already qualified (`::X`), not a member (`.X`, `->X`) and not an enumerator of
     another enum gets `qv::`. Comments, strings and preprocessor lines are left as they are.
     A forward declaration `struct X;` becomes `namespace qv { struct X; }`.
  4. `git clang-format` formats the changed lines of the touched files.

It is safe to run again: converted files are skipped and qualified names stay as they are, so a
second run changes nothing; on a newer tree it converts only what is new. A file that defines a
type or alias of a record's name (a nested helper, a bench's own fixture) keeps that name as it
is, in it and in its header or source; the script names each such place.
"""

import argparse
import pathlib
import re
import subprocess
import sys

NS = "qv"
MODELS = pathlib.Path("quorvanta/api/models")
NOT_RECORDS = {"processing_progress"}
SCAN_ROOTS = [pathlib.Path("quorvanta"), pathlib.Path("bench")]
SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "const", "static", "inline", "constexpr", "return", "operator", "sizeof", "new", "delete", "if",
    "while", "for", "switch", "explicit", "virtual", "friend", "typename", "template", "decltype",
}


def repo_root() -> pathlib.Path:
    out = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True, check=True)
    return pathlib.Path(out.stdout.strip())


# --- a small C++ lexer: enough to tell code from comments, strings and preprocessor lines ---------

def segments(text):
    """Yields (kind, piece) with kind in {"code", "skip"}; "skip" covers comments, string and
    character literals (raw strings too) and preprocessor lines."""
    i, n = 0, len(text)
    start = 0
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            if start < i:
                yield "code", text[start:i]
            j = i
            while j < n:
                k = text.find("\n", j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] == "\\":
                    j = k + 1
                    continue
                j = k
                break
            yield "skip", text[i:j]
            i = start = j
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if c in " \t\r":
            i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            if start < i:
                yield "code", text[start:i]
            yield "skip", text[i:j]
            i = start = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            if start < i:
                yield "code", text[start:i]
            yield "skip", text[i:j]
            i = start = j
            continue
        m = re.compile(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(').match(text, i)
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + m.group(1) + '"', m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            if start < i:
                yield "code", text[start:i]
            yield "skip", text[i:j]
            i = start = j
            continue
        if c in "\"'":
            # A ' inside a number is a digit separator (1'000, 0xFF'FF); after u, U, L or u8 it
            # opens a character literal (u'9').
            if c == "'":
                k = i
                while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
                    k -= 1
                if k < i and text[k].isdigit():
                    i += 1
                    continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if start < i:
                yield "code", text[start:i]
            yield "skip", text[i:j]
            i = start = j
            continue
        i += 1
    if start < n:
        yield "code", text[start:n]


def code_only(text):
    """The text with comments, strings and preprocessor lines blanked (same length)."""
    out = []
    for kind, piece in segments(text):
        out.append(piece if kind == "code" else re.sub(r"[^\n]", " ", piece))
    return "".join(out)


# --- the records' names ----------------------------------------------------------------------------

def declared_names(code, inside_qv):
    """Names declared at namespace level: types, aliases and free functions. With `inside_qv`,
    only those inside `namespace qv { }`; otherwise only those outside any namespace."""
    names = set()
    depth = 0
    stack = []  # what each open brace is: "qv", "ns" (another namespace) or "block"
    statement = []
    i, n = 0, len(code)

    def level_open():
        scopes = [s for s in stack if s != "qv"]
        if inside_qv:
            return "qv" in stack and not scopes
        return not stack

    while i < n:
        c = code[i]
        if c == "{":
            head = "".join(statement)
            m = re.search(r"\bnamespace\s+(\w+)?\s*$", head)
            if m:
                stack.append("qv" if m.group(1) == NS else "ns")
            else:
                if level_open():
                    t = re.search(r"\b(struct|class|union)\s+(\w+)[^;]*$", head) or re.search(
                        r"\benum(?:\s+(?:class|struct))?\s+(\w+)[^;]*$", head)
                    if t:
                        names.add(t.groups()[-1])
                stack.append("block")
            statement = []
            depth += 1
        elif c == "}":
            if stack:
                stack.pop()
            depth -= 1
            statement = []
        elif c == ";":
            head = "".join(statement)
            if level_open():
                m = re.search(r"\busing\s+(\w+)\s*=", head)
                if m:
                    names.add(m.group(1))
                else:
                    f = re.search(r"(\w+)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)\s*(?:const\s*)?(?:noexcept\s*)?$",
                                  head.strip())
                    if f and f.group(1) not in KEYWORDS and "operator" not in head:
                        names.add(f.group(1))
            statement = []
        else:
            statement.append(c)
        i += 1
    return names


def model_files(root):
    files = []
    for path in sorted((root / MODELS).iterdir()):
        if path.suffix in {".h", ".cpp"} and path.stem not in NOT_RECORDS:
            files.append(path)
    return files


def is_converted(text):
    return re.search(r"^namespace %s \{" % NS, text, re.M) is not None


def wrap(text, path):
    lines = text.split("\n")
    last_include = max((i for i, line in enumerate(lines) if line.startswith("#include")), default=-1)
    if last_include < 0:
        for i, line in enumerate(lines):
            if line.startswith("#pragma once"):
                last_include = i
    if last_include < 0:
        sys.exit(f"{path}: no #include or #pragma once to open the namespace after")
    head, body = lines[: last_include + 1], lines[last_include + 1:]
    while body and body[-1] == "":
        body.pop()
    while body and body[0] == "":
        body.pop(0)
    return "\n".join(head + ["", f"namespace {NS} {{", ""] + body + ["", f"}}  // namespace {NS}", ""])


# --- qualifying the uses ---------------------------------------------------------------------------

def qualify(text, names):
    """Adds `qv::` before the uses of `names` in code; answers the new text."""
    code = code_only(text)
    out = []
    last = 0
    enum_depths = []  # brace depths at which an enum body opened
    depth = 0
    pending_enum = False
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c == "{":
            depth += 1
            if pending_enum:
                enum_depths.append(depth)
                pending_enum = False
            i += 1
            continue
        if c == "}":
            if enum_depths and enum_depths[-1] == depth:
                enum_depths.pop()
            depth -= 1
            i += 1
            continue
        if c == ";":
            pending_enum = False
            i += 1
            continue
        m = IDENT.match(code, i)
        if not m:
            i += 1
            continue
        word = m.group(0)
        if word == "enum":
            pending_enum = True
        if (i > 0 and (code[i - 1].isalnum() or code[i - 1] == "_")) or word not in names or enum_depths:
            i = m.end()
            continue
        before = code[:i].rstrip()
        # `struct X;` is moved whole by forward_declarations().
        if (before.endswith("::") or before.endswith(".") or before.endswith("->") or before.endswith("~")
                or re.search(r"\b(?:struct|class|union|enum)$", before)):
            i = m.end()
            continue
        out.append(text[last:i])
        out.append(f"{NS}::")
        last = i
        i = m.end()
    out.append(text[last:])
    return "".join(out)


FORWARD = re.compile(r"^(struct|class) (\w+);\s*$")


def forward_declarations(text, names):
    """`struct X;` of a record becomes a declaration inside `namespace qv`; neighbours share one."""
    lines = text.split("\n")
    out = []
    i = 0
    inside = False  # within a `namespace qv {` block already
    while i < len(lines):
        if re.match(r"namespace %s \{" % NS, lines[i]):
            inside = True
        elif inside and lines[i].startswith("}"):
            inside = False
        m = FORWARD.match(lines[i])
        if inside or not (m and m.group(2) in names):
            out.append(lines[i])
            i += 1
            continue
        run = []
        while i < len(lines) and (FORWARD.match(lines[i]) and FORWARD.match(lines[i]).group(2) in names):
            run.append(lines[i])
            i += 1
        out += [f"namespace {NS} {{"] + run + [f"}}  // namespace {NS}"]
    return "\n".join(out)


def definitions_elsewhere(text, names):
    """Places where a file other than the models defines a type or alias named as a record."""
    code = code_only(text)
    hits = []
    for m in re.finditer(r"\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)\s*(?:final\s*)?[:{]", code):
        if m.group(1) in names:
            hits.append((code.count("\n", 0, m.start()) + 1, m.group(1)))
    for m in re.finditer(r"\busing\s+(\w+)\s*=", code):
        if m.group(1) in names:
            hits.append((code.count("\n", 0, m.start()) + 1, m.group(1)))
    return hits


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dry-run", action="store_true", help="name what would change, change nothing")
    args = parser.parse_args()
    root = repo_root()

    models = model_files(root)
    model_set = {p.resolve() for p in models}
    names = set()
    to_wrap = []
    # A source follows its header: a header already in the namespace (task.h) has a source that
    # names it as it wants (qv::Task::fromJson) and keeps its shared readers outside.
    converted_headers = {p.stem for p in models if p.suffix == ".h" and is_converted(p.read_text())}
    for path in models:
        text = path.read_text()
        converted = is_converted(text) or path.stem in converted_headers
        if path.suffix == ".h":
            names |= declared_names(code_only(text), inside_qv=converted)
        if not converted:
            to_wrap.append(path)
    if not names:
        sys.exit("no record names found under " + str(MODELS))

    others = []
    for base in SCAN_ROOTS:
        for path in sorted((root / base).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file() and path.resolve() not in model_set:
                if any(part.startswith("build") for part in path.relative_to(root).parts):
                    continue
                others.append(path)

    # A file that defines a type of the same name as a record (a nested helper, a bench's own
    # fixture) means its own type there: that name is left alone in it and in its source or header.
    own = {}
    for path in others:
        for line, name in definitions_elsewhere(path.read_text(), names):
            print(f"note: {path.relative_to(root)}:{line} defines its own {name}; left unqualified there")
            own.setdefault(path.with_suffix(""), set()).add(name)

    touched = []
    for path in to_wrap:
        touched.append(path)
        if not args.dry_run:
            path.write_text(wrap(path.read_text(), path))
    for path in others:
        text = path.read_text()
        mine = names - own.get(path.with_suffix(""), set())
        new = forward_declarations(qualify(text, mine), mine)
        if new != text:
            touched.append(path)
            if not args.dry_run:
                path.write_text(new)

    print(f"records in namespace {NS}: {', '.join(sorted(names))}")
    if not touched:
        print("nothing to change: the tree is already converted")
        return
    rel = [str(p.relative_to(root)) for p in touched]
    print(f"{'would change' if args.dry_run else 'changed'} {len(rel)} files")
    if args.dry_run:
        print("\n".join("  " + r for r in rel))
        return
    # Format the changed lines only (the rest of each file is as its authors left it).
    subprocess.run(["git", "clang-format", "--force", "HEAD", "--"] + rel, cwd=root, check=False)


if __name__ == "__main__":
    main()
