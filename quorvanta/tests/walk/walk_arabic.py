"""The walk's last steps: the program started again with its interface in Arabic. Home then shows the
service's English titles and tip in a right-to-left window; its screenshot is there to look at,
each text reading in its own direction from the window's start side.

    import walk_arabic; walk_arabic.run(walk)"""
import json
import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "l10n", "data", "ar.json"),
          encoding="utf-8") as catalogue:
    AR = json.load(catalogue)


def run(walk):
    walk.walk_name = "arabic"
    walk.step("home in Arabic", lambda: home(walk))


def home(walk):
    import atspi  # loaded by the walk once its session bus runs
    walk.d.close_app()
    process = walk.d.launch(LANG="ar_EG.UTF-8", LANGUAGE="ar", LC_ALL="ar_EG.UTF-8")
    walk.app = atspi.App(process.pid, process=process, log=os.path.join(walk.d.out_dir, "app.log"))
    walk.app.find(AR["recordMeeting"], timeout=40)
    walk.audit("home (Arabic)")
    return "home with an Arabic interface"
