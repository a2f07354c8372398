"""The keyboard walk: the program worked with keys alone (no pointer), each step checked through the
accessibility tree and a screenshot. From home it records and finishes (opening and closing the
options' list of minutes languages on the way), opens the meeting, switches
its tabs, opens each sheet of the meeting screen and closes it with Escape (the page behind the
sheet must leave the tree, and the focus must come back to the button that opened it), goes back,
sets an action item's owner in the minutes editor through the person picker (Down from its search
field goes to the list, and the keyboard comes back to the owner), reads home's tip card before the
folder chips, and opens Settings through the menu (the account's row is no stop of its own: its
menu button is). Then the self space (a note to self recorded, its row opened
and left), a team (made, opened from the list of teams, its bar keeping the keyboard when a reload lands,
and left) and People (a person opened from
the list, a meeting opened from the person's page), each reached with Tab, opened with Enter and
left with Escape, the focus coming back to where it was.

    steps(walk) -> [(name, action)]   for Walk.step, in order
"""
import re
import time

import walk_phase
from desktop import WalkError, wait_for


def steps(w):
    keys = KeyboardWalk(w)
    return [("keys: record and finish", keys.record_and_finish), ("keys: open the meeting", keys.open_meeting),
            ("keys: switch tabs", keys.switch_tabs), ("keys: the meeting's sheets", keys.sheets),
            ("keys: go back", keys.go_back), ("keys: the minutes editor's owner", keys.editor_owner),
            ("keys: the tip card", keys.tip_card),
            ("keys: settings through the menu", keys.settings_through_menu),
            ("keys: the self space", keys.self_space), ("keys: a team", keys.team),
            ("keys: people and a person", keys.people)]


# The team the walk makes, and the person a speaker was named after (walk.py's rename step).
TEAM = "Walkers"
PERSON = "Walker"


class KeyboardWalk(walk_phase.Phase):
    def __init__(self, w):
        self.w = w

    # --- helpers ---------------------------------------------------------------------------------
    @property
    def roles(self):
        return self.atspi.pyatspi

    def key(self, *keys):
        self.w.key(*keys)
        time.sleep(0.15)

    def focused(self):
        return self.atspi.focused(self.w.app)

    def focus_is(self, name, roles=None, contains=False):
        node = self.focused()
        if node is None or (roles and self.atspi.role_of(node) not in roles):
            return None
        text = self.atspi.name_of(node)
        return node if (name in text if contains else text == name) else None

    def tab_to(self, name, roles=None, contains=False, limit=60):
        """Tab until the focus is on the control; every stop on the way is kept for the failure."""
        stops = []
        for _ in range(limit):
            node = self.focused()
            if node is not None and self.focus_is(name, roles, contains):
                return node
            stops.append(f"{self.atspi.role_name(node) if node else '-'}[{self.atspi.name_of(node) if node else ''}]")
            self.key("Tab")
        raise WalkError(f"Tab never reached {name!r}; the stops: {', '.join(stops[:30])}")

    def press_by_keys(self, name, roles=None, contains=False):
        self.tab_to(name, roles or (self.roles.ROLE_PUSH_BUTTON,), contains)
        self.key("space")

    def layer(self):
        """The open sheet, dialog or menu on the screen, or None."""
        for node in self.w.app.nodes():
            if self.atspi.role_of(node) in (self.roles.ROLE_DIALOG, self.roles.ROLE_POPUP_MENU,
                                            self.roles.ROLE_ALERT):
                return node
        return None

    def audit(self, screen):
        self.w.audit(screen)

    def home(self, timeout=60):
        """Waits for home; a sheet that home shows once (a tip, a promotion) is closed with Escape."""
        def shown():
            if self.w.app.find_now(self.t("recordMeeting")):
                return True
            layer = self.layer()
            if layer is not None and any(self.w.app.find_now(self.t(k), self.roles.ROLE_PUSH_BUTTON)
                                         for k in ("gotIt", "notNow")):
                self.key("Escape")
            return False
        wait_for("home", shown, timeout=timeout)

    # --- steps -----------------------------------------------------------------------------------
    def record_and_finish(self):
        self.w.back_home()
        self.press_by_keys(self.t("recordMeeting"))
        self.w.app.find(self.t("finish"), self.roles.ROLE_PUSH_BUTTON, timeout=30)
        self.audit("keys: recording")
        wait_for("two seconds on the clock", lambda: any(re.fullmatch(r"(0?0:)?0?0:0[2-9]", s)
                                                         for s in self.w.app.texts()), timeout=30, interval=0.25)
        self.press_by_keys(self.t("finish"))
        start = wait_for("the processing options or home", lambda: self.w.app.find_now(
            self.t("startAction"), self.roles.ROLE_PUSH_BUTTON, contains=True) or self.w.app.find_now(
            self.t("recordMeeting")), timeout=30)
        if self.atspi.name_of(start) != self.t("recordMeeting"):
            self.audit("keys: processing options")
            self.language_list()
            self.press_by_keys(self.t("startAction"), contains=True)
        self.home()
        return "recorded and sent with Tab and Space"

    def language_list(self):
        """The options' language row opens the list of minutes languages, audited as a layer (on a
        named control, named by its question); Escape goes back to the options."""
        self.tab_to(self.t("minutesLanguage"), contains=True)
        self.key("Return")
        wait_for("the list of minutes languages", lambda: self.w.app.find_now(
            self.t("languageAskTitle"), self.roles.ROLE_DIALOG) or self.w.app.find_now("Spanish", contains=True),
                 timeout=10)
        self.audit("keys: processing options: language")
        self.key("Escape")
        wait_for("the options again", lambda: self.w.app.find_now(self.t("startAction"), self.roles.ROLE_PUSH_BUTTON,
                                                                  contains=True), timeout=10)

    def open_meeting(self):
        title = self.w.title
        if not title:
            raise WalkError("no ready meeting to open")
        rows = (self.roles.ROLE_LIST_ITEM, self.roles.ROLE_TABLE_CELL)
        stops = []
        for _ in range(60):
            node = self.focused()
            if node is not None and self.atspi.role_of(node) in rows + (self.roles.ROLE_LIST,):
                break
            stops.append(self.atspi.role_name(node) if node else "-")
            self.key("Tab")
        else:
            raise WalkError(f"Tab never reached the meeting list; the stops: {', '.join(stops[:30])}")
        seen = []
        for _ in range(30):
            if self.focus_is(title, rows, contains=True):
                break
            node = self.focused()
            seen.append(f"{self.atspi.role_name(node) if node else '-'}[{self.atspi.cut(self.atspi.name_of(node), 30) if node else ''}]")
            self.key("Down")
        else:
            raise WalkError(f"Down never reached the row {title!r}; the focus went: {', '.join(seen[:12])}")
        self.key("Return")
        self.w.app.find(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB, timeout=20)
        tabs = (self.roles.ROLE_PAGE_TAB, self.roles.ROLE_PAGE_TAB_LIST)
        try:
            wait_for("the focus on the meeting's tabs", lambda: self.focus_is(self.t("tabMinutes"), tabs), timeout=5)
        except WalkError:
            raise WalkError(f"the meeting's page starts with the focus on {self.focused_name()}") from None
        self.w.d.shot("keys-meeting-first-focus")
        # Each tab's states are asked of the program itself: libatspi can answer from a state set it
        # holds from before the page was shown.
        selected = []
        for n in self.w.app.nodes():
            if self.atspi.role_of(n) != self.roles.ROLE_PAGE_TAB:
                continue
            try:
                n.clearCache()
            except Exception:
                pass
            if n.getState().contains(self.roles.STATE_SELECTED):
                selected.append(self.atspi.name_of(n))
        if selected != [self.t("tabMinutes")]:
            raise WalkError(f"the tabs read as selected: {selected}, not only {self.t('tabMinutes')!r}")
        self.audit("keys: meeting")
        # Each action item of the minutes is a stop for Tab (when the minutes hold any).
        item = None
        heading = self.t("sectionActionItems").lower()  # section headings are shown in capitals
        if any(heading in text.lower() for text in self.w.app.texts()):
            for _ in range(40):
                self.key("Tab")
                node = self.focused()
                if node is not None and self.atspi.role_of(node) == self.roles.ROLE_LIST_ITEM and self.atspi.name_of(node):
                    item = node
                    break
            if item is None:
                raise WalkError("Tab never reached an action item of the minutes")
            self.w.d.shot("keys-meeting-action-item")
            self.tab_to(self.t("tabMinutes"), tabs)
        reached = f"; Tab reached the action item {self.atspi.cut(self.atspi.name_of(item), 40)!r}" if item else ""
        return f"{title!r} opened with Down and Enter, the keyboard on its tabs{reached}"

    def switch_tabs(self):
        tabs = (self.roles.ROLE_PAGE_TAB, self.roles.ROLE_PAGE_TAB_LIST)
        self.tab_to(self.t("tabMinutes"), tabs)
        right, left = "Right", "Left"  # the walk runs in English, left to right
        self.key(right)
        self.w.app.wait_text(self.t("transcriptHintRename"))
        self.audit("keys: meeting (transcript)")
        self.key(left)
        wait_for("the minutes tab again", lambda: not self.w.app.shows(self.t("transcriptHintRename")), timeout=10)
        return "Right and Left switch the tabs"

    def sheets(self):
        opened = []
        for key in ("askThisMeeting", "fixMisheardTerm", "viewInAnotherLanguage", "share"):
            name = self.t(key)
            if self.w.app.find_now(name, self.roles.ROLE_PUSH_BUTTON) is None:
                continue
            self.press_by_keys(name)
            layer = wait_for(f"the sheet of {name!r}", self.layer, timeout=10)
            if self.w.app.find_now(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB) is not None:
                raise WalkError(f"the page behind the sheet of {name!r} is still in the tree")
            self.w.d.shot(f"keys-sheet-{key}")
            self.audit(f"keys: {name} ({self.atspi.name_of(layer) or 'sheet'})")
            self.key("Escape")
            wait_for(f"the sheet of {name!r} to close", lambda: self.layer() is None, timeout=10)
            wait_for(f"the focus back on {name!r}", lambda: self.focus_is(name), timeout=5)
            opened.append(name)
        # The menu's entry "How it went" opens a sheet too.
        self.press_by_keys(self.t("more"))
        wait_for("the menu's entries", lambda: self.t("meetingVibe") in self.atspi.menu_items(self.w.app), timeout=10)
        for _ in range(8):
            if self.focus_is(self.t("meetingVibe"), (self.roles.ROLE_MENU_ITEM,)):
                break
            self.key("Down")
        self.key("Return")
        # A short meeting is too short to judge: a message says so instead of the sheet.
        too_short = self.t("vibeTooShort")
        wait_for("the sheet of the vibe or its message", lambda: self.w.app.shows(too_short) or (
            self.layer() is not None and self.atspi.role_of(self.layer()) != self.roles.ROLE_POPUP_MENU), timeout=20)
        self.w.d.shot("keys-sheet-vibe")
        if self.layer() is not None:
            self.audit("keys: vibe sheet")
            self.key("Escape")
            wait_for("the vibe sheet to close", lambda: self.layer() is None, timeout=10)
            opened.append(self.t("meetingVibe"))
        else:
            wait_for("the focus back on the menu's button", lambda: self.focus_is(self.t("more")), timeout=5)
            opened.append(self.t("meetingVibe") + " (too short: its message)")
        return "opened and closed with Escape: " + ", ".join(opened)

    def go_back(self):
        self.key("Escape")
        self.home(timeout=10)
        title = self.w.title
        if not title:
            return "Escape went back home"
        try:
            wait_for(f"the focus back on the row {title!r}", lambda: self.focus_on_row(title), timeout=5)
        except WalkError:
            raise WalkError(f"back home the focus is on {self.focused_name()}, not on the row {title!r}") from None
        return f"Escape went back home, the keyboard on the row {title!r} again"

    def editor_owner(self):
        """The walk's meeting opened from home by keys; in its minutes editor an action item's owner is
        picked: Space on the owner opens the person picker, Down goes from its search field to the
        list, Enter picks, and the keyboard is on that item's owner again."""
        self.start_home()
        title = self.w.title
        if not title:
            raise WalkError("no ready meeting to edit")
        self.tab_to_row(title)
        self.key("Return")
        self.w.app.find(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB, timeout=20)
        self.press_by_keys(self.t("editMinutes"))
        wait_for("the editor", lambda: self.w.app.find_now(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB) is None,
                 timeout=20)
        self.audit("keys: editor")
        owner_hint = self.t("whoOwnsThis")
        owner = None
        stops = []
        for _ in range(60):
            self.key("Tab")
            node = self.focused()
            if node is not None and self.described(node, owner_hint):
                owner = node
                break
            stops.append(self.focused_name())
        if owner is None:
            raise WalkError(f"Tab never reached an action item's owner; the stops: {', '.join(stops[:30])}")
        before = self.atspi.name_of(owner)
        self.key("space")
        wait_for("the person picker", lambda: self.layer() is not None and self.w.app.find_now(owner_hint), timeout=10)
        self.w.d.shot("keys-editor-picker")
        self.audit("keys: person picker")
        wait_for("the picker's rows", lambda: any(self.atspi.role_of(n) in self.rows() and self.atspi.name_of(n)
                                                  for n in self.w.app.nodes()), timeout=10)
        self.key("Down")
        try:
            row = wait_for("the keyboard on the picker's first row", lambda: self.focus_on_row(""), timeout=5)
        except WalkError:
            raise WalkError(f"Down in the picker's search field went to {self.focused_name()}, not to its list") from None
        picked = self.atspi.name_of(row).split(",")[0]
        self.key("Return")
        wait_for("the picker to close", lambda: self.layer() is None, timeout=10)
        try:
            wait_for("the keyboard back on the owner", lambda: self.described(self.focused(), owner_hint), timeout=5)
        except WalkError:
            raise WalkError(f"after the pick the keyboard is on {self.focused_name()}, not on the owner") from None
        now = self.focused_name()
        self.w.d.shot("keys-editor-owner")
        # Leaving asks about the change: it is dropped.
        self.key("Escape")
        if wait_for("the question or the meeting", lambda: self.layer() or self.w.app.find_now(
                self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB), timeout=10) is not None and self.layer() is not None:
            self.press_by_keys(self.t("discard"))
        self.w.app.find(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB, timeout=10)
        self.key("Escape")
        self.home(timeout=10)
        return f"owner {before!r}: Down reached {picked!r}, Enter picked it, the keyboard is on {now}"

    def tip_card(self):
        """Home's tip card is an item of the list, its close button reached with Tab before the rows."""
        self.start_home()
        name = self.t("nextTip")
        button = self.tab_to(name, (self.roles.ROLE_PUSH_BUTTON,))
        item = button
        while item is not None and self.atspi.role_of(item) != self.roles.ROLE_LIST_ITEM:
            item = item.parent
        if item is None or self.atspi.role_of(item.parent) != self.roles.ROLE_LIST:
            raise WalkError(f"{name!r} is not inside an item of home's list")
        tip = self.atspi.name_of(item)
        if not tip:
            raise WalkError("the tip's list item has no name")
        self.w.d.shot("keys-tip-card")
        # The tip sits above the folder chips: Tab goes on from it to the chips, then to the rows.
        chip = self.t("chipAll")
        for _ in range(10):
            self.key("Tab")
            node = self.focused()
            if node is not None and self.atspi.name_of(node) == chip:
                break
            if node is not None and self.atspi.role_of(node) in self.rows():
                raise WalkError(f"Tab went from the tip on to the rows, not to the chips: {self.focused_name()}")
        else:
            raise WalkError(f"Tab from the tip never reached the chip {chip!r}")
        self.tab_to(name, (self.roles.ROLE_PUSH_BUTTON,))
        self.key("space")

        def next_tip():
            node = self.w.app.find_now(name, self.roles.ROLE_PUSH_BUTTON)
            while node is not None and self.atspi.role_of(node) != self.roles.ROLE_LIST_ITEM:
                node = node.parent
            return node is not None and self.atspi.name_of(node) not in ("", tip) and self.atspi.name_of(node)
        shown = wait_for("the next tip", next_tip, timeout=10)
        return f"the tip {self.atspi.cut(tip, 40)!r} stepped on to {self.atspi.cut(shown, 40)!r} with Tab and Space"

    def settings_through_menu(self):
        self.press_by_keys(self.t("more"))
        wanted = [self.t(k) for k in ("menuTeams", "menuPeople", "menuStats", "menuSettings")]
        wait_for("the menu's entries in the tree", lambda: all(e in self.atspi.menu_items(self.w.app) for e in wanted),
                 timeout=10)
        self.w.d.shot("keys-home-menu")
        for _ in range(8):
            if self.focus_is(self.t("menuSettings"), (self.roles.ROLE_MENU_ITEM,)):
                break
            self.key("Down")
        else:
            raise WalkError("Down never reached Settings in the menu")
        self.key("Return")
        self.w.app.find(self.t("myLanguage"), timeout=20)
        self.audit("keys: settings")
        self.tab_to("Back", (self.roles.ROLE_PUSH_BUTTON,))  # the page's back arrow is a stop too
        # Signed in, the account's row only shows the account: its menu button is the stop.
        account = self.t("groupAccount")
        stops = []
        for _ in range(4):
            self.key("Tab")
            stops.append(self.focused_name())
            if self.focus_is(account, (self.roles.ROLE_PUSH_BUTTON,)):
                break
        if not self.focus_is(account, (self.roles.ROLE_PUSH_BUTTON,)) or len(stops) != 1:
            raise WalkError(f"from Back, Tab went to {', '.join(stops)}; the account's menu button comes next")
        self.tab_to("Back", (self.roles.ROLE_PUSH_BUTTON,))
        self.w.d.shot("keys-settings-back")
        self.key("Escape")
        self.home(timeout=10)
        return "the menu's entries are in the tree; Down and Enter open Settings"

    # --- self, teams and people ------------------------------------------------------------------
    def rows(self):
        return (self.roles.ROLE_LIST_ITEM, self.roles.ROLE_TABLE_CELL)

    def focus_on_row(self, name):
        """The focused row when its name starts with name (a row's name leads with its title)."""
        node = self.focused()
        if node is None or self.atspi.role_of(node) not in self.rows():
            return None
        return node if self.atspi.name_of(node).startswith(name) else None

    def tab_to_entry(self, name, limit=30):
        """Tab until the focus is on a control (a sheet's entry, a row) whose name starts with name."""
        stops = []
        for _ in range(limit):
            node = self.focused()
            if node is not None and self.atspi.name_of(node).startswith(name):
                return node
            stops.append(self.focused_name())
            self.key("Tab")
        raise WalkError(f"Tab never reached {name!r}; the stops: {', '.join(stops[:20])}")

    def tab_to_row(self, name=None, limit=40):
        """Tab until a list's row has the focus, then Down until it is the row titled name."""
        stops = []
        for _ in range(limit):
            node = self.focused()
            if node is not None and self.atspi.role_of(node) in self.rows():
                break
            stops.append(f"{self.atspi.role_name(node) if node else '-'}[{self.atspi.cut(self.atspi.name_of(node), 30) if node else ''}]")
            self.key("Tab")
        else:
            raise WalkError(f"Tab never reached a list's row; the stops: {', '.join(stops[:30])}")
        if name is None:
            return self.focused()
        seen = []
        for _ in range(30):
            node = self.focus_on_row(name)
            if node is not None:
                return node
            node = self.focused()
            seen.append(f"{self.atspi.role_name(node) if node else '-'}[{self.atspi.cut(self.atspi.name_of(node), 30) if node else ''}]")
            self.key("Down")
        raise WalkError(f"Down never reached the row {name!r}; the focus went: {', '.join(seen[:12])}")

    def menu_entry(self, key):
        """Opens an entry of home's menu with the keyboard."""
        self.press_by_keys(self.t("more"))
        wanted = self.t(key)
        wait_for("the menu's entries", lambda: wanted in self.atspi.menu_items(self.w.app), timeout=10)
        for _ in range(8):
            if self.focus_is(wanted, (self.roles.ROLE_MENU_ITEM,)):
                break
            self.key("Down")
        else:
            raise WalkError(f"Down never reached {wanted!r} in the menu")
        self.key("Return")

    def described(self, node, description):
        """Whether node is a control with this description (an owner reads as its name, described
        by its question)."""
        try:
            return node is not None and node.description == description
        except Exception:
            return False

    def focused_name(self):
        node = self.focused()
        return f"{self.atspi.role_name(node)}[{self.atspi.cut(self.atspi.name_of(node), 40)}]" if node is not None else "-"

    def start_home(self):
        """Home, for a step of its own: a step that failed before may have left a page open."""
        self.w.back_home()
        self.home(timeout=10)

    def self_space(self):
        self.start_home()
        talk = self.t("talkToSelf")
        self.press_by_keys(self.t("selfFabTooltip"))
        self.w.app.find(talk, self.roles.ROLE_PUSH_BUTTON, timeout=20)
        self.audit("keys: self")
        # A note to self, recorded and sent with keys.
        self.press_by_keys(talk)
        self.w.app.find(self.t("finish"), self.roles.ROLE_PUSH_BUTTON, timeout=30)
        wait_for("four seconds on the clock", lambda: any(re.fullmatch(r"(0?0:)?0?0:0[4-9]", s)
                                                          for s in self.w.app.texts()), timeout=30, interval=0.25)
        self.press_by_keys(self.t("finish"))
        start = wait_for("the processing options or the self space", lambda: self.w.app.find_now(
            self.t("startAction"), self.roles.ROLE_PUSH_BUTTON, contains=True) or self.w.app.find_now(
            talk, self.roles.ROLE_PUSH_BUTTON), timeout=30)
        if self.atspi.name_of(start) != talk:
            self.press_by_keys(self.t("startAction"), contains=True)
            self.w.app.find(talk, self.roles.ROLE_PUSH_BUTTON, timeout=30)
        # Once written up, the note lists what it yields.
        footer = self.t("selfPrivateFooter")
        wait_for("the note's rows in the self space", lambda: any(
            self.atspi.role_of(n) in self.rows() and self.atspi.name_of(n) and footer not in self.atspi.name_of(n)
            for n in self.w.app.nodes()), timeout=60, interval=0.5)
        self.audit("keys: self (a note)")
        row = self.tab_to_row()
        name = self.atspi.name_of(row)
        self.w.d.shot("keys-self-row")
        self.key("Return")
        wait_for("the note's page", lambda: self.w.app.find_now(talk, self.roles.ROLE_PUSH_BUTTON) is None, timeout=20)
        self.w.d.shot("keys-self-note")
        self.key("Escape")
        self.w.app.find(talk, self.roles.ROLE_PUSH_BUTTON, timeout=10)
        title = name.split(",")[0]
        try:
            wait_for(f"the focus back on the row {title!r}", lambda: self.focus_on_row(title), timeout=5)
        except WalkError:
            raise WalkError(f"the focus came back on {self.focused_name()}, not on the row {title!r}") from None
        # Looking at a note changes nothing: the reloaded row reads as before (its due label too).
        again = self.atspi.name_of(wait_for("the row", lambda: self.focus_on_row(title), timeout=5))
        if again != name:
            raise WalkError(f"the row read {name!r} before its note was opened and {again!r} after")
        self.key("Escape")
        self.home(timeout=10)
        return f"a note recorded; its row {self.atspi.cut(name, 40)!r} opened with Enter and left with Escape"

    def team(self):
        self.start_home()
        new_team = self.t("newTeamTitle")
        self.menu_entry("menuTeams")
        self.w.app.find(new_team, self.roles.ROLE_PUSH_BUTTON, timeout=20)
        # The list of teams has loaded: the team, or the words of an empty list.
        wait_for("the list of teams", lambda: self.w.app.find_now(TEAM) or self.w.app.find_now(self.t("teamsEmptyTitle")),
                 timeout=20)
        made = self.w.app.find_now(TEAM) is None
        if made:
            self.press_by_keys(new_team)
            wait_for("the new team's dialog", self.layer, timeout=10)
            self.w.d.xdotool("type", "--delay", "30", TEAM)  # the name field has the focus
            self.key("Return")  # Enter in the field creates, as the button does
            self.w.app.find(self.t("tabMembers"), self.roles.ROLE_PAGE_TAB, timeout=20)
            self.key("Escape")
            self.w.app.find(new_team, self.roles.ROLE_PUSH_BUTTON, timeout=10)
        self.tab_to(TEAM)
        self.w.d.shot("keys-teams")
        self.key("Return")
        self.w.app.find(self.t("tabMembers"), self.roles.ROLE_PAGE_TAB, timeout=20)
        tabs = (self.roles.ROLE_PAGE_TAB, self.roles.ROLE_PAGE_TAB_LIST)
        try:
            wait_for("the focus on the team's tabs", lambda: self.focus_is(self.t("groupMeetings"), tabs), timeout=5)
        except WalkError:
            raise WalkError(f"the team's page starts with the focus on {self.focused_name()}") from None
        focus = self.focused_name()
        # The app bar's buttons come before the tabs in the Tab order, also after the page loaded.
        share = self.t("shareAMeeting")
        for _ in range(4):
            self.key("shift+Tab")
            if self.focus_is(share, (self.roles.ROLE_PUSH_BUTTON,)):
                break
        else:
            raise WalkError(f"Shift+Tab from the team's tabs never reached {share!r}; it stopped on {self.focused_name()}")
        # A reload (F5) that lands while the keyboard is on the bar leaves it there.
        reloads = len(self.w.requests_to("GET", "/api/me"))
        self.key("F5")
        # The account is asked for once the team and its tasks are on the page again.
        wait_for("the team reloaded", lambda: len(self.w.requests_to("GET", "/api/me")) > reloads, timeout=10)
        if not self.focus_is(share, (self.roles.ROLE_PUSH_BUTTON,)):
            raise WalkError(f"after a reload the keyboard is on {self.focused_name()}, not on {share!r}")
        self.tab_to(self.t("groupMeetings"), tabs, limit=6)
        self.audit("keys: team")
        self.w.d.shot("keys-team")
        shared = ""
        if self.w.title:
            # The walk's meeting, shared with the team from the sheet of its meetings, then opened from
            # the team's list and left.
            self.press_by_keys(self.t("shareAMeeting"))
            wait_for("the sheet of meetings to share", self.layer, timeout=10)
            self.tab_to_entry(self.w.title)
            self.key("Return")
            wait_for("the sheet to close", lambda: self.layer() is None, timeout=10)
            wait_for(f"{self.w.title!r} in the team's list", lambda: self.w.app.find_now(
                self.w.title, self.rows(), contains=True), timeout=20)
            self.tab_to_row(self.w.title)
            self.key("Return")
            self.w.app.find(self.t("tabTranscript"), self.roles.ROLE_PAGE_TAB, timeout=20)
            try:
                wait_for("the focus on the meeting's tabs", lambda: self.focus_is(self.t("tabMinutes"), tabs), timeout=5)
            except WalkError:
                raise WalkError(f"the shared meeting starts with the focus on {self.focused_name()}") from None
            self.w.d.shot("keys-team-meeting")
            self.audit("keys: team meeting")
            self.key("Escape")
            self.w.app.find(self.t("tabMembers"), self.roles.ROLE_PAGE_TAB, timeout=10)
            wait_for(f"the focus back on {self.w.title!r}", lambda: self.focus_on_row(self.w.title), timeout=5)
            shared = f"; {self.w.title!r} shared with it, opened from its list and left"
        self.key("Escape")
        self.w.app.find(new_team, self.roles.ROLE_PUSH_BUTTON, timeout=10)
        wait_for(f"the focus back on {TEAM!r}", lambda: self.focus_is(TEAM), timeout=5)
        self.key("Escape")
        self.home(timeout=10)
        return ("made " if made else "") + f"{TEAM!r} opened with Enter (focus on {focus}){shared}, left with Escape"

    def people(self):
        self.start_home()
        search = self.t("searchPeopleHint")
        self.menu_entry("menuPeople")
        self.w.app.find(search, timeout=20)
        wait_for(f"{PERSON!r} in the list", lambda: self.w.app.find_now(PERSON, self.rows(), contains=True), timeout=20)
        self.audit("keys: people")
        self.tab_to_row(PERSON)
        self.w.d.shot("keys-people")
        self.key("Return")
        wait_for("the person's page", lambda: self.w.app.find_now(self.t("sectionMeetingsTogether"), contains=True)
                 and self.w.app.find_now(search) is None, timeout=20)
        self.audit("keys: person")
        opened = ""
        if self.w.title:
            self.tab_to_row(self.w.title)
            self.w.d.shot("keys-person")
            self.key("Return")
            self.w.app.find(self.t("tabMinutes"), self.roles.ROLE_PAGE_TAB, timeout=20)
            self.key("Escape")
            wait_for("the person's page again", lambda: self.w.app.find_now(self.t("sectionMeetingsTogether"),
                                                                            contains=True), timeout=10)
            wait_for(f"the focus back on {self.w.title!r}", lambda: self.focus_on_row(self.w.title), timeout=5)
            opened = f", {self.w.title!r} opened from it"
        self.key("Escape")
        self.w.app.find(search, timeout=10)
        wait_for(f"the focus back on {PERSON!r}", lambda: self.focus_on_row(PERSON), timeout=5)
        self.key("Escape")
        self.home(timeout=10)
        return f"{PERSON!r} opened from People with Tab and Enter{opened}; Escape went back each time"
