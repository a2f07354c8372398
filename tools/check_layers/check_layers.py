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
nothing of a subfolder, so that a subfolder never needs another one for a shared piece. The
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
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
# The subfolder of a feature that puts its screen together from its sibling subfolders.
COMPOSERS = {"meeting": "detail"}
reaches = {}  # (feature, other feature) -> the first include that reaches across

def sources(folder):
    return [p for p in folder.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file()]

for p in app.iterdir():
    if p.suffix in (".h", ".cpp"):
        faults.append(f"{p.relative_to(root)}: a source file directly in quorvanta/")

for p in sources(app):
    rel = p.relative_to(app)
    layer = rel.parts[0]
    if layer not in LAYERS:
        continue
    for inc in include.findall(p.read_text(errors="replace")):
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

for (mine, theirs), where in sorted(reaches.items()):
    if mine < theirs and (theirs, mine) in reaches:
        faults.append(f"features {mine} and {theirs} include each other: {where}; {reaches[(theirs, mine)]}")

for folder in ("kestrune", "engine"):
    for p in sources(root / folder):
        for inc in include.findall(p.read_text(errors="replace")):
            if inc.split("/")[0] in LAYERS[:-1]:
                faults.append(f"{p.relative_to(root)}: includes the app's {inc}")

for f in faults:
    print(f)
print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
sys.exit(1 if faults else 0)
