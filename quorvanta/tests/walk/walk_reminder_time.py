"""The walk's steps in settings' reminder time, with keys alone. Meeting reminders read the
computer's calendar, which nothing on this desktop answers, so the switch cannot be turned on here;
a switch left on from before (the preferences store says so) shows the reminder time row. The
program is started again with that stored, and:

- Tab reaches the row and Enter opens its sheet, named as the row, the focus on the stored lead;
- the sheet offers four named radio buttons, the stored one alone checked; Tab stays inside it;
- Escape closes it, the focus back on the row;
- Enter opens it again, Tab and Space choose 5 minutes: the row and the preferences store say 5;
- Shift+Tab reaches the switch before the row, and Space turns reminders off: the row goes.

    import walk_reminder_time; walk_reminder_time.run(walk)

run() takes the walk (walk.py's Walk) with the program running and signed in."""
import os
import re

import walk_keys
import walk_phase
from desktop import WalkError, wait_for

LEADS = (2, 5, 10, 15)


def prefs_file(walk):
    return os.path.join(walk.d.env["XDG_CONFIG_HOME"], "Haldricor", "Quorvanta.ini")


def stored(walk, key):
    """A value of the preferences store's general section, or None."""
    path = prefs_file(walk)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as ini:
        found = re.search(rf"^{re.escape(key)}=(.*)$", ini.read(), re.M)
    return found.group(1).strip() if found else None


def store(walk, key, value):
    """Writes a value into the general section of the stopped program's preferences store."""
    path = prefs_file(walk)
    if not os.path.exists(path):
        raise WalkError(f"no preferences store at {path}")
    with open(path, encoding="utf-8") as ini:
        lines = ini.read().splitlines()
    lines = [line for line in lines if not line.startswith(f"{key}=")]
    at = lines.index("[General]") + 1 if "[General]" in lines else None
    if at is None:
        lines[:0], at = ["[General]", ""], 1
    lines.insert(at, f"{key}={value}")
    with open(path, "w", encoding="utf-8") as ini:
        ini.write("\n".join(lines) + "\n")


class ReminderTime(walk_phase.Phase):
    def __init__(self, walk):
        self.w = walk
        self.keys = walk_keys.KeyboardWalk(walk)

    @property
    def roles(self):
        return self.atspi.pyatspi

    def states(self, node):
        return self.atspi._states(node)

    def inside(self, node, layer):
        while node is not None:
            if node == layer:
                return True
            try:
                node = node.parent
            except Exception:
                return False
        return False

    # --- the steps -------------------------------------------------------------------------------
    def switch_left_on(self):
        self.w.d.close_app()
        store(self.w, "meeting_reminders", "true")
        self.w.launch()
        wait_for("home or the sign-in gate", lambda: self.w.app.find_now(self.t("recordMeeting"))
                 or self.w.app.find_now(self.t("welcomeToQuorvanta")), timeout=40)
        if self.w.app.find_now(self.t("welcomeToQuorvanta")):
            self.w.sign_in()
        self.keys.home(timeout=20)
        # Without a window manager a new window gets the keyboard once it is clicked: at the top
        # edge of its app bar, where there is no control.
        x, y, width, _ = self.atspi.extents(self.w.app.window())
        self.w.d.xdotool("mousemove", x + width // 2, y + 8, "click", "1")
        return f"meeting_reminders=true in {prefs_file(self.w)}"

    def open_with_keys(self):
        keys = self.keys
        keys.start_home()
        keys.menu_entry("menuSettings")
        self.w.app.find(self.t("myLanguage"), timeout=20)
        title = self.t("reminderTimeTitle")
        keys.tab_to(title, (self.roles.ROLE_PUSH_BUTTON,))
        lead = stored(self.w, "meeting_reminder_lead_min") or "10"
        if not self.w.app.shows(self.t("reminderTimeSubtitle", lead)):
            raise WalkError(f"the row does not say {self.t('reminderTimeSubtitle', lead)!r}")
        keys.key("Return")
        layer = wait_for("the reminder time sheet", keys.layer, timeout=10)
        if self.atspi.name_of(layer) != title:
            raise WalkError(f"the sheet is named {self.atspi.name_of(layer)!r}, not {title!r}")
        options = [n for n in self.w.app.nodes() if self.atspi.role_of(n) == self.roles.ROLE_RADIO_BUTTON
                   and self.inside(n, layer)]
        names = [self.atspi.name_of(n) for n in options]
        wanted = [self.t("minutesBeforeChoice", m) for m in LEADS]
        if names != wanted:
            raise WalkError(f"the sheet offers {names}, not {wanted}")
        checked = [self.atspi.name_of(n) for n in options if self.states(n).contains(self.roles.STATE_CHECKED)]
        current = self.t("minutesBeforeChoice", lead)
        if checked != [current]:
            raise WalkError(f"the checked choices are {checked}, not [{current!r}]")
        wait_for(f"the focus on {current!r}", lambda: keys.focus_is(current, (self.roles.ROLE_RADIO_BUTTON,)),
                 timeout=5)
        self.w.audit("settings: reminder time sheet")
        self.w.d.shot("keys-reminder-time-sheet")
        # Tab goes round the four choices and never leaves the sheet.
        seen = []
        for _ in range(len(LEADS)):
            keys.key("Tab")
            node = keys.focused()
            if node is None or not self.inside(node, layer):
                raise WalkError(f"Tab left the sheet for {keys.focused_name()}")
            seen.append(self.atspi.name_of(node))
        if sorted(seen) != sorted(wanted) or seen[-1] != current:
            raise WalkError(f"Tab went {seen} from {current!r}")
        keys.key("Escape")
        wait_for("the sheet to close", lambda: keys.layer() is None, timeout=10)
        wait_for("the focus back on the row", lambda: keys.focus_is(title, (self.roles.ROLE_PUSH_BUTTON,)), timeout=5)
        return f"named {title!r}; {', '.join(wanted)}; {current!r} checked; Tab stays inside; Escape returns to the row"

    def choose_with_keys(self):
        keys = self.keys
        title = self.t("reminderTimeTitle")
        keys.key("Return")
        wait_for("the reminder time sheet", keys.layer, timeout=10)
        choice = self.t("minutesBeforeChoice", 5)
        keys.tab_to(choice, (self.roles.ROLE_RADIO_BUTTON,), limit=8)
        keys.key("space")
        wait_for("the sheet to close", lambda: keys.layer() is None, timeout=10)
        self.w.app.wait_text(self.t("reminderTimeSubtitle", 5), timeout=10)
        wait_for("5 minutes in the preferences store", lambda: stored(self.w, "meeting_reminder_lead_min") == "5",
                 timeout=10)
        wait_for("the focus back on the row", lambda: keys.focus_is(title, (self.roles.ROLE_PUSH_BUTTON,)), timeout=5)
        # Off again: the switch, a check box that Space turns, is the stop before the row.
        switch = self.t("meetingRemindersTitle")
        keys.key("shift+Tab")
        wait_for(f"the focus on {switch!r}", lambda: keys.focus_is(switch, (self.roles.ROLE_CHECK_BOX,)), timeout=5)
        keys.key("space")
        wait_for("the reminder time row to go", lambda: self.w.app.find_now(title) is None, timeout=10)
        keys.key("Escape")
        keys.home(timeout=10)
        return f"{choice!r} chosen with Space; reminders turned off with the switch"


def run(walk):
    if walk.app is None:  # the program never came up
        return
    steps = ReminderTime(walk)
    walk_phase.run_steps(walk, "settings", (("reminders left on", steps.switch_left_on),
                                            ("keys: reminder time sheet", steps.open_with_keys),
                                            ("keys: choose a reminder time", steps.choose_with_keys)))
