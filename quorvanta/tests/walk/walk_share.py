"""Sharing through the app's chooser, as a user does it from a ready meeting: the minutes' PDF saved
as a copy where the file dialog suggests (named after the subject), and the follow-up draft's text
copied. Each share point opens the chooser titled with its subject.

    steps(walk) -> [(name, action), ...]

The walk calls steps() once, before it runs: the steps go after its own share steps, and its way of
closing the meeting's sheets learns to close the chooser too (the PDF export and the share link
now end in it)."""
import glob
import os

import walk_phase
from desktop import WalkError, wait_for, within

# The chooser's texts in English, as the toolkit's own texts carry them.
COPY = "Copy"
SAVE_A_COPY = "Save a copy…"
OPEN = "Open"
EMAIL = "E-mail"
SAVED_TO = "Saved to "


def steps(walk):
    share = WalkShare(walk)
    share.teach_close_sheets()
    return (("share a PDF through the chooser", share.save_pdf_copy),
            ("share a text through the chooser", share.copy_followup_text))


class WalkShare(walk_phase.Phase):
    def __init__(self, walk):
        self.w = walk

    def teach_close_sheets(self):
        close_sheets = self.w.close_sheets

        def close_sheets_and_chooser():
            close_sheets()
            # The share button is busy until the file or the link has gone through the chooser.
            for _ in range(4):
                wait_for("the chooser or the share button", lambda: self.chooser_up() or self.share_button_up(),
                         timeout=30)
                if not self.chooser_up():
                    return
                self.w.key("Escape")
                within(lambda: not self.chooser_up(), 2)  # the chooser closes before the next look

        self.w.close_sheets = close_sheets_and_chooser

    def chooser_up(self):
        return self.w.app.find_now(EMAIL) is not None

    def share_button_up(self):
        return self.w.app.find_now(self.t("share"), self.atspi.pyatspi.ROLE_PUSH_BUTTON) is not None

    def subject(self):
        return self.t("minutesSubject", self.w.title)

    def chooser(self, expected_choices):
        """Waits for the chooser, checks its title and choices, and answers its rows by name."""
        app = self.w.app
        app.find(EMAIL, timeout=30)
        if not app.shows(self.subject()):
            raise WalkError(f"the chooser is not titled {self.subject()!r}")
        missing = [c for c in expected_choices if app.find_now(c) is None]
        if missing:
            raise WalkError(f"the chooser lacks {missing}")

    def save_pdf_copy(self):
        documents = os.path.join(self.w.d.env["HOME"], "Documents")
        os.makedirs(documents, exist_ok=True)
        before = set(glob.glob(os.path.join(documents, "*.pdf")))
        self.w.open_share_sheet()
        self.w.press(self.t("sharePdfTitle"))
        self.w.press(self.t("shareFormatAction", "PDF"), self.atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=10)
        self.chooser([SAVE_A_COPY, OPEN, EMAIL])
        self.w.press(SAVE_A_COPY)
        # The system's file dialog, titled with the subject, suggests the subject as the file's name.
        root = self.w.app.root
        dialog = wait_for("the save dialog", lambda: next(
            (w for w in (root.getChildAtIndex(i) for i in range(root.childCount))
             if w is not None and self.atspi.name_of(w) == self.subject()), None), timeout=20)
        save = wait_for("its Save button", lambda: next(
            (n for n, _ in self.atspi.walk(dialog) if self.atspi.name_of(n) == "Save"
             and self.atspi.role_of(n) == self.atspi.pyatspi.ROLE_PUSH_BUTTON), None), timeout=10)
        self.atspi.press(save, self.w.d)
        saved = wait_for("the copy in Documents", lambda: next(
            (p for p in glob.glob(os.path.join(documents, "*.pdf")) if p not in before and os.path.getsize(p) > 0), None),
            timeout=20)
        with open(saved, "rb") as copy:
            if not copy.read(5).startswith(b"%PDF"):
                raise WalkError(f"{saved} is not a PDF")
        self.w.app.wait_text(SAVED_TO + saved)
        self.w.close_sheets()
        return f"saved as {os.path.basename(saved)}, and the app said where"

    def copy_followup_text(self):
        """The follow-up draft is a text: offered to copy and to e-mail, not as a file."""
        self.w.open_share_sheet()
        self.w.press(self.t("followupDraftTitle"))
        subject = "Follow-up: " + self.w.title  # the local service's draft
        self.w.app.find(EMAIL, timeout=30)
        if not self.w.app.shows(subject):
            raise WalkError(f"the chooser is not titled {subject!r}")
        if self.w.app.find_now(COPY) is None or self.w.app.find_now(SAVE_A_COPY) is not None:
            raise WalkError("a text is not offered to copy, or is offered as a file")
        self.w.press(COPY)
        self.w.app.wait_text(self.t("copiedToClipboard"))
        self.w.close_sheets()
        return "the draft's text was copied, and the app said so"
