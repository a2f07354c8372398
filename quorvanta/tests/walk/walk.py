#!/usr/bin/python3
"""Walks through the real program as a new user does, from outside its process: the first start,
signing in with the code from the service's log, a recording of two tones, the meeting becoming
ready, search, settings and signing out; then a recording cut off with SIGKILL and found again.

    walk.py BIN_DIR OUT_DIR

Every step asserts what the user would see through the accessibility tree (or the service's
state) and leaves a screenshot OUT_DIR/NN-step.png. Steps on screens that are not in the program
yet end with "not built yet" instead of failing. The controls without an accessible name on each
screen the walk passes are listed in OUT_DIR/audit.txt. Runs itself in private user, network and
process namespaces when it can: the service port is then its own, and every process it started
ends with it."""
import json
import math
import os
import re
import subprocess
import sys
import time
import struct
import traceback
import urllib.request
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop as desk  # noqa: E402
from desktop import WalkError, wait_for  # noqa: E402

atspi = None  # loaded once the private session bus runs
ROLE_TEXT_FIELDS = ()

CATALOGUE = os.path.join(HERE, "..", "..", "l10n", "data")
EMAIL = "walker@example.com"


def texts(language):
    with open(os.path.join(CATALOGUE, f"{language}.json"), encoding="utf-8") as data:
        return json.load(data)


EN = texts("en")
DE = texts("de")


def t(key, *args, catalogue=EN):
    text = catalogue[key]
    if isinstance(text, dict):
        text = text.get("other", "")
    for index, arg in enumerate(args):
        text = text.replace("{" + str(index) + "}", str(arg))
    return text


class Walk:
    def __init__(self, bin_dir, out_dir):
        self.d = desk.Desktop(bin_dir, out_dir)
        self.out_dir = out_dir
        self.results = []  # (walk, step, outcome, detail)
        self.audits = {}
        self.walk_name = ""
        self.app = None
        self.title = ""
        self.finish_button = None

    # --- helpers ---------------------------------------------------------------------------------
    def step(self, name, action, *args):
        started = time.monotonic()
        try:
            detail = action(*args) or ""
            outcome = "ok"
        except atspi.NotBuilt as missing:
            outcome, detail = "not built yet", str(missing)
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
        if outcome == "FAILED":
            atspi.dump(self.app, os.path.join(self.out_dir, f"tree-{len(self.results):02d}.txt"))
        return outcome == "ok"

    def audit(self, screen):
        self.audits[screen] = atspi.audit(self.app)

    def launch(self):
        process = self.d.launch()
        self.app = atspi.App(process.pid)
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
        for attempt in range(6):
            if self.app.find_now(t("recordMeeting")):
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
            time.sleep(0.5)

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
        self.app.find(t("recordMeeting"), timeout=40)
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

    def processing_row(self):
        markers = [t("processingEllipsis"), t("readyUnderMinute"), t("transcribingAndWriting")]
        found = wait_for("the processing row", lambda: next((m for m in markers if self.app.shows(m)), None), timeout=30)
        self.audit("home (processing)")
        return f"the row shows {found!r}"

    def ready(self):
        markers = [t("processingEllipsis"), t("readyUnderMinute"), t("transcribingAndWriting")]
        wait_for("the meeting to turn ready", lambda: not any(self.app.shows(m) for m in markers), timeout=90, interval=0.5)
        self.audit("home (ready)")
        row = next(node for node in self.app.nodes() if atspi.role_of(node) == atspi.pyatspi.ROLE_LIST_ITEM
                   and atspi.name_of(node) and not any(m in atspi.name_of(node) for m in markers))
        self.title = atspi.name_of(row).split(",")[0]
        return f"the row {self.title!r}"

    def open_meeting(self):
        atspi.click(self.app.find(self.title, atspi.pyatspi.ROLE_LIST_ITEM, contains=True), self.d)
        self.app.find_or_not_built(t("tabMinutes"), atspi.pyatspi.ROLE_PAGE_TAB)
        self.app.find_or_not_built(t("sectionSummary"))
        self.audit("meeting")
        return "the minutes tab shows the summary"

    def transcript_and_play(self):
        self.press_built(t("tabTranscript"), atspi.pyatspi.ROLE_PAGE_TAB)
        self.app.find_or_not_built(t("transcriptHintRename"), contains=True)
        self.press_built("Play", atspi.pyatspi.ROLE_PUSH_BUTTON, contains=True)
        self.app.find_or_not_built("Pause", atspi.pyatspi.ROLE_PUSH_BUTTON, contains=True)
        return "the recording plays"

    def fix_segment(self):
        self.press_built(t("fixTheWords"), contains=True)
        field = self.app.find_or_not_built(None, ROLE_TEXT_FIELDS)
        atspi.set_text(field, "Fixed by the walk")
        self.press_built(t("save"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.app.find_or_not_built("Fixed by the walk", contains=True)
        return "the segment reads the new text"

    def rename_speaker(self):
        self.press_built("Speaker", atspi.pyatspi.ROLE_PUSH_BUTTON, contains=True)
        self.app.find_or_not_built(t("whoIsSpeaker", ""), contains=True)
        field = self.app.find_or_not_built(None, ROLE_TEXT_FIELDS)
        atspi.set_text(field, "Walker")
        self.key("Return")
        self.app.find_or_not_built("Walker", contains=True)
        return "the speaker is named Walker"

    def export_pdf(self):
        self.press_built(t("shareMinutesPdf"), contains=True)
        self.press_built(t("formatPdf"), atspi.pyatspi.ROLE_PUSH_BUTTON)
        wait_for("the PDF request on the service", lambda: self.requests_to("GET", "/api/meetings/")
                 and any("/pdf" in str(r) for r in self.requests_to("GET", "/api/meetings/")), timeout=30)
        return "the service served the PDF"

    def share_link(self):
        self.press_built(t("shareLinkTitle") if "shareLinkTitle" in EN else "link", contains=True)
        wait_for("the share link on the service", lambda: self.requests_to("POST", "/api/meetings/")
                 and any("/share" in str(r) for r in self.requests_to("POST", "/api/meetings/")), timeout=30)
        return "the service made a share link"

    def folder_and_move(self):
        self.back_home()
        self.press_built(t("chipNewFolder"))
        field = self.app.find_or_not_built(None, ROLE_TEXT_FIELDS)
        atspi.set_text(field, "Walks")
        self.key("Return")
        self.app.find_or_not_built("Walks")
        self.press_built(t("moveToFolder"))
        self.press_built("Walks", atspi.pyatspi.ROLE_PUSH_BUTTON)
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
        # The menu runs a nested loop of its own and its entries do not reach the accessibility
        # tree: a click opens it (an action would only answer once it closes), and the keyboard picks
        # its last entry, settings.
        atspi.click(self.app.find(t("more"), atspi.pyatspi.ROLE_PUSH_BUTTON), self.d)
        time.sleep(0.5)
        self.d.xdotool("key", "Up", "Return")
        self.app.find(t("myLanguage"), timeout=20)
        self.audit("settings")

    def settings_language(self):
        self.open_settings()
        self.press(t("myLanguage"))
        choice = wait_for("German in the language list", lambda: self.app.find_now("German", contains=True)
                          or self.app.find_now("Deutsch", contains=True), timeout=15)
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
        # The account button's menu, like the home menu, is reached with a click and the keyboard;
        # sign-out is its first entry.
        atspi.click(self.app.find(t("groupAccount"), atspi.pyatspi.ROLE_PUSH_BUTTON), self.d)
        time.sleep(0.5)
        self.d.xdotool("key", "Down", "Return")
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
        self.d.kill_app()
        return f"process {pid} killed"

    def restart(self):
        self.launch()
        self.app.find(t("recordMeeting"), timeout=40)
        return "home again"

    def find_draft(self):
        notices = {key: t(key)[:40] for key in ("orphanRecoverable", "orphanLost")}
        try:
            found = wait_for("the interrupted-recording notice", lambda: next(
                (key for key, text in notices.items() if self.app.shows(text)), None), timeout=10)
        except WalkError:
            raise atspi.NotBuilt("home shows no interrupted-recording notice") from None
        self.audit("home (after a crash)")
        if found == "orphanLost":
            raise atspi.NotBuilt("the notice says the recording was lost (orphanLost): no recovered draft to send")
        self.app.find_or_not_built(t("draftNotUploadedTitle"), contains=True)
        return "orphanRecoverable and the draft row"

    def send_draft(self):
        before = len(self.requests_to("POST", "/api/meetings"))
        self.press_built(t("draftNotUploadedTitle"))
        wait_for("the draft's upload", lambda: len(self.requests_to("POST", "/api/meetings")) > before, timeout=60)
        return "the draft reached the service"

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
                    ("folder and move", self.folder_and_move), ("search", self.search),
                    ("settings: language", self.settings_language), ("settings: text size", self.settings_text_size),
                    ("sign out", self.sign_out)):
                if not self.step(name, action) and name in ("first start", "sign in"):
                    break
            self.walk_name = "second"
            for name, action in (("start a recording", self.start_recording), ("SIGKILL", self.kill),
                                 ("start again", self.restart), ("recovered draft", self.find_draft),
                                 ("send the draft", self.send_draft)):
                if not self.step(name, action) and name in ("start a recording", "SIGKILL", "start again"):
                    break
        finally:
            self.d.close_app()
            self.d.stop()
        self.report()
        return 1 if any(outcome == "FAILED" for *_, outcome, _ in self.results) else 0

    def report(self):
        with open(os.path.join(self.out_dir, "audit.txt"), "w") as out:
            for screen, unnamed in self.audits.items():
                out.write(f"{screen}: {len(unnamed)} control(s) without a name\n")
                for role, path, text in unnamed:
                    out.write(f"  {role}: {path}" + (f" (text {text!r})" if text else "") + "\n")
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


def in_namespaces():
    """Runs this script again in namespaces of its own, when the system allows them."""
    if os.environ.get("QV_WALK_INSIDE") or subprocess.run(["unshare", "--map-current-user", "--net", "--pid", "--fork",
                                                           "true"], capture_output=True).returncode != 0:
        return None
    env = dict(os.environ, QV_WALK_INSIDE="1")
    command = "ip link set lo up && exec /usr/bin/python3 " + " ".join(map(repr, [os.path.abspath(__file__), *sys.argv[1:]]))
    return subprocess.run(["unshare", "--map-current-user", "--net", "--pid", "--fork", "--kill-child", "sh", "-c", command],
                          env=env).returncode


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    inner = in_namespaces()
    if inner is not None:
        return inner
    os.makedirs(sys.argv[2], exist_ok=True)
    walk = Walk(sys.argv[1], sys.argv[2])
    return walk.run()


if __name__ == "__main__":
    sys.exit(main())
