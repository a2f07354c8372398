"""The walk's check that a due date alone does not keep the program running: with a notification
area on the walk's session bus (a small StatusNotifier watcher of the walk's own, so that the
program could stay there), the user moves a task's due date a day on and closes the window:
the program ends. Then, as the check's counterpart, a "Remind me" for tomorrow is confirmed
without "It shows while Quorvanta is open" (the program sees the notification area), and closing
the window now leaves the program running in the notification area, saying how to quit it.

    import walk_due_dates; walk_due_dates.run(walk)

run() takes the walk (walk.py's Walk) with the program running and the notification service of
walk_reminders on the bus; it leaves the program running again, signed in, on its home screen."""
import ctypes
import datetime
import json
import os
import re
import select
import subprocess
import sys

import walk_phase
from desktop import WalkError, wait_for

TASK = "Send the release notes to the team"  # the first action item of the local service's minutes


# A notification area as desktops offer it over D-Bus: it answers that a host shows the icons, and
# prints each icon that registers.
WATCHER = r'''
import sys
from gi.repository import Gio, GLib
XML = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""
items = []
def call(connection, sender, path, interface, method, args, invocation):
    if method == "RegisterStatusNotifierItem":
        items.append(args.unpack()[0])
        print("item", sender, args.unpack()[0], flush=True)
    invocation.return_value(None)
def get(connection, sender, path, interface, name):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[name]
def acquired(connection, name):
    print("ready", flush=True)
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/StatusNotifierWatcher", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, get, None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", 0, acquired, None)
GLib.MainLoop().run()
'''


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("message", XClientMessage), ("pad", ctypes.c_long * 24)]


class DueDates(walk_phase.Phase):
    def __init__(self, walk):
        self.walk = walk
        self.watcher = None
        self.watcher_lines = []

    def reminders_file(self):
        """The reminders the program keeps on disk. Its data folder lies under the hidden
        ~/.local/share, so it is walked (a glob's "**" passes over hidden folders)."""
        data = self.walk.d.env["XDG_DATA_HOME"]
        found = [os.path.join(folder, "reminders.json") for folder, _, names in os.walk(data) if "reminders.json" in names]
        if len(found) > 1:
            raise WalkError(f"more than one reminders file: {found}")
        if not found:
            return []
        with open(found[0], encoding="utf-8") as stored:
            return json.load(stored).get("reminders", [])

    def close_window(self):
        """The window's close button, as a window manager reports it: WM_DELETE_WINDOW."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.walk.d.app.pid)],
                               env=self.walk.d.env, capture_output=True, text=True, timeout=10)
        windows = [int(line) for line in found.stdout.split()]
        if not windows:
            raise WalkError("the program shows no window to close")
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.walk.d.env["DISPLAY"].encode())
        if not display:
            raise WalkError("the walk's display cannot be opened")
        try:
            protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            for window in windows:
                event = XEvent()
                event.message.type = 33  # ClientMessage
                event.message.window = window
                event.message.message_type = protocols
                event.message.format = 32
                event.message.data[0] = delete
                x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def watcher_line(self):
        """A line the notification area printed, without waiting for one."""
        if not select.select([self.watcher.stdout], [], [], 0.2)[0]:
            return None
        return self.watcher.stdout.readline().decode().strip() or None

    def open_task(self):
        """Opens the task's actions from the task list; answers the due date its row showed."""
        walk = self.walk
        pyatspi = self.atspi.pyatspi
        walk.back_home()
        walk.press(self.t("tasksFromAllMeetings"), pyatspi.ROLE_PUSH_BUTTON)
        row = walk.app.find(TASK, pyatspi.ROLE_LIST_ITEM, contains=True, timeout=20)
        due = self.task_due()
        self.atspi.click(row, walk.d)
        return due

    def pick_next_day(self, name):
        """The day picker, with the keyboard on its days: one day on from where it starts (today, or
        the date already set), then Save."""
        walk = self.walk
        pyatspi = self.atspi.pyatspi
        days = walk.app.find(name, pyatspi.ROLE_TABLE, timeout=10)
        x, y, width, height = self.atspi.extents(days)
        walk.d.xdotool("mousemove", x + width // 2, y - 4, "key", "Right")
        walk.press(self.t("save"), pyatspi.ROLE_PUSH_BUTTON, timeout=10)

    # --- the steps ---------------------------------------------------------------------------------
    def notification_area(self):
        walk = self.walk
        walk.d._spawn("tray", [sys.executable, "-c", WATCHER], stdout=subprocess.PIPE)
        self.watcher = walk.d.processes[-1][1]
        ready = self.watcher.stdout.readline().decode().strip()
        if ready != "ready":
            raise WalkError(f"the notification area did not start ({ready!r}); see tray.log")
        # The program looks for a notification area once: it starts again to find this one.
        walk.d.close_app()
        walk.launch()
        walk.app.find(self.t("recordMeeting"), timeout=40)
        return "org.kde.StatusNotifierWatcher on the session bus; the program started again"

    def task_due(self):
        """The due date the task's row shows ("due 22 Dec"), as a date on or after today, or None."""
        row = self.walk.app.find_now(TASK, self.atspi.pyatspi.ROLE_LIST_ITEM, contains=True)
        shown = re.search(r"due (\d{1,2}) ([A-Z][a-z]{2})", self.atspi.name_of(row) if row is not None else "")
        if not shown:
            return None
        today = datetime.date.today()
        month = datetime.datetime.strptime(shown.group(2), "%b").month
        day = datetime.date(today.year, month, int(shown.group(1)))
        return day if day >= today else day.replace(year=today.year + 1)

    def due_moved(self):
        walk = self.walk
        before = self.open_task()
        # The local service's minutes give the task a due date already: it is moved a day on.
        action = wait_for("the task's due date action", lambda: next(
            (self.t(key) for key in ("changeDueDate", "setDueDate")
             if walk.app.find_now(self.t(key), contains=True) is not None), None), timeout=10)
        walk.press(action, contains=True, timeout=10)
        self.pick_next_day(self.t("setDueDate"))
        due = wait_for("the task's row to show its new due date",
                       lambda: (lambda now: now if now and now != before else None)(self.task_due()), timeout=20)
        at = f"{due.isoformat()}T09:00:00"
        dated = wait_for(f"the task's reminder at {at} in the reminders file", lambda: next(
            (r for r in self.reminders_file() if r.get("title") == TASK and r.get("at") == at), None), timeout=20)
        if dated.get("kind") != "dated" or not dated.get("key", "").startswith("due-"):
            raise WalkError(f"the due date's reminder is {dated!r}")
        asked = [r for r in self.reminders_file() if r.get("kind") == "asked"]
        if asked:
            raise WalkError(f"reminders the user asked for are waiting: {asked!r}")
        return f"due {before} moved to {due}, reminded at {dated['at']}"

    def closing_ends(self):
        process = self.walk.d.app
        self.close_window()
        wait_for("the program to end", lambda: process.poll() is not None, timeout=30)
        if process.returncode != 0:
            raise WalkError(f"the program ended with {process.returncode}")
        return "the program ended with its window"

    def asked_stays(self):
        walk = self.walk
        pyatspi = self.atspi.pyatspi
        walk.launch()
        walk.app.find(self.t("recordMeeting"), timeout=40)
        self.open_task()
        walk.press(self.t("remindMe"), contains=True, timeout=10)
        self.pick_next_day(self.t("remindMe"))  # tomorrow
        walk.app.find(self.t("timeLabel"), (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY),
                      timeout=10)
        walk.press(self.t("save"), pyatspi.ROLE_PUSH_BUTTON, timeout=10)
        confirmed = self.t("reminderSetFor", "\0", "\0").split("\0")[0]
        message = wait_for("the reminder's confirmation", lambda: next(
            (text for text in walk.app.texts() if text.startswith(confirmed)), None), timeout=20)
        if "Quorvanta is open" in message:
            raise WalkError(f"the program does not see the notification area: {message!r}")
        process = walk.d.app
        self.close_window()
        registered = wait_for("the program's icon in the notification area", self.watcher_line, timeout=30)
        notices = os.path.join(walk.out_dir, "notifications.jsonl")
        hint = self.t("howToQuitFromArea", self.t("quitQuorvanta"))
        wait_for("the note on how to quit", lambda: os.path.exists(notices) and any(
            json.loads(line).get("body") == hint for line in open(notices, encoding="utf-8") if line.strip()),
            timeout=30)
        if process.poll() is not None:
            raise WalkError("the program ended although a reminder the user asked for waits")
        # Back to the home screen for the steps after this one.
        walk.d.close_app()
        walk.launch()
        walk.app.find(self.t("recordMeeting"), timeout=40)
        return f"{registered}; it said how to quit"


    def running_again(self):
        """The program started again where a step left it ended."""
        if self.walk.d.app is None or self.walk.d.app.poll() is not None:
            self.walk.launch()
            self.walk.app.find(self.t("recordMeeting"), timeout=40)


def run(walk):
    if walk.app is None:  # the program never came up
        return
    due = DueDates(walk)
    walk_phase.run_steps(walk, "due dates", (("a notification area", due.notification_area),
                                             ("a due date moved", due.due_moved),
                                             ("closing the window ends the program", due.closing_ends),
                                             ("a reminder asked for keeps it running", due.asked_stays)),
                         then=due.running_again)
