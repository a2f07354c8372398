#!/usr/bin/python3
"""Walks through the real program as a new user does, from outside its process: the first start,
signing in with the code from the service's log, a recording of two tones, the meeting becoming
ready, search, settings and signing out; then a recording cut off with SIGKILL and found again.

    walk.py BIN_DIR OUT_DIR

Every step asserts what the user would see through the accessibility tree (or the service's
state) and leaves a screenshot OUT_DIR/NN-step.png. Steps on screens that are not in the program
yet end with "not built yet" instead of failing. A keyboard walk (walk_keys.py) does the main path
again with keys alone, and settings' reminder time sheet, shown by meeting reminders left on from
before, is worked with keys (walk_reminder_time.py). Closing the window with only a due date's
reminder waiting ends the program, while a reminder asked for keeps it in a notification area of
the walk's own (walk_due_dates.py). With a save still on its way, a second glossary term and Back
from the minutes editor lose nothing (walk_saves_on_their_way.py). The controls without an accessible name on
each screen the walk passes are listed in OUT_DIR/audit.txt, with the other faults; each fails the
walk: a control without a name, a focusable node with the role of no control, a checkable control
that does not say so, a menu entry that is not in the tree, a name that holds direction isolates,
a sheet or dialog without a name or named by one of its own choices, and a keyboard focus that is
not on a named control (where a screen or layer opens, and wherever it is audited: a layer that
keeps the focus itself fails too). Runs itself in private user, network and process namespaces when it can: the service
port is then its own, and every process it started ends with it."""
import json
import math
import os
import re
import sys
import time
import struct
import traceback
import urllib.request
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop as desk  # noqa: E402
import walk_arabic  # noqa: E402
import walk_due_dates  # noqa: E402
import walk_keys  # noqa: E402
import walk_reminder_time  # noqa: E402
import walk_reminders  # noqa: E402
import walk_saves_on_their_way  # noqa: E402
import walk_tour  # noqa: E402
from desktop import WalkError, wait_for  # noqa: E402
from walk_phase import t, texts  # noqa: E402

atspi = None  # loaded once the private session bus runs
ROLE_TEXT_FIELDS = ()

EMAIL = "walker@example.com"


DE = texts("de")


class Walk:
    def __init__(self, bin_dir, out_dir):
        self.d = desk.Desktop(bin_dir, out_dir)
        self.out_dir = out_dir
        self.results = []  # (walk, step, outcome, detail)
        self.audits = {}
        self.faults = {}  # screen -> what a keyboard or screen-reader user trips over there
        self.walk_name = ""
        self.app = None
        self.title = ""
        self.finish_button = None
        self.uploads_before_kill = 0

    # --- helpers ---------------------------------------------------------------------------------
    def step(self, name, action, *args):
        started = time.monotonic()
        try:
            self.dismiss_one_time_sheets()
            detail = action(*args) or ""
            outcome = "ok"
        except atspi.NotBuilt as missing:
            outcome, detail = "not built yet", str(missing)
            atspi.dump(self.app, os.path.join(self.out_dir, f"tree-{len(self.results) + 1:02d}.txt"))
            self.back_home()
        except Exception as failure:  # noqa: BLE001 - every failure is reported with its step
            outcome, detail = "FAILED", f"{type(failure).__name__}: {failure}"
            traceback.print_exc()
        try:
            self.d.shot(re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-"))
        except Exception as failure:  # noqa: BLE001
            detail += f" (no screenshot: {failure})"
        self.results.append((self.walk_name, name, outcome, detail))
        print(f"[{self.walk_name}] {name}: {outcome} ({time.monotonic() - started:.1f} s) {detail}", flush=True)
        if outcome == "FAILED" and self.app is not None:
            atspi.dump(self.app, os.path.join(self.out_dir, f"tree-{len(self.results):02d}.txt"))
        return outcome == "ok"

    def dismiss_one_time_sheets(self):
        """The sheets home shows once (privacy, promotions) are closed as a user closes them."""
        if self.app is None:
            return
        for _ in range(3):
            # A new account is asked once which language its minutes are written in: English.
            if self.app.find_now(t("languageAskTitle")):
                atspi.press(self.app.find("English"), self.d)
                self.app.gone(t("languageAskTitle"), timeout=10)
                continue
            button = next((n for n in self.app.nodes() if atspi.role_of(n) == atspi.pyatspi.ROLE_PUSH_BUTTON
                           and atspi.name_of(n) in (t("gotIt"), t("notNow"))), None)
            if button is None:
                return
            atspi.press(button, self.d)
            self.app.gone(atspi.name_of(button), atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=10)

    def audit(self, screen, first_focus=True):
        """The screen's unnamed controls and faults; with first_focus, where the keyboard is must be
        a named control too (a screen opens on one, and keeps it there), once the window is active."""
        self.audits[screen] = atspi.audit(self.app)
        self.faults[screen] = atspi.faults(self.app)
        if first_focus and atspi.window_active(self.app):
            try:
                wait_for("the keyboard on a named control", lambda: atspi.focus_fault(self.app) is None, timeout=3)
            except WalkError:
                fault = atspi.focus_fault(self.app)
                if fault:
                    self.faults[screen].append(fault)
        if self.faults[screen]:
            atspi.dump(self.app, os.path.join(self.out_dir, "faults-" + re.sub(r"[^a-z0-9]+", "-", screen.lower()) + ".txt"))

    def launch(self):
        process = self.d.launch()
        self.app = atspi.App(process.pid, process=process, log=os.path.join(self.d.out_dir, "app.log"))
        return process

    def press(self, name, role=None, contains=False, timeout=20):
        node = self.app.find(name, role, contains, timeout)
        atspi.press(node, self.d)
        return node

    def press_built(self, name, role=None, contains=False):
        atspi.press(self.app.find_or_not_built(name, role, contains), self.d)

    def type_into(self, label, text):
        node = self.app.find(label, ROLE_TEXT_FIELDS)
        atspi.set_text(node, text)
        wait_for(f"{text!r} in {label!r}", lambda: atspi.text_of(node) == text)

    def key(self, *keys):
        """Keys go to the window under the pointer (there is no window manager to give focus)."""
        x, y, width, height = atspi.extents(self.app.window())
        self.d.xdotool("mousemove", x + width // 2, y + 8, "key", *keys)

    def back_home(self):
        """Escape, as a user would; where a page does not take it, its leading app-bar button."""
        home = lambda: self.app.find_now(t("recordMeeting"))  # noqa: E731
        for attempt in range(6):
            if home():
                return
            try:
                if attempt % 2 == 0:
                    self.key("Escape")
                else:
                    leading = self.app.find_now(None, atspi.pyatspi.ROLE_PUSH_BUTTON)
                    if leading is not None:
                        atspi.press(leading, self.d)
            except Exception:  # noqa: BLE001
                pass
            # Home, or the page under the one that closed: then the next key or button.
            if desk.within(home, 1):
                return

    def service(self, path):
        request = urllib.request.Request(f"http://127.0.0.1:{desk.SERVICE_PORT}{path}",
                                         headers={"X-Admin-Secret": self.d.admin_secret})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

    def requests_to(self, method, prefix):
        listed = self.service("/__admin/requests")
        entries = listed.get("requests", listed) if isinstance(listed, dict) else listed
        return [r for r in entries if r.get("method") == method and str(r.get("target", r.get("path", ""))).startswith(prefix)]

    # --- the first walk ----------------------------------------------------------------------------
    def first_start(self):
        self.launch()
        self.app.find(t("welcomeToQuorvanta"))
        self.app.find(t("continueWithGoogle"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.audit("sign-in gate")
        return "the sign-in gate"

    def sign_in(self):
        mark = self.d.service_log_mark()
        self.type_into(t("emailAddressLabel"), EMAIL)
        self.press(t("emailMeACode"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        code = self.d.sign_in_code(EMAIL, mark)
        self.app.find(t("weEmailedCode", EMAIL))
        self.type_into(t("sixDigitCodeLabel"), code)
        self.press(t("verifyAndSignIn"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        # Home, or the sheet a new account is asked its minutes' language in (home is then out of
        # the tree until the sheet closes).
        wait_for("home", lambda: self.app.find_now(t("recordMeeting")) or self.app.find_now(t("languageAskTitle")),
                 timeout=40)
        return f"code {code} from the service's log"

    def empty_home(self):
        for name in (t("recordMeeting"), t("searchEverything"), t("importARecording"), t("more")):
            self.app.find(name)
        self.audit("home (empty)")
        return "record, search, import and menu shown"

    def record(self):
        self.press(t("recordMeeting"))
        finish = self.app.find(t("finish"), atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=30)
        self.app.find(t("meetingListeningHint"))
        self.audit("recording")
        # Ten seconds on the page's own clock.
        wait_for("ten seconds on the clock", lambda: any(re.fullmatch(r"(0?0:)?0?0:1\d", s) for s in self.app.texts()),
                 timeout=40, interval=0.25)
        self.finish_button = finish
        return "the clock passed 0:10"

    def finish(self):
        atspi.press(self.finish_button, self.d)
        # The processing options, unless they are remembered: start them at once.
        start = wait_for("the processing options or the home screen", lambda: self.app.find_now(t("startAction"))
                         or self.app.find_now("Start (", atspi.pyatspi.ROLE_PUSH_BUTTON, contains=True)
                         or self.app.find_now(t("recordMeeting")), timeout=30)
        if atspi.name_of(start) != t("recordMeeting"):
            self.audit("processing options")
            atspi.press(start, self.d)
        self.app.find(t("recordMeeting"), timeout=60)
        uploads = self.requests_to("POST", "/api/meetings")
        if not uploads:
            raise WalkError("the service received no recording")
        return f"{len(uploads)} upload(s) on the service; " + self.heard_both_tones()

    def heard_both_tones(self):
        """The uploaded recording holds the speakers' tone and the microphone's, well above the rest."""
        stored = [os.path.join(folder, name) for folder, _, names in os.walk(os.path.join(self.d.root, "service"))
                  for name in names if name.endswith(".wav")]
        if not stored:
            raise WalkError("the service kept no WAV recording")
        with wave.open(stored[0]) as recording:
            rate = recording.getframerate()
            count = min(recording.getnframes(), rate * 8)
            recording.setpos(recording.getnframes() - count)  # the last seconds: both tones are steady
            samples = struct.unpack(f"<{count}h", recording.readframes(count))

        def power(hz):  # Goertzel
            coefficient = 2 * math.cos(2 * math.pi * hz / rate)
            before = earlier = 0.0
            for sample in samples:
                before, earlier = sample + coefficient * before - earlier, before
            return before * before + earlier * earlier - coefficient * before * earlier

        floor = max(power(hz) for hz in (300, 550, 1000)) + 1.0
        strengths = {hz: power(hz) / floor for hz in (desk.SPEAKER_TONE_HZ, desk.MICROPHONE_TONE_HZ)}
        if min(strengths.values()) < 20:
            raise WalkError(f"the recording does not hold both tones: {strengths}")
        return f"both tones in the recording ({rate} Hz)"

    PROCESSING = ("processingEllipsis", "readyUnderMinute", "transcribingAndWriting")

    def ready_row(self):
        """The first meeting's row once it is ready, or None: a row the user can pick (the cards and
        the chip row above it are not) that says nothing of processing."""
        markers = [t(key) for key in self.PROCESSING]
        if any(self.app.shows(m) for m in markers):
            return None
        return next((node for node in self.app.nodes() if atspi.role_of(node) == atspi.pyatspi.ROLE_LIST_ITEM
                     and node.getState().contains(atspi.pyatspi.STATE_SELECTABLE)
                     and atspi.name_of(node) and not any(m in atspi.name_of(node) for m in markers)), None)

    def processing_row(self):
        # What the user sees next: the meeting's row while the service processes it, or, where the
        # service was done before home showed it (a loaded machine), the meeting already ready.
        markers = [t(key) for key in self.PROCESSING]
        found = wait_for("the processing row or the meeting ready", lambda: next(
            (m for m in markers if self.app.shows(m)), None) or (self.ready_row() is not None and "ready"), timeout=30)
        self.audit("home (processing)" if found != "ready" else "home (ready)")
        return f"the row shows {found!r}"

    def ready(self):
        row = wait_for("the meeting to turn ready", self.ready_row, timeout=90, interval=0.5)
        self.audit("home (ready)")
        self.title = atspi.name_of(row).split(",")[0]
        return f"the row {self.title!r}"

    def open_meeting(self):
        for attempt in range(3):
            # A one-time sheet may rise over home just as the row is clicked.
            self.dismiss_one_time_sheets()
            atspi.click(self.app.find(self.title, atspi.pyatspi.ROLE_LIST_ITEM, contains=True), self.d)
            try:
                self.app.find(t("tabMinutes"), atspi.pyatspi.ROLE_PAGE_TAB, timeout=15)
                break
            except WalkError:
                if attempt == 2:
                    raise
        summary = t("sectionSummary").upper()  # section headings are set in capitals
        wait_for("the summary heading", lambda: any(text.upper() == summary for text in self.app.texts()))
        self.audit("meeting")
        return "the minutes tab shows the summary"

    def transcript_and_play(self):
        self.press(t("tabTranscript"), atspi.pyatspi.ROLE_PAGE_TAB)
        self.app.wait_text(t("transcriptHintRename"))
        self.audit("meeting (transcript)")
        self.press(t("playRecordingTooltip"), atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=30)
        self.app.find(t("pauseTooltip"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.press(t("pauseTooltip"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.app.find(t("playRecordingTooltip"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        return "the recording plays and pauses"

    def segment_row(self):
        """The transcript's first segment: its row reads "speaker, m:ss: words"."""
        cells = (atspi.pyatspi.ROLE_LIST_ITEM, atspi.pyatspi.ROLE_TABLE_CELL)
        return wait_for("a transcript segment", lambda: next((n for n in self.app.nodes() if atspi.role_of(n) in cells
                                                              and re.search(r", \d+:\d\d: ", atspi.name_of(n))), None))

    def fix_segment(self):
        row = self.segment_row()
        x, y, width, height = atspi.extents(row)
        self.d.xdotool("mousemove", x + width * 3 // 4, y + height - 6, "click", 3)
        self.press(t("fixTheWords"))
        field = self.app.find(t("fixTheWords"), ROLE_TEXT_FIELDS)
        atspi.set_text(field, "Fixed by the walk")
        self.press(t("save"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        wait_for("the fix on the service", lambda: any("Fixed by the walk" in r.get("body", "") and r.get("status") == 200
                                                       for r in self.requests_to("PATCH", "/api/meetings/")
                                                       + self.requests_to("PUT", "/api/meetings/")
                                                       + self.requests_to("POST", "/api/meetings/")))
        self.app.gone(t("fixTheWords"), ROLE_TEXT_FIELDS)
        # The transcript is shown in the minutes' language (a translation), so the row itself keeps
        # the translated words: the service holds the fix.
        return "the service holds the new words"

    def rename_speaker(self):
        row = self.segment_row()
        label = atspi.name_of(row).split(",")[0]
        x, y, width, height = atspi.extents(row)
        self.d.xdotool("mousemove", x + width * 3 // 4, y + height - 6, "click", 1)
        time.sleep(0.3)
        self.d.xdotool("key", "F2")
        self.app.find(t("whoIsSpeaker", label), timeout=10)
        field = self.app.find(t("searchOrTypeName"), ROLE_TEXT_FIELDS)
        atspi.set_text(field, "Walker")
        self.app.wait_text("Walker")
        self.settled(field)  # the sheet slides in, and grows or shrinks with the rows the name leaves
        x, y, width, height = atspi.extents(field)
        self.d.xdotool("mousemove", x + width // 2, y + height // 2, "click", 1, "key", "Return")
        wait_for("the name on the service", lambda: any("Walker" in r.get("body", "") and r.get("status") == 200
                                                        for r in self.requests_to("PATCH", "/api/meetings/")))
        wait_for("the transcript naming Walker", lambda: any(atspi.name_of(n).startswith("Walker, ") for n in self.app.nodes()),
                 timeout=20)
        return f"{label} is named Walker"

    def open_share_sheet(self):
        self.press(t("share"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.app.find(t("sharePdfTitle"), timeout=10)
        self.audit("share sheet")

    def export_pdf(self):
        self.open_share_sheet()
        self.press(t("sharePdfTitle"))
        self.press(t("shareFormatAction", "PDF"), atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=10)
        wait_for("the PDF on the service", lambda: any("/pdf" in r.get("target", "") and r.get("status") == 200
                                                      for r in self.requests_to("GET", "/api/meetings/")), timeout=30)
        self.close_sheets()
        return "the service served the PDF"

    def share_link(self):
        self.open_share_sheet()
        self.press(t("shareUserTitle"))
        self.press(t("noExpiry"), timeout=20)
        wait_for("the share link on the service", lambda: any(
            "/share-link" in r.get("target", "") and r.get("status") == 200
            for r in self.requests_to("POST", "/api/meetings/")), timeout=30)
        self.close_sheets()
        return "the service made a link that never expires"

    def close_sheets(self):
        """Escape until the meeting's own share button is the one on top again."""
        def closed():
            return not any(self.app.find_now(name)
                           for name in (t("sharePdfTitle"), t("noExpiry"), t("shareFormatAction", "PDF")))

        for _ in range(4):
            # A sheet closes by itself after its action; one that stays takes an Escape.
            if desk.within(closed, 1):
                return
            self.key("Escape")
        wait_for("the share sheets to close", closed, timeout=5)

    def folder_and_move(self):
        self.back_home()
        # The folder chips answer the mouse (a click, a long press), not an action.
        atspi.click(self.app.find(t("chipNewFolder"), atspi.pyatspi.ROLE_CHECK_BOX), self.d)
        # The field is named as its dialog; the example it shows is its description.
        field = self.app.find(t("newFolderTitle"), ROLE_TEXT_FIELDS, timeout=10)
        self.audit("new folder")
        atspi.set_text(field, "Walks")
        self.press(t("save"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        wait_for("the folder on the service", lambda: any("Walks" in r.get("body", "") and r.get("status") in (200, 201)
                                                          for r in self.requests_to("POST", "/api/folders")))
        self.app.find("Walks")
        # Home opens the new folder, which is empty: the meeting is under all of them. The chip row
        # scrolls to the new chip first, so "All" is clicked once it stands still.
        chip = self.app.find(t("chipAll"), atspi.pyatspi.ROLE_CHECK_BOX)
        self.settled(chip)
        atspi.click(chip, self.d)
        row = self.app.find(self.title, atspi.pyatspi.ROLE_LIST_ITEM, contains=True)
        x, y, width, height = atspi.extents(row)
        self.d.xdotool("mousemove", x + width // 2, y + height // 2, "keydown", "ctrl", "click", 1, "keyup", "ctrl")
        self.press(t("moveToFolder"), timeout=10)
        entry = self.app.find("Walks", atspi.pyatspi.ROLE_LIST_ITEM, timeout=10)
        self.settled(entry)
        atspi.press(entry, self.d)  # a message bar may still lie over the sheet's last row
        wait_for("the move on the service", lambda: any('"folder_id":"' in r.get("body", "").replace(" ", "")
                                                        and r.get("status") == 200
                                                        for r in self.requests_to("PATCH", "/api/meetings/")))
        self.app.gone(t("moveToFolder"))
        return "the meeting sits in Walks"

    def search(self):
        self.back_home()
        self.press(t("searchEverything"))
        self.type_into(t("searchEverythingHint"), self.title.split()[0])
        self.key("Return")
        wait_for("the meeting among the results", lambda: self.app.find_now(self.title, contains=True,
                                                                            role=atspi.pyatspi.ROLE_LIST_ITEM)
                 or self.app.find_now(self.title, role=atspi.pyatspi.ROLE_LABEL), timeout=20)
        self.audit("search")
        self.back_home()
        self.app.find(t("recordMeeting"))
        return f"found {self.title!r}"

    def open_settings(self):
        self.press(t("more"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.press(t("menuSettings"), atspi.pyatspi.ROLE_MENU_ITEM, timeout=10)
        self.app.find(t("myLanguage"), timeout=20)
        self.audit("settings")

    def settings_language(self):
        self.open_settings()
        self.press(t("myLanguage"))
        choice = wait_for("German in the language list", lambda: self.app.find_now("German", contains=True)
                          or self.app.find_now("Deutsch", contains=True), timeout=15)
        # The sheet is named as its row, not by the explanation it starts with.
        sheet = self.app.find(None, atspi.pyatspi.ROLE_DIALOG, timeout=5)
        self.audit("settings: my language")
        if atspi.name_of(sheet) != t("myLanguage"):
            self.faults["settings: my language"].append(f"the language sheet is named {atspi.cut(atspi.name_of(sheet), 40)!r}")
        atspi.press(choice, self.d)
        wait_for("German as the minutes language", lambda: self.app.shows(t("myLanguageSubtitle", "German"))
                 or self.app.shows(t("myLanguageSubtitle", "Deutsch")), timeout=20)
        wait_for("the language on the service", lambda: any(
            "preferred_language" in str(r) and ("German" in str(r) or "Deutsch" in str(r))
            for r in self.requests_to("PATCH", "/api/me")), timeout=20)
        return "the minutes come out in German"

    def settings_text_size(self):
        tile = self.scroll_to(self.app.find(t("textSizeTitle")))
        atspi.press(tile, self.d)
        self.app.wait_text(t("pdfTextSizeExplainer"))
        self.audit("text size sheet")
        self.press(t("fontLarge"))
        self.app.wait_text(t("textSizeSubtitle", t("fontLarge")))
        return "shared PDFs in large text"

    def settled(self, node):
        """Waits until node stops moving: sheets slide in."""
        last = [None]

        def still():
            now, last[0] = atspi.extents(node), atspi.extents(node) if last[0] is None else last[0]
            moved = now != last[0]
            last[0] = now
            return not moved and now[2] > 0

        time.sleep(0.3)
        wait_for("the sheet to settle", lambda: still() and (time.sleep(0.3) or still()), timeout=10)

    def scroll_to(self, node):
        """Turns the mouse wheel over the window until node is inside it."""
        wx, wy, width, height = atspi.extents(self.app.window())
        for _ in range(20):
            _x, y, _w, h = atspi.extents(node)
            if wy <= y and y + h <= wy + height - 80:
                return node
            self.d.xdotool("mousemove", wx + width // 2, wy + height // 2, "click", "5" if y > wy else "4")
            time.sleep(0.1)
        raise WalkError(f"could not scroll {atspi.name_of(node)!r} into the window")

    def sign_out(self):
        self.back_home()
        self.open_settings()
        self.press(t("groupAccount"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.audit("settings: account menu")
        self.press(t("signOutAction"), atspi.pyatspi.ROLE_MENU_ITEM, timeout=10)
        wait_for("the sign-in gate", lambda: self.app.find_now(t("welcomeToQuorvanta"))
                 or self.app.find_now(t("signOutAction"), atspi.pyatspi.ROLE_PUSH_BUTTON), timeout=20)
        if not self.app.find_now(t("welcomeToQuorvanta")):
            self.press(t("signOutAction"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.app.find(t("welcomeToQuorvanta"), timeout=30)
        return "back on the sign-in gate"

    # --- the second walk ---------------------------------------------------------------------------
    def start_recording(self):
        if self.app.find_now(t("welcomeToQuorvanta")):
            self.sign_in()
        self.press(t("recordMeeting"))
        self.app.find(t("finish"), atspi.pyatspi.ROLE_PUSH_BUTTON, timeout=30)
        wait_for("three seconds on the clock", lambda: any(re.fullmatch(r"(0?0:)?0?0:0[3-9]", s) for s in self.app.texts()),
                 timeout=30, interval=0.25)
        return "recording"

    def kill(self):
        pid = self.d.app.pid
        self.uploads_before_kill = len(self.requests_to("POST", "/api/meetings"))
        self.d.kill_app()
        return f"process {pid} killed"

    def restart(self):
        self.launch()
        self.app.find(t("recordMeeting"), timeout=40)
        return "home again"

    def find_draft(self):
        notices = {key: t(key)[:40] for key in ("orphanRecoverable", "orphanLost")}
        found = wait_for("the interrupted-recording notice", lambda: next(
            (key for key, text in notices.items() if self.app.shows(text)), None), timeout=10)
        self.audit("home (after a crash)")
        if found != "orphanRecoverable":
            raise WalkError("the notice says the recording was lost (orphanLost)")
        # Home sends drafts by itself when it can: the row may already be on its way.
        wait_for("the draft row or its upload", lambda: self.app.find_now(t("draftNotUploadedTitle"), contains=True)
                 or len(self.requests_to("POST", "/api/meetings")) > self.uploads_before_kill)
        return "orphanRecoverable and the draft"

    def send_draft(self):
        row = self.app.find_now(t("draftNotUploadedTitle"), contains=True)
        if row is not None and len(self.requests_to("POST", "/api/meetings")) == self.uploads_before_kill:
            atspi.click(row, self.d)
        wait_for("the draft's upload", lambda: any(r.get("status") in (200, 201) for r in self.requests_to(
            "POST", "/api/meetings")[self.uploads_before_kill:]), timeout=60)
        self.app.gone(t("draftNotUploadedTitle"), contains=True, timeout=30)
        return "the draft reached the service and left the list"

    # --- running ---------------------------------------------------------------------------------
    def run(self):
        self.d.start()
        try:
            load_atspi(self.d.env)
            self.walk_name = "first"
            for name, action in (
                    ("first start", self.first_start), ("sign in", self.sign_in), ("empty home", self.empty_home),
                    ("record ten seconds", self.record), ("finish", self.finish),
                    ("processing row", self.processing_row), ("ready", self.ready),
                    ("open meeting: minutes", self.open_meeting), ("transcript and play", self.transcript_and_play),
                    ("fix a segment", self.fix_segment), ("rename a speaker", self.rename_speaker),
                    ("export a PDF", self.export_pdf), ("share link", self.share_link),
                    *__import__("walk_share").steps(self),
                    ("folder and move", self.folder_and_move), ("search", self.search),
                    ("settings: language", self.settings_language), ("settings: text size", self.settings_text_size),
                    *walk_keys.steps(self),
                    *walk_tour.steps(self),
                    *walk_saves_on_their_way.steps(self),
                    ("sign out", self.sign_out)):
                if not self.step(name, action) and name in ("first start", "sign in"):
                    break
            walk_reminders.run(self)
            walk_due_dates.run(self)
            walk_reminder_time.run(self)
            self.walk_name = "second"
            for name, action in (("start a recording", self.start_recording), ("SIGKILL", self.kill),
                                 ("start again", self.restart), ("recovered draft", self.find_draft),
                                 ("send the draft", self.send_draft)):
                if not self.step(name, action) and name in ("start a recording", "SIGKILL", "start again"):
                    break
            walk_arabic.run(self)
        finally:
            self.d.close_app()
            self.d.stop()
        self.report()
        # A control that a keyboard or screen-reader user cannot use, or one without a name, fails the
        # walk like a failed step.
        faulty = any(self.faults.values()) or any(self.audits.values())
        return 1 if faulty or any(outcome == "FAILED" for *_, outcome, _ in self.results) else 0

    def report(self):
        with open(os.path.join(self.out_dir, "audit.txt"), "w") as out:
            for screen, unnamed in self.audits.items():
                out.write(f"{screen}: {len(unnamed)} control(s) without a name\n")
                for role, path, text in unnamed:
                    out.write(f"  {role}: {path}" + (f" (text {text!r})" if text else "") + "\n")
            for screen, found in self.faults.items():
                for fault in found:
                    out.write(f"FAULT on {screen}: {fault}\n")
        print(open(os.path.join(self.out_dir, "audit.txt")).read())
        for walk, name, outcome, detail in self.results:
            print(f"{walk:6} {outcome:13} {name}")


def load_atspi(env):
    """The accessibility library reads the session bus from the environment when it is loaded."""
    global atspi, ROLE_TEXT_FIELDS
    os.environ.update(env)
    import atspi as loaded
    atspi = loaded
    ROLE_TEXT_FIELDS = (atspi.pyatspi.ROLE_TEXT, atspi.pyatspi.ROLE_ENTRY, atspi.pyatspi.ROLE_PASSWORD_TEXT)




def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    inner = desk.in_namespaces(__file__, sys.argv[1:])
    if inner is not None:
        return inner
    os.makedirs(sys.argv[2], exist_ok=True)
    walk = Walk(sys.argv[1], sys.argv[2])
    return walk.run()


if __name__ == "__main__":
    sys.exit(main())
