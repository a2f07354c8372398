"""The walk's reminder steps: with a small notification service of the tests' own on the walk's
session bus (the program notification_server beside the tests), the user opens the task list, sets
"Remind me" on a task for the coming minute through the day and time pickers, goes home, and the
reminder arrives with the task's text; clicking it opens the task list.

    import walk_reminders; walk_reminders.run(walk)

run() takes the walk (walk.py's Walk) with the program running; it signs in again when the program
shows the sign-in gate. The steps are reported like the walk's own."""
import datetime
import json
import os
import re
import subprocess

import walk_phase
from desktop import WalkError, wait_for

TASK = "Send the release notes to the team"  # the first action item of the local service's minutes



class Reminders(walk_phase.Phase):
    def __init__(self, walk):
        self.walk = walk
        self.log = os.path.join(walk.out_dir, "notifications.jsonl")
        self.due = None
        self.shown = None

    def notifications(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines if line.strip()]

    # --- the steps ---------------------------------------------------------------------------------
    def start_server(self):
        program = os.path.normpath(os.path.join(self.walk.d.bin_dir, "..", "tests", "notification_server"))
        if not os.path.exists(program):
            raise self.atspi.NotBuilt(f"{program} is not built")
        if os.path.exists(self.log):
            os.remove(self.log)
        self.walk.d._spawn("notifications", [program, self.log], stdout=subprocess.PIPE)
        process = self.walk.d.processes[-1][1]
        ready = process.stdout.readline().decode().strip()
        if ready != "ready":
            raise WalkError(f"the notification service did not start ({ready!r}); see notifications.log")
        return "org.freedesktop.Notifications on the session bus"

    def remind_task(self):
        walk = self.walk
        pyatspi = self.atspi.pyatspi
        if walk.app.find_now(self.t("welcomeToQuorvanta")):
            walk.sign_in()
        walk.back_home()
        walk.press(self.t("tasksFromAllMeetings"), pyatspi.ROLE_PUSH_BUTTON)
        row = walk.app.find(TASK, pyatspi.ROLE_LIST_ITEM, contains=True, timeout=20)
        self.atspi.click(row, walk.d)
        walk.press(self.t("remindMe"), contains=True, timeout=10)
        # The day picker starts today.
        walk.press(self.t("save"), pyatspi.ROLE_PUSH_BUTTON, timeout=10)
        field = walk.app.find(self.t("timeLabel"), (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY),
                              timeout=10)
        walk.audit("time picker")
        # The coming minute, unless it is too close to reach the dialog's button in time.
        now = datetime.datetime.now()
        self.due = (now + datetime.timedelta(minutes=2 if now.second >= 45 else 1)).replace(second=0, microsecond=0)
        shown = self.atspi.text_of(field)
        if re.search(r"[AaPp]\.?\s*[Mm]", shown):
            wanted = f"{(self.due.hour + 11) % 12 + 1}:{self.due.minute:02d} {'AM' if self.due.hour < 12 else 'PM'}"
        else:
            wanted = f"{self.due.hour}:{self.due.minute:02d}"
        self.atspi.set_text(field, wanted)
        wait_for(f"{wanted!r} in the time field", lambda: self.atspi.text_of(field) == wanted, timeout=5)
        walk.press(self.t("save"), pyatspi.ROLE_PUSH_BUTTON, timeout=10)
        message = self.t("reminderSetFor", "\0", "\0").split("\0")[0]
        wait_for("the reminder's confirmation", lambda: any(text.startswith(message) for text in walk.app.texts()),
                 timeout=20)
        return f"set for {self.due:%H:%M}"

    def arrives(self):
        # The user goes about other things: the click has to bring the task list back.
        self.walk.back_home()
        wait_seconds = (self.due - datetime.datetime.now()).total_seconds()
        self.shown = wait_for("the reminder on the notification service", lambda: next(
            (n for n in self.notifications() if n.get("summary") == TASK), None),
            timeout=max(wait_seconds, 0) + 30, interval=0.5)
        late = (datetime.datetime.now() - self.due).total_seconds()
        body = self.shown.get("body", "")
        if not body.startswith('From "'):
            raise WalkError(f"the reminder's body is {body!r}")
        return f"{TASK!r} / {body!r}, {late:.1f} s after its minute"

    def click(self):
        walk = self.walk
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=org.freedesktop.Notifications",
                        "/org/freedesktop/Notifications", "org.freedesktop.Notifications.ClickForTest",
                        f"uint32:{self.shown['id']}"], env=walk.d.env, check=True, timeout=10)
        walk.app.find(TASK, self.atspi.pyatspi.ROLE_LIST_ITEM, contains=True, timeout=20)
        walk.app.find(self.t("tasksLabel"))
        return "the task list opened"


def run(walk):
    if walk.app is None:  # the program never came up: nothing to remind through
        return
    reminders = Reminders(walk)
    walk_phase.run_steps(walk, "reminders", (("a notification service", reminders.start_server),
                                             ("remind me of a task", reminders.remind_task),
                                             ("the reminder arrives", reminders.arrives),
                                             ("a click opens the task list", reminders.click)))
