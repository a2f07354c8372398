#!/usr/bin/env python3
"""The layer check on small trees of its own: each tree breaks one rule, and the check names it."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

# (what the tree shows, files with their includes (or a namespace they open), a text the check must print or
# None for a pass)
CASES = [
    ("features that include each other",
     {"features/a/a_screen.h": [], "features/a/a_screen.cpp": ["features/b/b_sheet.h"],
      "features/b/b_sheet.h": [], "features/b/b_sheet.cpp": ["features/a/a_screen.h"]},
     "features a and b include each other"),
    ("one direction between features is fine",
     {"features/a/a_screen.h": [], "features/a/a_screen.cpp": ["features/b/b_sheet.h"],
      "features/b/b_sheet.h": [], "features/b/b_sheet.cpp": []},
     None),
    ("an entry header with no code of its own",
     {"features/a/a_screen.cpp": ["features/b/b_sheet.h"], "features/b/b_sheet.h": ["features/b/model.h"],
      "features/b/model.h": []},
     "features/b/b_sheet.h is an entry header with no code of its own"),
    ("a feature's inside reached from another",
     {"features/a/a_screen.cpp": ["features/b/model.h"], "features/b/model.h": []},
     "reaches into feature b"),
    ("the route table, included by features",
     {"features/routes.h": ["platform/p.h"], "platform/p.h": [], "features/a/a_screen.cpp": ["features/routes.h"],
      "features/b/b_sheet.cpp": ["features/routes.h"]},
     None),
    ("the route table on a feature",
     {"features/routes.h": ["features/a/a_screen.h"], "features/a/a_screen.h": [], "features/a/a_screen.cpp": []},
     "the route table includes the feature a"),
    ("a feature's shared root reaching into one of its subfolders",
     {"features/a/shared.cpp": ["features/a/sub/part.h"], "features/a/sub/part.h": []},
     "the shared root of feature a reaches into features/a/sub/part.h"),
    ("a feature's shared root reaching into a subfolder by a name relative to itself",
     {"features/a/shared.cpp": ["sub/part.h"], "features/a/sub/part.h": []},
     "the shared root of feature a reaches into features/a/sub/part.h"),
    ("a feature's shared root reaching into a subfolder by an include in angle brackets",
     {"features/a/shared.h": [], "features/a/shared.cpp": ["<features/a/sub/part.h>"], "features/a/sub/part.h": []},
     "the shared root of feature a reaches into features/a/sub/part.h"),
    ("a root header whose code is written in a subfolder of the same name",
     {"features/a/actions.h": [], "features/a/sub/actions.cpp": ["features/a/actions.h"]},
     "features/a/actions.h: a root header of feature a whose code is in its subfolder sub"),
    ("a root header whose code is written in the sources of its subfolders",
     {"features/a/actions.h": ["namespace actions {"], "features/a/sub/part.h": [],
      "features/a/sub/part.cpp": ["features/a/sub/part.h", "features/a/actions.h"],
      "features/a/other/sheet.h": [],
      "features/a/other/sheet.cpp": ["features/a/other/sheet.h", "features/a/actions.h", "namespace actions {"]},
     "features/a/actions.h: a root header of feature a whose code is in its subfolder other"),
    ("a root interface and a root header with its code beside it, both used by subfolders, are fine; "
     "so is a namespace of another layer that a root header and a subfolder both open",
     {"features/a/host.h": ["namespace ui {"], "features/a/card.h": [], "features/a/card.cpp": ["features/a/card.h"],
      "features/a/sub/part.h": [],
      "features/a/sub/part.cpp": ["features/a/sub/part.h", "features/a/host.h", "features/a/card.h", "namespace ui {"],
      "ui/kit.h": ["namespace ui {"]},
     None),
    ("a subfolder on its feature's shared root is fine",
     {"features/a/sub/part.cpp": ["features/a/shared.h"], "features/a/shared.h": []},
     None),
    ("a subfolder reaching into a sibling subfolder",
     {"features/meeting/ask/ask_screen.cpp": ["features/meeting/detail/detail_screen.h"],
      "features/meeting/detail/detail_screen.h": []},
     "subfolder ask of feature meeting reaches into features/meeting/detail/detail_screen.h"),
    ("the composing subfolder on its siblings is fine; a subfolder on its own folder is fine",
     {"features/meeting/detail/detail_screen.cpp": ["features/meeting/player/bar.h", "features/meeting/detail/model.h"],
      "features/meeting/player/bar.h": [], "features/meeting/detail/model.h": []},
     None),
    ("store on platform", {"store/s.cpp": ["platform/p.h"], "platform/p.h": []}, "store/ includes platform/p.h"),
    ("platform on store is fine", {"platform/p.cpp": ["store/s.h"], "store/s.h": []}, None),
    ("l10n on store", {"l10n/l.cpp": ["store/s.h"], "store/s.h": []}, "l10n/ includes store/s.h"),
    ("ui on a feature", {"ui/u.cpp": ["features/a/a_screen.h"], "features/a/a_screen.h": []}, "ui/ includes"),
]


def line(inc):
    """An include of `inc` (in angle brackets when written so), or a line of code as it is."""
    if inc.startswith("namespace"):
        return inc + "}"
    return f"#include {inc}" if inc.startswith("<") else f'#include "{inc}"'


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, includes in files.items():
            path = pathlib.Path(root, "quorvanta", name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(line(inc) + "\n" for inc in includes))
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


failed = 0
for what, files, expected in CASES:
    result = run(files)
    ok = (result.returncode == 0) if expected is None else (result.returncode != 0 and expected in result.stdout)
    if not ok:
        failed += 1
        print(f"FAIL {what}: exit {result.returncode}\n{result.stdout}")
print(f"{len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
