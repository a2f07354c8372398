#!/usr/bin/python3
"""Walks through the deployed Windows program under wine as a new user does: the first start,
signing in with the code, home, a recording from wine's microphone, Finish, the meeting turning
ready on the service, its minutes and transcript, the PDF, Word and Markdown exports saved through
the share chooser and wine's save dialog, the minutes' editor, search, ask, tasks, the self space,
people, teams, statistics, the minutes' language in settings, signing out and in again, later
starts, closing the window (the program ends, or waits in the notification area while a reminder
asked for waits) and Quit in the notification area, and the token kept in wine's Credential Manager.

    walk_windows.py BIN_DIR SERVICE_PROGRAM OUT_DIR

BIN_DIR holds quorvanta.exe as it ships (data/app.dll beside it); SERVICE_PROGRAM is the native
local service. Wine offers no accessibility bridge to a Qt program, so the walk drives the window
with the keyboard and the mouse (xdotool) on a private X display and learns that a step is done
from the service's scripting routes. Every step leaves OUT_DIR/NN-step.png; a failing step names
itself and its screenshot. Runs itself in private user, network and process namespaces when it
can: the service port is then its own, and every process it started (wine's server too) ends
with it. QV_WALK_HOLD=FOLDER keeps the desktop up after the steps and runs each NAME.py put into
FOLDER with the walk as `w` (to find the places of controls on a new screen)."""
import ctypes
import ctypes.util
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
        self.starts = 0  # of quorvanta.exe, each with its log
        self.app_log = "app.log"
        # Wine names a Windows file on the Unix side in the character set of the process's locale; a
        # locale the machine does not have leaves the C locale's ASCII, and then no file whose name
        # holds anything else (a subject's dash or accent) can be made. C.UTF-8 is always there (and
        # wine takes it for English).
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                        WINEARCH="win64", LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def start(self):
        self._clear_out_dir()
        self._start_display()
        self._start_sound()
        self._start_service()
        self._start_wine()

    def _start_wine(self):
        # A user's profile has these folders; wine links the prefix's to them.
        for folder in ("Documents", "Desktop"):
            os.makedirs(os.path.join(self.env["HOME"], folder), exist_ok=True)
        with open(os.path.join(self.out_dir, "wineboot.log"), "wb") as log:
            subprocess.run(["wine", "wineboot", "--init"], env=self.env, stdout=log, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=180, check=True)
        # A crash ends the program with wine's backtrace in that start's log (app.log, app-2.log...)
        # instead of a dialog that waits.
        self.wine(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
                   "/d", "0", "/f"])
        self.wine(["wineserver", "-w"], timeout=120)
        self._hold_desktop()

    def _hold_desktop(self):
        """Keeps the prefix's desktop (wine's explorer.exe) up for the whole walk and waits until it
        serves windows (tools/wine_desktop.sh says why): one program that does nothing (cmd waiting on
        a pipe that stays silent) uses it until stop(). A desktop that serves none (wine gave up on
        it) is started afresh, as tools/wine_desktop.sh does, until the limit."""
        probe = os.path.join(self.bin_dir, "wine_desktop_probe.exe")
        limit = int(os.environ.get("QV_WINE_DESKTOP_LIMIT", "180"))
        deadline = time.monotonic() + limit
        attempt = 0
        while True:
            attempt += 1
            self._release_desktop()
            self.wine(["wineserver", "-k"])
            self.wine(["wineserver", "-w"], timeout=120)
            self.desktop_holder = subprocess.Popen(["wine", "cmd.exe", "/c", "pause"], env=self.env,
                                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            # The probe's output is not read: a desktop the probe itself starts would hold the pipes
            # open for as long as it runs.
            try:
                if subprocess.run(["wine", probe], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=max(10, deadline - time.monotonic())).returncode == 0:
                    return
            except subprocess.TimeoutExpired:
                pass
            if time.monotonic() > deadline:
                self._release_desktop()
                raise WalkError(f"wine's desktop (explorer.exe) served no window in the prefix {self.prefix} "
                                f"on display {self.env.get('DISPLAY')} within {limit} s ({attempt} attempts)")
            print(f"wine's desktop did not start within wine's ten seconds (attempt {attempt}): starting it afresh",
                  file=sys.stderr)

    def _release_desktop(self):
        holder = getattr(self, "desktop_holder", None)
        if holder is None:
            return
        self.desktop_holder = None
        try:
            holder.stdin.close()
            holder.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            holder.kill()
            holder.wait()

    def wine(self, argv, timeout=60):
        return subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)

    def launch(self):
        """Starts quorvanta.exe; each start writes a log of its own: app.log, then app-2.log, app-3.log..."""
        self.starts += 1
        name = "app" if self.starts == 1 else f"app-{self.starts}"
        self.app_log = f"{name}.log"
        # Of wine's diagnostics only its exceptions, which carry the program's own messages (Qt
        # writes them with OutputDebugString), unless QV_WALK_WINEDEBUG asks for others (e.g. "+mmdevapi").
        env = dict(self.env, WINEDEBUG=os.environ.get("QV_WALK_WINEDEBUG", "-all,warn+seh"))
        self.app = self._spawn(name, ["wine", os.path.join(self.bin_dir, "quorvanta.exe")], env=env, cwd=self.bin_dir)
        return self.app

    def _clear_out_dir(self):
        super()._clear_out_dir()
        # The logs of an earlier walk's later starts, which this walk may not make.
        for old in os.listdir(self.out_dir):
            if old.startswith("app-") and old.endswith(".log"):
                os.remove(os.path.join(self.out_dir, old))

    def stop(self):
        self.close_app()
        self._release_desktop()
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
    """The screen's pixels, for finding what the window shows without an accessibility tree. The rows
    are taken apart only as they are asked for, and whole runs of a row are classified at once: a
    picture is taken and read many times a second while the walk waits for what comes and goes."""

    def __init__(self, d, screen=None, box=None):
        if screen is not None:
            self.width, self.height, self.rows = screen.grab(box)
            return
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", d.env["DISPLAY"]], env=d.env, check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout
        self.width, self.height, self.rows = xwd_rows(dump)

    def pixel(self, x, y):
        return tuple(self.rows[y][x * 3:x * 3 + 3])

    def colours(self, box):
        x0, y0, x1, y1 = box
        return {self.pixel(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)}

    def longest_run(self, y, x0, x1, kind):
        """The longest run of pixels of kind ("accent" or "dark") in row y between x0 and x1, as
        (length, last x)."""
        row = self.rows[y][x0 * 3:x1 * 3]
        red, green, blue = row[0::3], row[1::3], row[2::3]
        if kind == "dark":
            mask = _and(red.translate(_BELOW_70), green.translate(_BELOW_70), blue.translate(_BELOW_70))
        else:
            mask = bytearray(_and(red.translate(_BELOW_140), green.translate(_BELOW_140), blue.translate(_ABOVE_200)))
            # The pixels of a paler blue among them: blue must stand 90 above red.
            for found in re.finditer(b"\x01", bytes(mask)):
                at = found.start()
                if blue[at] - red[at] <= 90:
                    mask[at] = 0
        best = max(re.finditer(b"\x01+", bytes(mask)), key=lambda m: m.end() - m.start(), default=None)
        return (best.end() - best.start(), x0 + best.end() - 1) if best else (0, 0)

    def accent_bands(self, box, min_width=100):
        """The filled accent-coloured buttons in box, top to bottom, as (centre x, centre y, width):
        bands of rows that hold a run of at least min_width accent pixels (the lines of a button's
        label may interrupt a band)."""
        x0, y0, x1, y1 = box
        x0, x1 = max(x0, 0), min(x1, self.width)
        bands, current = [], None
        for y in range(max(y0, 0), min(y1, self.height)):
            best, best_end = self.longest_run(y, x0, x1, "accent")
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


def _table(test):
    return bytes(1 if test(value) else 0 for value in range(256))


_BELOW_70, _BELOW_140, _ABOVE_200 = _table(lambda v: v < 70), _table(lambda v: v < 140), _table(lambda v: v > 200)


def _and(*masks):
    """Byte-wise AND of masks of 0 and 1."""
    result = int.from_bytes(masks[0], "big")
    for mask in masks[1:]:
        result &= int.from_bytes(mask, "big")
    return result.to_bytes(len(masks[0]), "big")


def is_accent(pixel):
    """The program's accent colour (a strong blue) in a picture's pixel."""
    r, g, b = pixel
    return b > 200 and r < 140 and g < 140 and b - r > 90


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class XScreen:
    """The X display's root window read through Xlib in the walk's own process: a picture in tens of
    milliseconds, where xwd takes a second on a loaded machine (and a message stays four)."""

    _ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XDisplayWidth.argtypes = self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XSetErrorHandler(self._ignore_errors)  # a failed read is an answer, not the walk's end
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise WalkError(f"cannot open the X display {display}")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.width, self.height = self.x.XDisplayWidth(self.display, 0), self.x.XDisplayHeight(self.display, 0)

    def grab(self, box=None):
        """Width and height of the screen up to the box's far corner, and the rows of the box (the
        whole screen without one), each addressed by its place on the screen."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, self.width), min(y1, self.height)
        image = self.x.XGetImage(self.display, self.root, x0, y0, x1 - x0, y1 - y0, ctypes.c_ulong(-1).value, 2)
        if not image:
            raise subprocess.CalledProcessError(1, "XGetImage")
        try:
            got = image.contents
            if got.bits_per_pixel != 32 or got.byte_order != 0 or (got.red_mask, got.green_mask, got.blue_mask) != (
                    0xFF0000, 0xFF00, 0xFF):
                raise WalkError(f"an X image of {got.bits_per_pixel} bits per pixel the walk cannot read")
            data = ctypes.string_at(got.data, got.bytes_per_line * got.height)
            return x1, y1, XwdRows(data, 0, got.width, got.height, got.bytes_per_line, x0, y0)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))


class XwdRows:
    """The RGB rows of an xwd dump of Xvfb's 32-bit little-endian pixels (blue, green, red, pad),
    each taken apart when it is first asked for."""

    def __init__(self, dump, offset, width, height, bytes_per_line, left=0, top=0):
        self.dump, self.offset, self.width, self.height, self.stride = dump, offset, width, height, bytes_per_line
        self.left, self.top = left, top  # where the dump's first pixel is on the screen
        self.done = {}

    def __len__(self):
        return self.top + self.height

    def __getitem__(self, y):
        if y < self.top or y >= self.top + self.height:
            raise IndexError(y)
        row = self.done.get(y)
        if row is None:
            at = self.offset + (y - self.top) * self.stride
            line = self.dump[at:at + self.width * 4]
            converted = bytearray(self.width * 3)
            converted[0::3], converted[1::3], converted[2::3] = line[2::4], line[1::4], line[0::4]
            # Indexed by the place on the screen: what lies left of the dump reads as black.
            row = self.done[y] = bytes(self.left * 3) + bytes(converted)
        return row


def xwd_rows(dump):
    """Width, height and RGB rows of an xwd dump; Xvfb's 32-bit little-endian pixels (blue, green,
    red, pad) are taken apart by slicing, anything else through the PNG the screenshots use."""
    fields = struct.unpack(">25I", dump[:100])
    header_size, pixmap_format, width, height = fields[0], fields[2], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32 or byte_order != 0 or masks != (0xFF0000, 0xFF00, 0xFF):
        return screenshot_rows(screenshot.xwd_to_png(dump))
    return width, height, XwdRows(dump, header_size + ncolors * 12, width, height, bytes_per_line)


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
        self.screen = None  # the X display, read once the walk first looks at it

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
    def picture(self, box=None):
        """The pixels of box on the screen (the window's, without one)."""
        if self.screen is None:
            self.screen = XScreen(self.d.env["DISPLAY"])
        box = box or self.window_box()
        for attempt in range(3):
            try:
                return Picture(self.d, self.screen, box)
            except subprocess.CalledProcessError:
                if attempt == 2:
                    raise
                time.sleep(0.5)

    def window_box(self):
        if self.d.app.poll() is not None:
            raise WalkError(f"the program ended with code {self.d.app.returncode:#x} "
                            f"(its Qt messages are in {self.d.app_log})")
        if subprocess.run(["xdotool", "search", "--name", "^Wine Debugger$"], env=self.d.env,
                          capture_output=True).returncode == 0:
            raise WalkError(f"the program crashed: wine's debugger is up (the backtrace is in {self.d.app_log})")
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

    def wide_accent_button(self):
        """The lowest accent button as wide as a sheet (home's record button is narrower), in window
        coordinates, or None."""
        box = self.window_box()
        bands = [b for b in self.picture().accent_bands(box) if b[2] >= 300]
        return (bands[-1][0] - box[0], bands[-1][1] - box[1]) if bands else None

    def steady_wide_button(self, what, timeout=30):
        """The wide accent button once two pictures in a row show it in the same place (its sheet has
        risen), in window coordinates."""
        last = [None]

        def steady():
            button = self.wide_accent_button()
            same = button is not None and button == last[0]
            last[0] = button
            return button if same else None

        return wait_for(what + " to stay in place", steady, timeout=timeout, interval=0.2)

    def settled_window(self, what, timeout=30, top=0):
        """Waits until two pictures of the window half a second apart are the same (sheets slide in);
        top leaves out the window's first rows (a busy button spins in the app bar)."""
        last = [None]

        def still():
            picture = self.picture()
            box = self.window_box()
            rows = [picture.rows[y][box[0] * 3:box[2] * 3] for y in range(box[1] + top, box[3])]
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
        mark = self.mark()
        self.window.click(226, 341)
        self.window.type(EMAIL)
        self.window.key("Return")
        self.answered("the request for a sign-in code", r"POST /api/auth/otp/request 200", mark)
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

    def dark_band(self, picture=None):
        """The message bar the program raises at the bottom of its window, if it shows one: a row of
        its last 160 where dark pixels run over two thirds of the window's width."""
        x0, y0, x1, y1 = self.window_box()
        picture = picture or self.picture((x0, max(y1 - 160, y0), x1, y1))
        for y in range(max(y1 - 160, 0), min(y1, picture.height)):
            if picture.longest_run(y, x0, x1, "dark")[0] > (x1 - x0) * 2 // 3:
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
        # The recording page opens: it asks the service for the meeting templates or the user's teams
        # (a page refused at once may close before it asks for the teams).
        opened = wait_for("the recording page to open (its request for the templates or the teams)", lambda: next((
            requests_before + index for index, entry in enumerate(self.admin("/__admin/requests")["requests"][
                requests_before:]) if entry["method"] == "GET" and entry["target"].startswith(
                    ("/api/templates", "/api/teams"))), None), timeout=30, interval=0.3)
        # Either capture starts (its tracks appear in the recordings folder) or the page closes with the
        # program's message, and home, back in front, loads its list again. The message stays four
        # seconds: every picture taken while waiting is looked at for it.
        message, looked = [], []

        def outcome():
            looked.append(time.monotonic())
            if self.dark_band() is not None:
                message.append(time.monotonic())
            later = self.admin("/__admin/requests")["requests"][opened + 1:]
            if any(e["method"] == "GET" and re.fullmatch(r"/api/meetings(\?.*)?", e["target"]) for e in later):
                return "refused"
            return "recording" if self.recording_files() else None

        result = wait_for("the recording's tracks or home again with the program's message", outcome, timeout=30,
                          interval=0.1)
        if result == "refused" and not message:
            # Home's list is asked for as the message shows: it is still up for a few seconds.
            ends = time.monotonic() + 3
            while not message and time.monotonic() < ends:
                looked.append(time.monotonic())
                if self.dark_band() is not None:
                    message.append(time.monotonic())
            if not message:
                gaps = [later - earlier for earlier, later in zip(looked, looked[1:])]
                raise WalkError(f"the recording page closed without the program's message ({len(looked)} pictures "
                                f"in {looked[-1] - looked[0]:.1f} s, at most {max(gaps, default=0):.2f} s apart)")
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

    def recording_files(self):
        """The files of a recording in the user's Documents\\recordings that hold sound."""
        return [path for folder in self.documents_folders() for path in glob_files(os.path.join(folder, "recordings"))
                if os.path.getsize(path) > 4096]

    def documents_folders(self):
        """The user's Documents: the prefix's folder, or the home's it links to."""
        users = os.path.join(self.d.prefix, "drive_c", "users")
        folders = [os.path.join(self.d.env["HOME"], "Documents")] + [
            os.path.join(users, user, "Documents") for user in os.listdir(users)]
        return sorted({os.path.realpath(folder) for folder in folders if os.path.isdir(folder)})

    def sound_clients(self):
        listed = subprocess.run(["pactl", "list", "short", "clients"], env=self.d.env, capture_output=True, text=True)
        return {line.split()[0] for line in listed.stdout.splitlines() if line.strip()}

    def finish(self):
        if self.recorded:
            self.window.click(*self.accent_button("the Finish button"))
        else:
            self.import_tone()
        # The processing options (a sheet whose Start button spans it), started at once with their
        # button; when the program remembers them it sends the recording straight away.
        def uploaded():
            return [r for r in self.requests("POST", "/api/meetings") if r["status"] in (200, 201)]

        def options_or_upload():
            if uploaded():
                return "uploaded"
            return "options" if self.wide_accent_button() else None

        if wait_for("the processing options or the recording's upload", options_or_upload, timeout=60,
                    interval=0.5) == "options":
            button = self.steady_wide_button("the processing options' Start button")
            if not uploaded():
                self.window.click(*button)
        uploads = wait_for("the recording's upload on the service", uploaded, timeout=60)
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
        dialog = wait_for("wine's file dialog", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Import a recording$"], env=self.d.env,
            capture_output=True, text=True).stdout.split(), timeout=30, interval=0.3)
        self.keyboard_to(dialog, "wine's file dialog")
        self.window.type("Z:" + path.replace("/", "\\"))
        self.window.key("Return")

    def ready(self):
        wait_for(f"meeting {self.meeting_id} to turn ready on the service", self.ready_line, timeout=90, interval=0.5)
        self.settled_window("the window to settle")
        return f"meeting {self.meeting_id} is ready"

    def ready_line(self):
        """The place in the service's log where it marked the meeting ready (its request lines are in
        the order it answered them), or None."""
        lines = list(self.d.service_lines)
        return next((index + 1 for index, line in enumerate(lines) if line.endswith(f"meeting {self.meeting_id} is ready")),
                    None)

    def answered_since(self, mark):
        """The "METHOD target status" of the requests the service answered after its log line mark."""
        lines = list(self.d.service_lines)[mark:]
        return [line.split("] ", 1)[1] for line in lines if line.startswith("[quorvanta-service] ")
                and re.match(r"\[quorvanta-service\] [A-Z]+ /", line)]

    def minutes(self):
        """The program opens the ready meeting: it fetches the meeting (its minutes) and the people in
        it after the service marked it ready, and is still running."""
        target = f"/api/meetings/{self.meeting_id}"
        wanted = {f"GET {target} 200", f"GET {target}/participants 200"}
        wait_for(f"the program to open meeting {self.meeting_id} once ready",
                 lambda: set(self.answered_since(self.ready_line())) >= wanted, timeout=60, interval=0.5)
        self.settled_window("the minutes to settle")
        return f"the program opened the ready meeting {self.meeting_id}"

    # --- moving about ------------------------------------------------------------------------------
    # Places in the 452-pixel-wide window: the app bar's buttons (home: search, ask, tasks, menu; a
    # meeting: ask, star, edit, search, language, share, menu) and the meeting's tabs.
    HOME_SEARCH, HOME_ASK, HOME_TASKS, HOME_MENU = (304, 32), (343, 32), (383, 32), (424, 32)
    SELF_BUTTON = (350, 828)
    MEETING_EDIT, MEETING_SHARE = (263, 32), (384, 32)
    TAB_MINUTES, TAB_TRANSCRIPT = (112, 82), (338, 82)
    # Settings: the account's menu button, the minutes' language row; German in the languages.
    SETTINGS_ACCOUNT_MENU, SETTINGS_LANGUAGE, LANGUAGE_GERMAN = (398, 125), (200, 225), (200, 264)
    # Home's menu, in its order (Down from the top reaches each).
    MENU = ("teams", "people", "statistics", "settings")

    def mark(self):
        return len(self.d.service_lines)

    def answered(self, what, pattern, mark, timeout=30):
        """Waits for the service to answer a request matching pattern ("METHOD target status") after
        its log line mark, and returns that line."""
        found = re.compile(pattern)
        return wait_for(what, lambda: next((line for line in self.answered_since(mark) if found.fullmatch(line)), None),
                        timeout=timeout, interval=0.3)

    def rows_of(self, box=None):
        x0, y0, x1, y1 = box or self.window_box()
        picture = self.picture((x0, y0, x1, y1))
        return [picture.rows[y][x0 * 3:x1 * 3] for y in range(y0, y1)]

    def changed_window(self, what, before, timeout=30):
        """Waits until the window differs from the rows before, then until it settles."""
        wait_for(what, lambda: self.rows_of() != before, timeout=timeout, interval=0.3)
        self.settled_window(what + " to settle")

    def on_home(self):
        """Home shows, with nothing over it: the logo (an accent square) leads its app bar, where other
        pages have a back arrow, and no scrim dims that bar."""
        picture = self.picture()
        x0, y0, _x1, _y1 = self.window_box()
        accent = sum(1 for y in range(y0 + 16, y0 + 48, 2) for x in range(x0 + 18, x0 + 50, 2)
                     if is_accent(picture.pixel(x, y)))
        return accent > 120 and max(picture.pixel(x0 + 200, y0 + 10)) >= 200

    def back_home(self, what):
        """Escape until home shows: each Escape closes one page or sheet, which the window shows."""
        for _ in range(4):
            if self.on_home():
                break
            before = self.rows_of()
            self.window.key("Escape")
            self.changed_window(f"the window to change after Escape ({what})", before, timeout=20)
        else:
            if not self.on_home():
                raise WalkError(f"Escape does not bring home back ({what})")
        self.settled_window("home to settle")

    def keyboard_to(self, windows, what):
        """Keys go to one of windows from now on. With no window manager the X focus follows the
        pointer, so the pointer is put over the window's top edge and the walk waits until X reports
        it there; wine hands the keys to the control that has the window's focus."""
        window = windows[0]
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.d.env,
                               capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in shell.split())
        self.d.xdotool("mousemove", int(values["X"]) + int(values["WIDTH"]) // 2, int(values["Y"]) + 8)

        def under_pointer():
            shell = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.d.env, capture_output=True,
                                   text=True).stdout
            return dict(line.split("=", 1) for line in shell.split()).get("WINDOW") in windows

        wait_for(f"the pointer over {what}", under_pointer, timeout=20, interval=0.2)

    def top_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=self.d.env,
                               capture_output=True, text=True)
        return set(found.stdout.split())

    def window_name(self, window_id):
        return subprocess.run(["xdotool", "getwindowname", window_id], env=self.d.env, capture_output=True,
                              text=True).stdout.strip()

    def new_window(self, what, before, timeout=30):
        """A visible window that was not there before (a dialog, a menu), once it is drawn."""
        found = wait_for(what, lambda: sorted(self.top_windows() - before), timeout=timeout, interval=0.3)
        return found[0]

    # --- the meeting -------------------------------------------------------------------------------
    def transcript(self):
        """The Transcript tab shows the meeting's segments; Minutes comes back."""
        before = self.rows_of()
        self.window.click(*self.TAB_TRANSCRIPT)
        self.changed_window("the transcript tab", before)
        transcript = self.rows_of()
        if transcript == before:
            raise WalkError("the Transcript tab changed nothing")
        self.shot("transcript")
        self.window.click(*self.TAB_MINUTES)
        self.changed_window("the minutes tab again", transcript)
        return "the Transcript tab showed the segments; Minutes came back"

    def sheet_up(self):
        """A sheet or dialog of the program is open: its scrim dims the app bar."""
        x0, y0, _x1, _y1 = self.window_box()
        return max(self.picture().pixel(x0 + 200, y0 + 10)) < 200

    def files_saved(self, suffix):
        """The files with suffix in the user's Documents."""
        return {os.path.realpath(os.path.join(folder, name)) for folder in self.documents_folders()
                for name in os.listdir(folder) if name.lower().endswith(suffix)}

    def export(self, label, row, route, suffix, magic):
        """Share, the row of the format (the sheet's rows in order: WhatsApp, team, PDF, Word,
        Markdown, ...; the first has the focus), its sections sheet's button, the file from the
        service, then the chooser's first choice for a file, "Save a copy", and wine's save dialog
        (titled with the subject) taking the suggested name: the file lands in the user's Documents."""
        files_before = self.files_saved(suffix)
        # The message of the export before ("Saved to …") goes first: a message seen after the save
        # dialog is then this export's own.
        wait_for("the earlier export's message to go", lambda: self.dark_band() is None, timeout=30, interval=0.3)
        mark = self.mark()
        self.window.click(*self.MEETING_SHARE)
        wait_for("the share sheet", self.sheet_up, timeout=20, interval=0.3)
        self.settled_window("the share sheet to settle")
        self.window.key(*(["Tab"] * row), "Return")
        # The sections going into the file: a sheet with a wide button.
        wait_for(f"the sheet of the sections of the {label}", self.wide_accent_button, timeout=20, interval=0.3)
        self.settled_window("the sections sheet to settle")
        windows = self.top_windows()
        self.window.click(*self.steady_wide_button(f"the button of the sheet of the sections of the {label}"))
        served = self.answered(f"the {label} from the service",
                               rf"GET /api/meetings/{self.meeting_id}/{route}(\?\S*)? 200", mark)
        # The chooser (no wide button; the share button spins in the app bar until it is done), with
        # the focus on "Save a copy" (a file offers no Copy).
        wait_for("the share chooser", lambda: self.sheet_up() and not self.wide_accent_button(), timeout=30,
                 interval=0.3)
        self.settled_window("the share chooser to settle", top=100)
        self.window.key("Return")
        dialog = self.new_window("wine's save dialog", windows)
        title = self.window_name(dialog)
        meeting = self.as_user(f"/api/meetings/{self.meeting_id}").get("title", "")
        if meeting not in title:
            raise WalkError(f"the save dialog is titled {title!r}, not with the meeting's subject")
        self.keyboard_to([dialog], "wine's save dialog")
        self.window.key("Return")

        def outcome():
            # The message first: "Saved to" comes once the file is there, so a file looked for after
            # seeing a message is found if the message was that one.
            message = dialog not in self.top_windows() and self.dark_band() is not None
            saved = [p for p in self.files_saved(suffix) - files_before if os.path.getsize(p) > 0]
            if saved:
                return saved
            return "message" if message else None

        saved = wait_for(f"the {label} saved in Documents, or the program's message", outcome, timeout=30,
                         interval=0.3)
        if saved == "message":
            raise WalkError(f"the program could not save the copy of the {label} (its message shows)")
        with open(saved[0], "rb") as copy:
            if not copy.read(len(magic)).startswith(magic):
                raise WalkError(f"{saved[0]} is not a {label}")
        wait_for("the save dialog to close", lambda: dialog not in self.top_windows(), timeout=20, interval=0.3)
        x0, y0, x1, _y1 = self.window_box()
        self.d.xdotool("mousemove", (x0 + x1) // 2, y0 + 300)  # the keys go to the program's window again
        self.settled_window("the meeting to settle", top=100)
        return f"{served.split()[1]} served; saved through the dialog {title!r} as {os.path.basename(saved[0])}"

    def export_pdf(self):
        return self.export("PDF", 2, "pdf", ".pdf", b"%PDF")

    def export_word(self):
        return self.export("Word document", 3, "docx", ".docx", b"PK")

    def export_markdown(self):
        return self.export("Markdown file", 4, "md", ".md", b"")

    def edit_minutes(self):
        """The minutes' editor opens from the app bar and Escape leaves it unchanged."""
        before = self.rows_of()
        self.window.click(*self.MEETING_EDIT)
        self.changed_window("the minutes' editor", before)
        self.shot("editor")
        editor = self.rows_of()
        self.window.key("Escape")
        self.changed_window("the meeting after the editor", editor)
        return "opened from the app bar, left with Escape"

    def leave_meeting(self):
        self.back_home("the meeting")
        return "Escape went back home"

    # --- home's screens ----------------------------------------------------------------------------
    def visit(self, what, opening, pattern, then=None):
        """Opens a screen from home, waits for its request to the service, and leaves it with Escape."""
        self.back_home(f"before {what}")
        mark = self.mark()
        before = self.rows_of()
        opening()
        if then:
            self.changed_window(what, before)
            then()
        line = self.answered(f"{what}'s request to the service", pattern, mark)
        self.settled_window(f"{what} to settle")
        self.shot(what)
        self.back_home(what)
        return f"{line}; left with Escape"

    def open_menu_entry(self, entry):
        """Home's menu (a popup in the window, its first entry with the focus): Down to the entry, Return."""
        before = self.rows_of()
        self.window.click(*self.HOME_MENU)
        self.changed_window("home's menu", before, timeout=15)
        self.window.key(*(["Down"] * self.MENU.index(entry)), "Return")

    def search(self):
        word = "Launch"
        return self.visit("search", lambda: self.window.click(*self.HOME_SEARCH),
                          r"GET /api/search 200", then=lambda: (self.window.type(word),
                                                                             self.window.key("Return")))

    def ask(self):
        return self.visit("ask", lambda: self.window.click(*self.HOME_ASK), r"POST /api/ask 200",
                          then=lambda: (self.window.type("What did we decide?"), self.window.key("Return")))

    def tasks(self):
        return self.visit("tasks", lambda: self.window.click(*self.HOME_TASKS), r"GET /api/tasks\S* 200")

    def self_space(self):
        return self.visit("self space", lambda: self.window.click(*self.SELF_BUTTON), r"GET /api/self\S* 200")

    def people(self):
        return self.visit("people", lambda: self.open_menu_entry("people"), r"GET /api/people\S* 200")

    def teams(self):
        return self.visit("teams", lambda: self.open_menu_entry("teams"), r"GET /api/teams\S* 200")

    def statistics(self):
        return self.visit("statistics", lambda: self.open_menu_entry("statistics"), r"GET /api/stats\S* 200")

    # --- settings and the account --------------------------------------------------------------------
    def open_settings(self):
        self.back_home("before settings")
        before = self.rows_of()
        self.open_menu_entry("settings")
        self.changed_window("settings", before)

    def settings_language(self):
        """Settings' minutes language: its row opens the list of languages (in the order of an English
        system: English, Spanish, French, German, ...), German picked there reaches the service."""
        self.open_settings()
        before = self.rows_of()
        self.window.click(*self.SETTINGS_LANGUAGE)
        self.changed_window("the languages", before)
        self.shot("languages")
        mark = self.mark()
        self.window.click(*self.LANGUAGE_GERMAN)
        self.answered("the language on the service", r"PATCH /api/me 200", mark)
        wait_for("German as the minutes' language on the service",
                 lambda: self.as_user("/api/me").get("preferred_language") == "German", timeout=20, interval=0.3)
        self.settled_window("settings to settle")
        return "the minutes come out in German"

    def sign_out(self):
        """The account's menu button in settings: its first entry (with the focus) signs out."""
        self.open_settings()
        mark = self.mark()
        before = self.rows_of()
        self.window.click(*self.SETTINGS_ACCOUNT_MENU)
        self.changed_window("the account's menu", before, timeout=15)
        self.window.key("Return")
        self.answered("the sign-out on the service", r"POST /api/auth/signout 200", mark)
        self.settled_window("the sign-in gate to settle")
        return "signed out: the service ended the session"

    def sign_in_again(self):
        old = self.token
        result = self.sign_in()
        if self.token == old:
            raise WalkError("the program kept the token it signed out with")
        self.settled_window("home to settle")
        wait_for("home", self.on_home, timeout=30, interval=0.5)
        return result

    def program_processes(self):
        """The running quorvanta.exe processes of this walk's wine prefix (other walks, and other
        programs of the machine, run beside it and are seen in /proc)."""
        wanted = f"WINEPREFIX={self.d.prefix}".encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    argv = cmdline.read().split(b"\0")
                if not any(re.search(rb"(^|[\\/])quorvanta\.exe$", arg, re.IGNORECASE) for arg in argv[:2]):
                    continue
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if wanted in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue  # ended meanwhile, or not ours to read
        return sorted(found)

    def later_starts(self):
        """quorvanta.exe started again while it runs, once plain and once with a link: each later
        start hands over to the running copy and ends by itself without a window of its own, and the
        running copy takes the link. (That the running copy's window comes back when minimised is
        for the host's window test: this display has no window manager to minimise it.)"""
        running = self.program_processes()
        if len(running) != 1:
            raise WalkError(f"{len(running)} quorvanta.exe processes before the later starts: {running}")
        token = "walk-later-start"
        results = []
        named = lambda: subprocess.run(["xdotool", "search", "--name", f"^{WINDOW_TITLE}$"],
                                       env=self.d.env, capture_output=True, text=True).stdout.split()
        windows = named()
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
            if named() != windows:
                raise WalkError(f"a later start left windows named {WINDOW_TITLE!r}: {named()}, before {windows}")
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

    # --- closing the window -------------------------------------------------------------------------
    def reminders_waiting(self):
        """The reminders the program keeps waiting (its reminders file in the prefix's profile), as
        (key, kind) pairs; none while there is no file."""
        found = []
        for path in glob_files(os.path.join(self.d.prefix, "drive_c", "users")):
            if os.path.basename(path) != "reminders.json":
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    kept = json.load(f)
            except (OSError, ValueError):
                continue  # being written
            entries = kept.get("reminders", []) if isinstance(kept, dict) else kept
            found += [(e.get("key"), e.get("kind")) for e in entries if isinstance(e, dict)]
        return found

    def close_window(self):
        """Closes the window as the user does: Alt+F4 on it (the system's close, WM_CLOSE)."""
        self.d.xdotool("mousemove", *self.window_middle())
        self.window.key("alt+F4")

    def window_middle(self):
        x0, y0, x1, y1 = self.window_box()
        return (x0 + x1) // 2, (y0 + y1) // 2

    def expect_program_ended(self, app, after):
        """The program `app` ends with 0 within a minute of `after`, and no quorvanta.exe is left."""
        try:
            code = app.wait(timeout=60 * desk.TIME_SCALE)
        except subprocess.TimeoutExpired:
            raise WalkError(f"the program still ran 60 s after {after}; "
                            f"quorvanta.exe processes: {self.program_processes()}")
        if code != 0:
            raise WalkError(f"the program ended with code {code:#x} after {after}")
        wait_for("no quorvanta.exe left", lambda: not self.program_processes(), timeout=30, interval=0.5)

    def start_again(self):
        """Starts quorvanta.exe again after it ended; it opens signed in, on home."""
        self.d.launch()
        self.window = Window(self.d)
        wait_for("the first frame in the window", lambda: len(self.window_colours()) > 8, timeout=90, interval=0.5)
        self.settled_window("home to settle")
        wait_for("home", self.on_home, timeout=30, interval=0.5)

    def close_with_due_dates(self):
        """The minutes' tasks have due dates: the task list has timed their 9 am reminders, which the
        user did not ask for. Closing the window then ends the program (the reminders come while it
        runs, or at its next start); it is started again for the steps after."""
        self.back_home("before closing the window")
        waiting = wait_for("the due dates' reminders in the reminders file",
                           lambda: [r for r in self.reminders_waiting() if r[1] == "dated"], timeout=30, interval=0.5)
        asked = [r for r in self.reminders_waiting() if r[1] == "asked"]
        if asked:
            raise WalkError(f"reminders the user did not ask for are kept as asked for: {asked}")
        app = self.d.app
        self.close_window()
        self.expect_program_ended(app, f"its window was closed with only due dates' reminders waiting ({waiting})")
        left = [r for r in self.reminders_waiting() if r[1] == "dated"]
        if not left:
            raise WalkError("the due dates' reminders went with the program")
        self.start_again()
        return f"{len(waiting)} due date reminder(s) waiting; closing ended the program with 0; started again on home"

    # The task list: its third task (the one without a due date) and, in the time picker, Save.
    TASK_THIRD, TIME_SAVE = (200, 305), (364, 465)

    def preference(self, name):
        """A preference's value as the program keeps it (its settings file in the prefix's profile)."""
        for path in glob_files(os.path.join(self.d.prefix, "drive_c", "users")):
            if not path.endswith(os.path.join("Haldricor", "Quorvanta.ini")):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith(name + "="):
                        return line.split("=", 1)[1].strip()
        return None

    def tray_windows(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Wine System Tray"], env=self.d.env,
                              capture_output=True, text=True).stdout.split()

    def close_with_asked_reminder(self):
        """"Remind me" on a task, for tomorrow at the next full hour: closing the window then leaves the
        program running in the notification area (its icon in wine's tray), saying so the first time,
        and a later start brings the window back."""
        self.back_home("before the task list")
        before = self.rows_of()
        self.window.click(*self.HOME_TASKS)
        self.changed_window("the task list", before)
        self.settled_window("the task list to settle")
        before = self.rows_of()
        self.window.click(*self.TASK_THIRD)
        self.changed_window("the task's actions", before)
        self.settled_window("the task's actions to settle")
        # The sheet opens on its first action: Remind me is the fourth of a task without a due date.
        before = self.rows_of()
        self.window.key("Tab", "Tab", "Tab", "Return")
        self.changed_window("the reminder's day", before)
        self.settled_window("the day picker to settle")
        before = self.rows_of()
        self.window.key("Right", "Return")  # tomorrow
        self.changed_window("the reminder's time", before)
        self.settled_window("the time picker to settle")
        self.window.click(*self.TIME_SAVE)
        asked = wait_for("the asked-for reminder in the reminders file",
                         lambda: [r for r in self.reminders_waiting() if r[1] == "asked"], timeout=30, interval=0.5)
        self.back_home("the task list")
        self.close_window()
        wait_for("the window to go", lambda: not self.window._search(), timeout=30, interval=0.5)
        wait_for("the program's icon in the notification area", self.tray_windows, timeout=30, interval=0.5)
        wait_for("the program to record that it told how to quit",
                 lambda: self.preference("told_stays_in_area") == "true", timeout=30, interval=0.5)
        self.shot("waiting in the notification area")
        if self.d.app.poll() is not None:
            raise WalkError(f"the program ended with code {self.d.app.returncode:#x} with a reminder asked for waiting")
        # Still there a while later, with the reminder waiting.
        time.sleep(3)
        if self.d.app.poll() is not None or self.program_processes() == []:
            raise WalkError("the program ended after its window closed with a reminder asked for waiting")
        later = self.d._spawn("later-start-back", ["wine", os.path.join(self.d.bin_dir, "quorvanta.exe")],
                              env=dict(self.d.env, WINEDEBUG="-all,warn+seh"), cwd=self.d.bin_dir)
        if later.wait(timeout=60 * desk.TIME_SCALE) != 0:
            raise WalkError(f"the later start ended with code {later.returncode:#x}")
        wait_for("the window back after a later start", self.window._search, timeout=30, interval=0.5)
        self.settled_window("home to settle")
        return f"reminder {asked[0][0]} asked for; closing left the program in the notification area and told so " \
               "(see the screenshot); a later start brought the window back"

    def quit_from_area(self):
        """With the reminder asked for still waiting, closing the window again leaves the program in
        the notification area; "Quit Quorvanta" in its icon's menu ends it with 0 (no copy left that
        a later start would hand over to). It is started again for the steps after."""
        self.back_home("before closing the window again")
        app = self.d.app
        self.close_window()
        wait_for("the window to go", lambda: not self.window._search(), timeout=30, interval=0.5)
        tray = wait_for("the program's icon in the notification area", self.tray_windows, timeout=30, interval=0.5)
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", tray[0]], env=self.d.env,
                               capture_output=True, text=True, check=True).stdout
        box = dict(line.split("=", 1) for line in shell.split())
        # The program's icon is the tray's only one, a square of the tray's height at its start; its
        # menu opens on the right button beside it, and Quit is its last entry.
        x, y = int(box["X"]) + int(box["HEIGHT"]) // 2, int(box["Y"]) + int(box["HEIGHT"]) // 2
        around = (max(x - 300, 0), max(y - 300, 0), min(x + 300, 1280), min(y + 300, 1024))  # the 1280x1024 screen
        self.d.xdotool("mousemove", x, y)
        before = self.rows_of(around)
        self.d.xdotool("click", 3)
        wait_for("the icon's menu", lambda: self.rows_of(around) != before, timeout=30, interval=0.3)
        shown = [None]

        def settled():
            now, shown[0] = shown[0], self.rows_of(around)
            return now == shown[0]
        wait_for("the icon's menu to settle", settled, timeout=30, interval=0.3)
        self.shot("the icon's menu")
        self.d.xdotool("key", "Up", "Return")
        self.expect_program_ended(app, "Quit Quorvanta in the notification area")
        self.start_again()
        return "Quit Quorvanta in the icon's menu ended the program with 0; started again on home"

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

    def hold(self):
        """QV_WALK_HOLD names a folder: the desktop stays up and each NAME.py put there is run with the
        walk as `w` (its printout goes to NAME.out), until a file named end appears."""
        folder = os.environ.get("QV_WALK_HOLD")
        if not folder:
            return
        import contextlib
        import io
        import traceback
        os.makedirs(folder, exist_ok=True)
        print(f"holding: scripts in {folder}", flush=True)
        while not os.path.exists(os.path.join(folder, "end")):
            for name in sorted(os.listdir(folder)):
                if not name.endswith(".py"):
                    continue
                path = os.path.join(folder, name)
                code = open(path).read()
                os.remove(path)
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    try:
                        exec(code, {"w": self, "desk": desk, "wait_for": wait_for, "time": time, "os": os,
                                    "subprocess": subprocess})
                    except Exception:  # noqa: BLE001
                        traceback.print_exc(file=out)
                with open(path[:-3] + ".out", "w") as result:
                    result.write(out.getvalue())
            time.sleep(0.3)

    def run(self):
        steps = (("first start", self.first_start), ("sign in", self.sign_in), ("home", self.home),
                 ("record from wine's microphone", self.record), ("finish", self.finish),
                 ("meeting ready", self.ready), ("minutes", self.minutes), ("transcript", self.transcript),
                 ("export a PDF", self.export_pdf), ("export a Word document", self.export_word),
                 ("export Markdown", self.export_markdown), ("edit the minutes", self.edit_minutes),
                 ("back home", self.leave_meeting), ("search", self.search), ("ask", self.ask),
                 ("tasks", self.tasks), ("self space", self.self_space), ("people", self.people),
                 ("teams", self.teams), ("statistics", self.statistics),
                 ("settings: language", self.settings_language), ("sign out", self.sign_out),
                 ("sign in again", self.sign_in_again),
                 ("later starts hand over and end", self.later_starts),
                 ("closing with only due dates ends the program", self.close_with_due_dates),
                 ("closing with a reminder asked for stays", self.close_with_asked_reminder),
                 ("quit from the notification area", self.quit_from_area),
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
            self.hold()
        finally:
            self.d.stop()
        for note in self.notes:
            print(f"note: {note}")
        with open(os.path.join(self.out_dir, "notes.txt"), "w") as out:
            out.writelines(note + "\n" for note in self.notes)
        if failed:
            print(f"the walk FAILED at its first failing step: {failed}")
        return 1 if failed else 0


def glob_files(folder):
    """Every file under folder (none when it is not there)."""
    return [os.path.join(parent, name) for parent, _, names in os.walk(folder) for name in names]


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
