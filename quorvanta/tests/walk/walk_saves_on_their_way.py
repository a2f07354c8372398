"""The walk's steps with a save still on its way, as the user meets them:

- settings' names & terms: a term added, a second added while the first is still being saved, the
  sheet closed at once: both terms reach the service, in order, and the row counts them;
- the minutes editor: the summary changed, Save, then Escape while the save is on its way: nothing
  asks to discard what was sent, the editor says the changes are being saved and closes with the
  answer, and the meeting shows the new summary.

    import walk_saves_on_their_way; *walk_saves_on_their_way.steps(walk)

steps() takes the walk (walk.py's Walk) signed in on home, with its ready meeting (walk.title)."""
import json
import urllib.request

import walk_phase
from desktop import SERVICE_PORT, WalkError, wait_for

HELD_MS = 3000  # how long the service holds the first save: long enough to act meanwhile
TERMS = ("Zorvellan", "Quintabrix")
SUMMARY = "Saved while the editor was left."


class SavesOnTheirWay(walk_phase.Phase):
    def __init__(self, walk):
        self.w = walk

    def hold(self, method, path):
        """The service holds the next request to `path` for HELD_MS."""
        body = json.dumps({"method": method, "path": path, "ms": HELD_MS, "times": 1}).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{SERVICE_PORT}/__admin/delay", data=body, method="POST",
                                         headers={"X-Admin-Secret": self.w.d.admin_secret,
                                                  "Content-Type": "application/json"})
        urllib.request.urlopen(request, timeout=10).close()

    def sent_terms(self):
        """The term lists the program sent, in order."""
        return [json.loads(r.get("body") or "{}").get("terms") for r in self.w.requests_to("PUT", "/api/me/glossary")]

    def glossary(self):
        w = self.w
        before = len(self.sent_terms())
        w.open_settings()
        w.press(self.t("glossaryTitle"))
        self.hold("PUT", "/api/me/glossary")
        for term in TERMS:
            w.type_into(self.t("glossaryFieldHint"), term)
            w.press(self.t("addAction"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
            wait_for(f"{term} sent or waiting", lambda: w.app.find_now(term, contains=True), timeout=10)
        if len(self.sent_terms()) - before > 1:
            raise WalkError("the second term went out before the first was answered: the hold was too short")
        w.key("Escape")
        w.app.gone(self.t("glossaryFieldHint"), timeout=10)
        wait_for("both terms on the service", lambda: len(self.sent_terms()) - before == 2, timeout=HELD_MS / 1000 + 15)
        sent = self.sent_terms()[before:]
        if not sent[1] or list(TERMS) != [t for t in sent[1] if t in TERMS] or TERMS[1] in sent[0]:
            raise WalkError(f"the terms were sent as {sent}")
        w.app.wait_text(self.t("glossaryCountSubtitle", len(sent[1])), timeout=15)
        w.back_home()
        return f"both terms saved, in order: {sent[1]}"

    def editor(self):
        w = self.w
        atspi = self.atspi
        atspi.click(w.app.find(w.title, atspi.pyatspi.ROLE_LIST_ITEM, contains=True), w.d)
        w.press(self.t("editMinutes"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        w.type_into(self.t("sectionSummary"), SUMMARY)
        self.hold("PATCH", "/api/meetings/*")
        before = len(w.requests_to("PATCH", "/api/meetings/"))
        w.press(self.t("save"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        wait_for("the save on its way", lambda: len(w.requests_to("PATCH", "/api/meetings/")) > before, timeout=10)
        w.key("Escape")
        wait_for("word that the changes are being saved",
                 lambda: w.app.shows(self.t("savingChangesBeforeLeaving"))
                 or w.app.shows(self.t("saveChangesBeforeLeaving")), timeout=10)
        if w.app.shows(self.t("saveChangesBeforeLeaving")):
            raise WalkError("Back during the save asks whether to discard what was sent")
        wait_for("the meeting with the saved summary", lambda: w.app.shows(SUMMARY)
                 and not w.app.find_now(self.t("sectionSummary"), walk_text_fields(atspi)), timeout=HELD_MS / 1000 + 15)
        w.back_home()
        return "the editor closed with the answer; the meeting shows the new summary"

    def steps(self):
        return (("glossary: a second term while the first is saved", self.glossary),
                ("minutes editor: Back during a save", self.editor))


def walk_text_fields(atspi):
    return (atspi.pyatspi.ROLE_TEXT, atspi.pyatspi.ROLE_ENTRY)


def steps(walk):
    return SavesOnTheirWay(walk).steps()
