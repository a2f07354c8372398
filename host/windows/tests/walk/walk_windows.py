#!/usr/bin/python3
"""Walks through the deployed Windows program under wine as a new user does: the first start,
signing in with the code, home, a recording from wine's microphone, Finish, the meeting turning
ready on the service, its minutes, and the token kept in wine's Credential Manager.

    walk_windows.py BIN_DIR SERVICE_PROGRAM OUT_DIR

BIN_DIR holds quorvanta.exe as it ships (data/app.dll beside it); SERVICE_PROGRAM is the native
local service. Wine offers no accessibility bridge to a Qt program, so the walk drives the window
with the keyboard and the mouse (xdotool) on a private X display and learns that a step is done
from the service's scripting routes. Every step leaves OUT_DIR/NN-step.png; a failing step names
itself and its screenshot. Runs itself in private user, network and process namespaces when it
can: the service port is then its own, and every process it started (wine's server too) ends
with it."""
import json
import math
import os
import re
import struct
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "quorvanta", "tests", "walk"))
import desktop as desk  # noqa: E402
import screenshot  # noqa: E402
from desktop import WalkError, wait_for  # noqa: E402

EMAIL = "wine.walker@example.com"
WINDOW_TITLE = "Quorvanta"
CREDENTIAL_TARGET = "Quorvanta/"  # the program's credentials are named "Quorvanta/<key>"
RECORDING_SECONDS = 8


class WineDesktop(desk.Desktop):
    """The Linux walk's desktop without the session bus and keyring (wine uses neither), plus a
    wine prefix of its own whose sound goes to the desktop's PulseAudio server."""

    def __init__(self, bin_dir, service_program, out_dir):
        super().__init__(bin_dir, out_dir, service_program)
        self.prefix = os.path.join(self.root, "wineprefix")
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                        WINEARCH="win64")

    def start(self):
        self._clear_out_dir()
        self._start_display()
        self._start_sound()
        self._start_service()
        self._start_wine()

    def _start_wine(self):
        with open(os.path.join(self.out_dir, "wineboot.log"), "wb") as log:
            subprocess.run(["wine", "wineboot", "--init"], env=self.env, stdout=log, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=180, check=True)
        # A crash ends the program with wine's backtrace in app.log instead of a dialog that waits.
        self.wine(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
                   "/d", "0", "/f"])
        self.wine(["wineserver", "-w"], timeout=120)

    def wine(self, argv, timeout=60):
        return subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)

    def launch(self, name="app"):
        # Of wine's diagnostics only its exceptions, which carry the program's own messages (Qt
        # writes them with OutputDebugString), unless QV_WALK_WINEDEBUG asks for others (e.g. "+mmdevapi").
        env = dict(self.env, WINEDEBUG=os.environ.get("QV_WALK_WINEDEBUG", "-all,warn+seh"))
        self.app = self._spawn(name, ["wine", os.path.join(self.bin_dir, "quorvanta.exe")], env=env, cwd=self.bin_dir)
        return self.app

    def stop(self):
        self.close_app()
        try:
            self.wine(["wineserver", "-k"], timeout=30)
        except subprocess.TimeoutExpired:
            pass
        super().stop()


class Window:
    """The program's top-level X window: clicks are given in its own coordinates."""

    def __init__(self, d):
        self.d = d
        ids = wait_for(f"a window named {WINDOW_TITLE!r}", lambda: self._search(), timeout=90, interval=0.5)
        self.id = ids[0]

    def _search(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$"], env=self.d.env,
                               capture_output=True, text=True)
        return found.stdout.split()

    def geometry(self):
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.id], env=self.d.env,
                               capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        wx, wy, _w, _h = self.geometry()
        self.d.xdotool("mousemove", wx + x, wy + y, "click", 1)

    def key(self, *keys):
        self.d.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.d.xdotool("type", "--delay", 40, text)


class Picture:
    """The screen's pixels, for finding what the window shows without an accessibility tree."""

    def __init__(self, d):
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", d.env["DISPLAY"]], env=d.env, check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout
        self.width, self.height, self.rows = screenshot_rows(screenshot.xwd_to_png(dump))

    def pixel(self, x, y):
        return tuple(self.rows[y][x * 3:x * 3 + 3])

    def colours(self, box):
        x0, y0, x1, y1 = box
        return {self.pixel(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)}

    def accent_bands(self, box, min_width=100):
        """The filled accent-coloured buttons in box, top to bottom, as (centre x, centre y, width):
        bands of rows that hold a run of at least min_width accent pixels (the lines of a button's
        label may interrupt a band)."""
        x0, y0, x1, y1 = box
        bands, current = [], None
        for y in range(max(y0, 0), min(y1, self.height)):
            best, best_end, run = 0, 0, 0
            for x in range(max(x0, 0), min(x1, self.width)):
                r, g, b = self.pixel(x, y)
                run = run + 1 if b > 200 and r < 140 and g < 140 and b - r > 90 else 0
                if run > best:
                    best, best_end = run, x
            if best >= min_width:
                # Text on the button breaks its rows for a few lines.
                if current and current[1] >= y - 16:
                    current[1] = y
                    current[2].append((best_end - best + 1, best_end))
                else:
                    current = [y, y, [(best_end - best + 1, best_end)]]
                    bands.append(current)
        result = []
        for top, bottom, runs in bands:
            if bottom - top < 12:
                continue  # a line, not a button
            left = min(start for start, _ in runs)
            right = max(end for _, end in runs)
            result.append(((left + right) // 2, (top + bottom) // 2, right - left + 1))
        return result


def screenshot_rows(png):
    """Width, height and RGB rows of a PNG as screenshot.py writes it (8-bit RGB, filter 0)."""
    width, height = struct.unpack(">II", png[16:24])
    data, at = b"", 8
    while at < len(png):
        size, kind = struct.unpack(">I4s", png[at:at + 8])
        if kind == b"IDAT":
            data += png[at + 8:at + 8 + size]
        at += 12 + size
    raw = zlib.decompress(data)
    stride = width * 3 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


class WineWalk:
    def __init__(self, bin_dir, service_program, out_dir):
        self.d = WineDesktop(bin_dir, service_program, out_dir)
        self.out_dir = out_dir
        self.window = None
        self.token = None
        self.meeting_id = None
        self.notes = []
        self.recorded = False
        self.requests_at_ready = 0

    def shot(self, name):
        """The screen after a step; a window going away while it is read fails one attempt."""
        label = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        for attempt in range(3):
            try:
                return self.d.shot(label)
            except subprocess.CalledProcessError as failure:
                self.d.shot_number -= 1
                if attempt == 2:
                    return f"(no screenshot: {failure})"
                time.sleep(0.5)

    def note(self, text):
        self.notes.append(text)

    # --- the service -------------------------------------------------------------------------------
    def admin(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{desk.SERVICE_PORT}{path}", data=data,
                                         headers={"X-Admin-Secret": self.d.admin_secret,
                                                  "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

    def as_user(self, path):
        request = urllib.request.Request(f"http://127.0.0.1:{desk.SERVICE_PORT}{path}",
                                         headers={"Authorization": f"Bearer {self.token}"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

    def requests(self, method, prefix):
        return [r for r in self.admin("/__admin/requests")["requests"]
                if r["method"] == method and r["target"].startswith(prefix)]

    @staticmethod
    def bearer(entry):
        return next((value[7:] for name, value in entry["headers"]
                     if name.lower() == "authorization" and value.startswith("Bearer ")), None)

    def bearer_tokens(self):
        """Every token the program sent (its device's and its account's)."""
        return {self.bearer(entry) for entry in self.admin("/__admin/requests")["requests"]} - {None}

    def bearer_after(self, request):
        """The token of the first request after request that carries one."""
        entries = self.admin("/__admin/requests")["requests"]
        later = entries[entries.index(request) + 1:] if request in entries else []
        return next((self.bearer(e) for e in later if self.bearer(e)), None)

    # --- the window ------------------------------------------------------------------------------
    def picture(self):
        for attempt in range(3):
            try:
                return Picture(self.d)
            except subprocess.CalledProcessError:
                if attempt == 2:
                    raise
                time.sleep(0.5)

    def window_box(self):
        if self.d.app.poll() is not None:
            raise WalkError(f"the program ended with code {self.d.app.returncode:#x} (its Qt messages are in app.log)")
        x, y, w, h = self.window.geometry()
        return x, y, x + w, y + h

    def window_colours(self):
        return self.picture().colours(self.window_box())

    def accent_button(self, what, timeout=30):
        """The lowest filled accent button in the window, once there is one, in window coordinates."""
        box = self.window_box()
        bands = wait_for(what, lambda: self.picture().accent_bands(box), timeout=timeout, interval=0.5)
        x, y, _width = bands[-1]
        return x - box[0], y - box[1]

    def settled_window(self, what, timeout=30):
        """Waits until two pictures of the window half a second apart are the same (sheets slide in)."""
        last = [None]

        def still():
            picture = self.picture()
            box = self.window_box()
            rows = [picture.rows[y][box[0] * 3:box[2] * 3] for y in range(box[1], box[3])]
            same, last[0] = rows == last[0], rows
            return same

        wait_for(what, still, timeout=timeout, interval=0.5)

    # --- the steps ---------------------------------------------------------------------------------
    def first_start(self):
        self.d.launch()
        self.window = Window(self.d)
        # The first frame: the window holds more than a blank fill.
        wait_for("the first frame in the window", lambda: len(self.window_colours()) > 8, timeout=90, interval=0.5)
        self.settled_window("the sign-in gate to settle")
        # A first start registers this device with the service.
        wait_for("the device's registration on the service", lambda: [
            r for r in self.requests("POST", "/api/register") if r["status"] == 200], timeout=30)
        x, y, w, h = self.window.geometry()
        return f"window {w}x{h} at {x},{y}; the device registered"

    def sign_in(self):
        # The gate's e-mail field (its place on the 460-pixel-wide window), then Return sends the code.
        self.window.click(226, 341)
        self.window.type(EMAIL)
        self.window.key("Return")
        code = wait_for(f"the sign-in code for {EMAIL} on the service", lambda: self.otp(), timeout=30)
        # The code field takes the focus once the code is sent.
        self.settled_window("the code step to settle")
        self.window.type(code)
        self.window.key("Return")
        verified = wait_for("the code's verification on the service", lambda: [
            r for r in self.requests("POST", "/api/auth/") if code in r["body"] and r["status"] == 200], timeout=30)
        # The token the service issued comes back with the program's next requests.
        self.token = wait_for("a request with the issued token", lambda: self.bearer_after(verified[-1]))
        owner = self.admin("/__admin/token", {"token": self.token})
        return f"code {code} verified ({verified[-1]['target']}); the program uses the token of {owner['user_id']}"

    def otp(self):
        try:
            return self.admin(f"/__admin/otp?email={urllib.parse.quote(EMAIL)}").get("code")
        except urllib.error.HTTPError:
            return None

    def home(self):
        # A new account is asked once which language its minutes are in: English, the first row.
        self.settled_window("the language question to settle")
        self.window.click(99, 183)
        wait_for("English as the minutes' language on the service", lambda: [
            r for r in self.requests("PATCH", "/api/me") if "English" in r["body"] and r["status"] == 200], timeout=20)
        # Then the privacy sheet, closed with its button.
        self.settled_window("the privacy sheet to settle")
        self.window.click(*self.accent_button("the privacy sheet's button"))
        self.settled_window("home to settle")
        return "the language asked and the privacy sheet closed"

    def dark_band(self):
        """The message bar the program raises at the bottom of its window, if it shows one."""
        picture = self.picture()
        x0, y0, x1, y1 = self.window_box()
        for y in range(y1 - 160, y1):
            run = best = 0
            for x in range(x0, x1):
                run = run + 1 if max(picture.pixel(x, y)) < 70 else 0
                best = max(best, run)
            if best > (x1 - x0) * 2 // 3:
                return y
        return None

    def record(self):
        """Record meeting, then either the recording page or the program's message that it could not
        start: wine's WASAPI has no loopback capture of the computer's sound, which the recording
        needs beside the microphone."""
        streams_before = self.sound_clients()
        x, y = self.accent_button("the record button")
        requests_before = len(self.admin("/__admin/requests")["requests"])
        self.window.click(x, y)
        # The recording page opens: it asks the service for the user's teams.
        wait_for("the recording page to open (its request for the teams)", lambda: any(
            entry["method"] == "GET" and entry["target"].startswith("/api/teams")
            for entry in self.admin("/__admin/requests")["requests"][requests_before:]), timeout=30, interval=0.5)

        def outcome():
            # The program's message that recording could not start, on the page below: it stays for
            # seconds, so every picture is looked at as it comes.
            if self.dark_band() is not None:
                return "refused"
            # The recording page, once it has settled and still shows: the record button's place holds
            # no narrow accent button any more.
            def home_button():
                bands = self.picture().accent_bands(self.window_box())
                return any(abs(by - self.window_box()[1] - y) < 6 and width < 300 for _bx, by, width in bands)

            if home_button():
                return None
            self.settled_window("the recording page to settle")
            return None if self.dark_band() is not None or home_button() else "recording"

        result = wait_for("the recording page or the program's message", outcome, timeout=30, interval=0.2)
        asked = self.sound_clients() - streams_before
        if result == "refused":
            self.recorded = False
            self.note("under wine the recording did not start: the program showed its message that it could not "
                      "start recording (wine 8's WASAPI gives no capture client on the loopback stream of the "
                      "speakers, and the computer's sound is required beside the microphone); the meeting goes to "
                      "the service through Import with a WAV of the microphone's tone instead")
            return "the program could not start recording under wine (see the note)"
        self.recorded = True
        time.sleep(RECORDING_SECONDS)  # the length of the recording itself, not a wait for an event
        return f"recording for {RECORDING_SECONDS} s; sound clients {sorted(asked)}"

    def sound_clients(self):
        listed = subprocess.run(["pactl", "list", "short", "clients"], env=self.d.env, capture_output=True, text=True)
        return {line.split()[0] for line in listed.stdout.splitlines() if line.strip()}

    def finish(self):
        if self.recorded:
            self.window.click(*self.accent_button("the Finish button"))
        else:
            self.import_tone()
        # The processing options: started at once with their button.
        self.settled_window("the processing options to settle")
        self.window.click(*self.accent_button("the processing options' Start button"))
        uploads = wait_for("the recording's upload on the service", lambda: [
            r for r in self.requests("POST", "/api/meetings") if r["status"] in (200, 201)], timeout=60)
        upload = self.admin("/__admin/upload")["upload"]
        self.meeting_id = upload["meeting_id"]
        # The service moves the recording into the meeting's folder.
        stored = [os.path.join(folder, name) for folder, _, names in os.walk(os.path.join(self.d.root, "service"))
                  for name in names if name.endswith(".wav") and self.meeting_id in folder]
        if not stored:
            raise WalkError(f"the upload of {self.meeting_id} holds no recording")
        strength = tone_strength(stored[0], desk.MICROPHONE_TONE_HZ)
        if strength < 20:
            raise WalkError(f"the uploaded recording does not hold the microphone's {desk.MICROPHONE_TONE_HZ} Hz "
                            f"tone (strength {strength:.1f})")
        return (f"{len(uploads)} upload(s); meeting {self.meeting_id} holds the {desk.MICROPHONE_TONE_HZ} Hz tone "
                f"(strength {strength:.0f})")

    def import_tone(self):
        """Import: wine's file dialog takes the path of a WAV of the microphone's tone."""
        path = os.path.join(self.d.root, "microphone-tone.wav")
        write_tone(path, desk.MICROPHONE_TONE_HZ, RECORDING_SECONDS)
        # The message bar covers the import button beside Record meeting until it goes; it stays
        # while the pointer rests on it.
        x0, y0, x1, _y1 = self.window_box()
        self.d.xdotool("mousemove", (x0 + x1) // 2, y0 + 300)
        wait_for("the program's message to go", lambda: self.dark_band() is None, timeout=45, interval=0.5)
        self.window.click(101, 829)
        wait_for("wine's file dialog", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Import a recording$"], env=self.d.env,
            capture_output=True).returncode == 0, timeout=30, interval=0.5)
        time.sleep(0.5)  # the dialog's file name field takes the focus once it is drawn
        self.window.type("Z:" + path.replace("/", "\\"))
        self.window.key("Return")

    def ready(self):
        def status():
            return self.as_user(f"/api/meetings/{self.meeting_id}").get("status")

        wait_for(f"meeting {self.meeting_id} to turn ready on the service", lambda: status() == "ready", timeout=90,
                 interval=0.5)
        self.requests_at_ready = len(self.admin("/__admin/requests")["requests"])
        # Home shows it: the program asked for the list after the service marked it ready.
        self.settled_window("home to settle")
        return f"meeting {self.meeting_id} is ready"

    def minutes(self):
        """The program opens the ready meeting: it fetches the meeting (its minutes) and the people in
        it after the service marked it ready, and is still running."""
        target = f"/api/meetings/{self.meeting_id}"

        def fetched_after_ready():
            entries = self.admin("/__admin/requests")["requests"][self.requests_at_ready:]
            return {e["target"] for e in entries if e["method"] == "GET" and e["status"] == 200} >= {
                target, target + "/participants"}

        wait_for(f"the program to open meeting {self.meeting_id} once ready", fetched_after_ready, timeout=60,
                 interval=0.5)
        self.settled_window("the minutes to settle")
        return f"the program opened the ready meeting {self.meeting_id}"

    def program_processes(self):
        """The running quorvanta.exe processes (the walk has a process namespace of its own)."""
        listed = subprocess.run(["pgrep", "-f", "quorvanta\\.exe"], capture_output=True, text=True)
        return [int(pid) for pid in listed.stdout.split()]

    def later_starts(self):
        """quorvanta.exe started again while it runs, once plain and once with a link: each later
        start hands over to the running copy and ends by itself, and the running copy takes the link."""
        running = self.program_processes()
        if len(running) != 1:
            raise WalkError(f"{len(running)} quorvanta.exe processes before the later starts: {running}")
        token = "walk-later-start"
        results = []
        for argument in (None, f"quorvanta://share/{token}"):
            argv = ["wine", os.path.join(self.d.bin_dir, "quorvanta.exe")] + ([argument] if argument else [])
            started = time.monotonic()
            later = self.d._spawn("later-start", argv, env=dict(self.d.env, WINEDEBUG="-all,warn+seh"),
                                  cwd=self.d.bin_dir)
            try:
                code = later.wait(timeout=60)
            except subprocess.TimeoutExpired:
                later.kill()
                raise WalkError(f"a later start {argument or '(no link)'} was still running after 60 s; "
                                f"quorvanta.exe processes: {self.program_processes()}")
            elapsed = time.monotonic() - started
            if code != 0:
                raise WalkError(f"a later start {argument or '(no link)'} ended with code {code:#x}")
            left = self.program_processes()
            if left != running:
                raise WalkError(f"after a later start the quorvanta.exe processes are {left}, not {running}")
            results.append(f"{argument or 'no link'}: ended by itself with 0 after {elapsed:.1f} s")
        # The running copy took the link: it asked the service for the shared meeting's preview.
        wait_for("the running copy to open the handed-over link", lambda: self.requests("GET", f"/api/shares/{token}"),
                 timeout=30, interval=0.5)
        if self.d.app.poll() is not None:
            raise WalkError(f"the running copy ended with code {self.d.app.returncode:#x}")
        # Its message (the link names no shared meeting) goes before the next step.
        x0, y0, x1, _y1 = self.window_box()
        self.d.xdotool("mousemove", (x0 + x1) // 2, y0 + 300)
        wait_for("the program's message to go", lambda: self.dark_band() is None, timeout=45, interval=0.5)
        return "; ".join(results) + "; the running copy asked for the linked share; one quorvanta.exe throughout"

    def token_stored(self):
        """The program's credentials are in wine's Credential Manager, and no file of the prefix holds
        a token the program used in plain text (as bytes, UTF-16 or the hex of a registry file)."""
        listed = self.d.wine(["wine", "reg", "query", "HKCU\\Software\\Wine\\Credential Manager", "/s"])
        names = [line.strip() for line in listed.stdout.decode(errors="replace").splitlines()
                 if line.startswith("HKEY_") and CREDENTIAL_TARGET in line]
        if not names:
            raise WalkError("wine's Credential Manager holds no credential of the program")
        tokens = self.bearer_tokens()
        # The registry reaches its files when wine's server ends: the program first, then the server.
        self.d.close_app()
        self.d.wine(["wineserver", "-k"], timeout=60)
        self.d.wine(["wineserver", "-w"], timeout=60)
        if not readable_in(self.d.prefix, {CREDENTIAL_TARGET}):
            raise WalkError("no file of the prefix names the program's credential: wine did not write its registry")
        found = readable_in(self.d.prefix, tokens)
        if found:
            self.note("wine's Credential Manager keeps the token readable as plain text: " + "; ".join(found) +
                      " (the program still uses the system's credential store)")
            return f"{len(names)} credential(s) in wine's store; the token is readable there (see the note)"
        return f"{len(names)} credential(s) in wine's store ({names[0]}); none of {len(tokens)} token(s) readable " \
               "in any file of the prefix"

    def run(self):
        steps = (("first start", self.first_start), ("sign in", self.sign_in), ("home", self.home),
                 ("record from wine's microphone", self.record), ("finish", self.finish),
                 ("meeting ready", self.ready), ("minutes", self.minutes),
                 ("later starts hand over and end", self.later_starts),
                 ("token in wine's Credential Manager", self.token_stored))
        self.d.start()
        failed = None
        try:
            for number, (name, action) in enumerate(steps, 1):
                # After a failure only the token's place is still worth knowing, once signed in.
                if failed and (self.token is None or action != self.token_stored):
                    continue
                started = time.monotonic()
                try:
                    detail, error = action() or "", None
                except Exception as failure:  # noqa: BLE001 - every failure names its step
                    detail, error = "", f"{type(failure).__name__}: {failure}"
                # The token's step ends the program itself, to have wine write its registry.
                if action != self.token_stored and self.d.app is not None and self.d.app.poll() is not None \
                        and "the program ended" not in (error or ""):
                    error = (error + "; " if error else "") + f"the program ended with code {self.d.app.returncode:#x}"
                shot = self.shot(name)
                if error:
                    failed = failed or f"step {number} ({name}) failed: {error}; screenshot {shot}"
                    print(f"step {number} ({name}) failed: {error}; screenshot {shot}", flush=True)
                    continue
                print(f"step {number} ({name}): ok ({time.monotonic() - started:.1f} s) {detail}; {shot}", flush=True)
                # QV_WALK_UNTIL names the last step to take (to run the first steps again and again).
                if name == os.environ.get("QV_WALK_UNTIL"):
                    break
        finally:
            self.d.stop()
        for note in self.notes:
            print(f"note: {note}")
        with open(os.path.join(self.out_dir, "notes.txt"), "w") as out:
            out.writelines(note + "\n" for note in self.notes)
        if failed:
            print(f"the walk FAILED at its first failing step: {failed}")
        return 1 if failed else 0


def readable_in(folder, secrets):
    """Where under folder a secret can be read: the file and the form it is kept in."""
    forms = {}
    for secret in secrets:
        raw = secret.encode()
        wide = secret.encode("utf-16-le")
        forms.update({raw: "as text", wide: "as UTF-16"})
        # Registry files write binary values as "hex:74,6f,..." broken over lines with "\\".
        forms.update({",".join(f"{b:02x}" for b in raw).encode(): "as registry hex",
                      ",".join(f"{b:02x}" for b in wide).encode(): "as registry hex of UTF-16"})
    found = []
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as data:
                content = data.read()
            flat = content.replace(b"\\\n  ", b"").replace(b"\\\r\n  ", b"").lower()
            for form, how in forms.items():
                if form in content or form.lower() in flat:
                    found.append(f"{os.path.relpath(path, folder)} ({how})")
                    break
    return found


def write_tone(path, hz, seconds, rate=48000):
    period = struct.pack(f"<{rate}h", *(int(8000 * math.sin(2 * math.pi * hz * i / rate)) for i in range(rate)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(period * seconds)


def tone_strength(path, hz):
    """How far the tone at hz stands above other frequencies in the WAV's last seconds (Goertzel)."""
    with wave.open(path) as recording:
        rate, channels = recording.getframerate(), recording.getnchannels()
        count = min(recording.getnframes(), rate * 4)
        recording.setpos(recording.getnframes() - count)
        samples = struct.unpack(f"<{count * channels}h", recording.readframes(count))[::channels]

    def power(f):
        coefficient = 2 * math.cos(2 * math.pi * f / rate)
        before = earlier = 0.0
        for sample in samples:
            before, earlier = sample + coefficient * before - earlier, before
        return before * before + earlier * earlier - coefficient * before * earlier

    return power(hz) / (max(power(f) for f in (300, 550, 1000)) + 1.0)




def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    inner = desk.in_namespaces(__file__, sys.argv[1:])
    if inner is not None:
        return inner
    return WineWalk(sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])).run()


if __name__ == "__main__":
    sys.exit(main())
