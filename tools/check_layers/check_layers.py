#!/usr/bin/env python3
"""Checks that includes between the application's layers go downwards only.

Layers of quorvanta/ (see docs/ARCHITECTURE.md): a feature may use api, store, platform, l10n,
ui and core; ui uses only core; core uses nothing of the app; api, store, platform and l10n never
use ui, a feature or app; platform may use store but store never uses platform, and l10n uses
neither. One feature reaches another only through that feature's entry header (a file named
*_screen.h or *_sheet.h, with its own code beside it), and never both ways: two features that
include each other are one knot. The files directly in features/ are the route table that every
feature may include; they include no feature. Inside a feature with subfolders, the files at the
feature's root are what its subfolders share (meeting/'s detail_host.h, quote_card): they include
nothing of a subfolder, so that a subfolder never needs another one for a shared piece, and a
header there has its code beside it at the root (or none, an interface): a root header whose
code is written in a subfolder (a source of the same name there, or one that opens a namespace
the header declares and that nothing outside the feature opens) is refused: the subfolder that
owns the code declares it. The
subfolders include nothing of one another, except the one that puts the feature's screen together
(meeting/'s detail/, which holds the player, the editor's entry and the exports). The capture
plugin and the engine include nothing of the app, and
no source file sits directly in quorvanta/.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
app = root / "quorvanta"
LAYERS = ("app", "core", "api", "store", "platform", "l10n", "ui", "features", "tests")
FORBIDDEN = {
    "core": {"app", "api", "store", "platform", "l10n", "ui", "features"},
    "ui": {"app", "api", "store", "platform", "l10n", "features"},
    "api": {"app", "ui", "features"},
    "store": {"app", "ui", "features", "api", "platform"},
    "platform": {"app", "ui", "features", "api"},
    "l10n": {"app", "ui", "features", "api", "platform", "store"},
    "features": {"app"},
}
include = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]', re.M)
faults = []
# The subfolder of a feature that puts its screen together from its sibling subfolders.
COMPOSERS = {"meeting": "detail"}
reaches = {}  # (feature, other feature) -> the first include that reaches across

def sources(folder):
    return [p for p in folder.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file()]


def includes(p):
    """The includes of `p`, each as a path from quorvanta/ where it names a file of the app: a
    name relative to the including file's folder (found there first) is resolved."""
    found = []
    for inc in include.findall(p.read_text(errors="replace")):
        beside = (p.parent / inc).resolve()
        if beside.is_file() and app in beside.parents:
            inc = beside.relative_to(app).as_posix()
        found.append(inc)
    return found

for p in app.iterdir():
    if p.suffix in (".h", ".cpp"):
        faults.append(f"{p.relative_to(root)}: a source file directly in quorvanta/")

for p in sources(app):
    rel = p.relative_to(app)
    layer = rel.parts[0]
    if layer not in LAYERS:
        continue
    for inc in includes(p):
        target = inc.split("/")[0]
        if target not in LAYERS:
            continue
        if target in FORBIDDEN.get(layer, set()):
            faults.append(f"quorvanta/{rel}: {layer}/ includes {inc}")
        if layer == "features" and target == "features" and len(rel.parts) == 2:
            if len(inc.split("/")) > 2:
                faults.append(f"quorvanta/{rel}: the route table includes the feature {inc.split('/')[1]}")
            continue
        if layer == "features" and target == "features" and len(inc.split("/")) == 2:
            continue  # the route table
        if layer == "features" and target == "features":
            mine, theirs = rel.parts[1], inc.split("/")[1]
            name = inc.rsplit("/", 1)[-1]
            if mine != theirs and not re.search(r"_(screen|sheet)\.h$", name):
                faults.append(f"quorvanta/{rel}: reaches into feature {theirs} through {inc}")
            elif mine != theirs and not (app / inc).with_suffix(".cpp").exists():
                faults.append(f"quorvanta/{rel}: {inc} is an entry header with no code of its own")
            if mine != theirs:
                reaches.setdefault((mine, theirs), f"quorvanta/{rel} includes {inc}")
        if layer == "features" and target == "features" and len(rel.parts) == 3:
            parts = inc.split("/")
            if parts[1] == rel.parts[1] and len(parts) > 3:
                faults.append(f"quorvanta/{rel}: the shared root of feature {parts[1]} reaches into {inc}")
        if layer == "features" and target == "features" and len(rel.parts) > 3:
            parts = inc.split("/")
            mine = rel.parts[1]
            if parts[1] == mine and len(parts) > 3 and parts[2] != rel.parts[2] \
                    and COMPOSERS.get(mine) != rel.parts[2]:
                faults.append(f"quorvanta/{rel}: subfolder {rel.parts[2]} of feature {mine} reaches into {inc}")

# A header at the root of a feature with subfolders whose code is written in a subfolder.
namespace = re.compile(r'^\s*namespace\s+([A-Za-z_]\w*)\s*\{', re.M)
opened_by = {p: set(namespace.findall(p.read_text(errors="replace"))) for p in sources(app)}


def outside_namespaces(feature):
    """The namespaces that some file outside `feature` opens too (the kit's, the records')."""
    return set().union(*(names for p, names in opened_by.items() if feature not in p.parents))


features = app / "features"
for feature in (features.iterdir() if features.is_dir() else []):
    subfolders = [d for d in feature.iterdir() if d.is_dir()] if feature.is_dir() else []
    if not subfolders:
        continue
    for header in feature.glob("*.h"):
        if header.with_suffix(".cpp").exists():
            continue
        own = header.relative_to(app).as_posix()
        kept = set(namespace.findall(header.read_text(errors="replace"))) - outside_namespaces(feature)
        for sub in subfolders:
            for p in sources(sub):
                opened = set(namespace.findall(p.read_text(errors="replace"))) if p.suffix == ".cpp" else set()
                if p.name == header.with_suffix(".cpp").name or opened & kept:
                    faults.append(f"quorvanta/{own}: a root header of feature {feature.name} whose code is "
                                  f"in its subfolder {sub.name} (quorvanta/{p.relative_to(app)})")

for (mine, theirs), where in sorted(reaches.items()):
    if mine < theirs and (theirs, mine) in reaches:
        faults.append(f"features {mine} and {theirs} include each other: {where}; {reaches[(theirs, mine)]}")

for folder in ("kestrune", "engine"):
    for p in sources(root / folder):
        for inc in includes(p):
            if inc.split("/")[0] in LAYERS[:-1]:
                faults.append(f"{p.relative_to(root)}: includes the app's {inc}")

for f in faults:
    print(f)
print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
sys.exit(1 if faults else 0)
