"""A tour of the screens the main walk does not pass (home's ask, tasks, self, teams, people,
statistics, a person with the dialogs that fix the name and the e-mail, a team with its join code
and the dialog that joins one, the sheets and dialogs of settings, the minutes' editor, a self
item's actions, a reminder's day picker): each is opened as a user opens it, audited through the
accessibility tree like every screen of the walk, and left with Escape.

    steps(walk) -> [(name, action)]   for Walk.step, in order
"""
import time

import walk_phase
from desktop import WalkError, wait_for


def steps(w):
    tour = Tour(w)
    return [("tour: screens from home", tour.from_home), ("tour: the menu's screens", tour.from_menu),
            ("tour: a person", tour.person), ("tour: a team", tour.team),
            ("tour: the sheets of settings", tour.settings_sheets), ("tour: the minutes' editor", tour.editor),
            ("tour: a reminder's day", tour.reminder_day)]


# The team the walk makes (by keys, or here when the keyboard walk did not).
TEAM = "Walkers"
# The person the walk names a speaker after.
PERSON = "Walker"


class Tour(walk_phase.Phase):
    def __init__(self, w):
        self.w = w

    def leave(self, screen):
        """Escape, once, must bring home back."""
        self.w.key("Escape")
        wait_for(f"home after Escape on {screen}", lambda: self.w.app.find_now(self.t("recordMeeting")), timeout=10)

    def visit(self, screen, open_action, shown):
        open_action()
        wait_for(screen, shown, timeout=20)
        time.sleep(0.5)  # lists fill in
        self.w.audit(f"tour: {screen}")
        self.w.d.shot("tour-" + screen.lower().replace(" ", "-"))
        self.leave(screen)

    def from_home(self):
        self.w.back_home()
        button = self.atspi.pyatspi.ROLE_PUSH_BUTTON
        for screen, key in (("ask", "askYourMeetings"), ("tasks", "tasksFromAllMeetings"), ("self", "selfFabTooltip")):
            name = self.t(key)
            self.visit(screen, lambda: self.w.press(name, button),
                       lambda: self.w.app.find_now(self.t("recordMeeting")) is None)
        return "ask, tasks and self audited, each left with Escape"

    def from_menu(self):
        self.w.back_home()
        visited = []
        for screen, key in (("teams", "menuTeams"), ("people", "menuPeople"), ("statistics", "menuStats")):
            def open_it(key=key):
                self.w.press(self.t("more"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
                self.w.press(self.t(key), self.atspi.pyatspi.ROLE_MENU_ITEM, timeout=10)
            self.visit(screen, open_it, lambda: self.w.app.find_now(self.t("recordMeeting")) is None)
            visited.append(screen)
        return ", ".join(visited) + " audited"

    def open_from_menu(self, key):
        self.w.press(self.t("more"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.w.press(self.t(key), self.atspi.pyatspi.ROLE_MENU_ITEM, timeout=10)

    def layer(self):
        """The open sheet or dialog, or None."""
        roles = self.atspi.pyatspi
        return next((n for n in self.w.app.nodes() if self.atspi.role_of(n) in (roles.ROLE_DIALOG, roles.ROLE_ALERT)),
                    None)

    def escape_to(self, what, shown, timeout=10):
        self.w.key("Escape")
        wait_for(what, shown, timeout=timeout)

    def person(self):
        """People lists the person a speaker was named after; the row opens the person's page."""
        self.w.back_home()
        self.open_from_menu("menuPeople")
        search = self.t("searchPeopleHint")
        row = self.w.app.find(PERSON, self.atspi.pyatspi.ROLE_LIST_ITEM, contains=True, timeout=20)
        self.w.settled(row)  # the page slides in
        for attempt in range(3):
            self.atspi.click(self.w.app.find(PERSON, self.atspi.pyatspi.ROLE_LIST_ITEM, contains=True), self.w.d)
            try:
                wait_for("the person's page", lambda: self.w.app.find_now(self.t("sectionMeetingsTogether"), contains=True)
                         and self.w.app.find_now(search) is None, timeout=10)
                break
            except WalkError:
                if attempt == 2:
                    raise
        time.sleep(0.5)  # its lists fill in
        self.w.audit("tour: person")
        self.w.d.shot("tour-person")
        # The person's actions, and the dialogs that fix the name and give the e-mail address.
        opened = []
        for entry, title in ((self.t("fixName"), self.t("fixName")),
                             (self.t("addEmail"), self.t("emailForPerson", PERSON))):
            self.w.press(self.t("editPerson"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
            wait_for("the person's actions", lambda: self.layer() is not None and self.w.app.find_now(entry), timeout=10)
            if not opened:
                self.w.audit("tour: person actions")
            self.w.press(entry)
            wait_for(f"the dialog {title!r}", lambda: self.w.app.find_now(title, self.atspi.pyatspi.ROLE_DIALOG)
                     or self.w.app.find_now(title, (self.atspi.pyatspi.ROLE_TEXT, self.atspi.pyatspi.ROLE_ENTRY)),
                     timeout=10)
            time.sleep(0.3)
            self.w.audit(f"tour: person: {title}")
            self.w.d.shot("tour-person-" + entry.lower().replace(" ", "-"))
            self.escape_to(f"the dialog {title!r} to close", lambda: self.layer() is None)
            opened.append(title)
        self.escape_to("the people list after Escape", lambda: self.w.app.find_now(search))
        self.leave("people")
        return f"{PERSON}'s page and its dialogs {', '.join(opened)} audited; Escape went back to People, then home"

    def team(self):
        """A team's page, opened from Teams (made there first when the keyboard walk made none)."""
        self.w.back_home()
        self.open_from_menu("menuTeams")
        roles = self.atspi.pyatspi
        new_team = self.t("newTeamTitle")
        self.w.app.find(new_team, roles.ROLE_PUSH_BUTTON, timeout=20)
        # The list of teams has loaded: the team, or the words of an empty list.
        wait_for("the list of teams", lambda: self.w.app.find_now(TEAM) or self.w.app.find_now(self.t("teamsEmptyTitle")),
                 timeout=20)
        card = self.w.app.find_now(TEAM)
        made = card is None
        if made:
            self.w.press(new_team, roles.ROLE_PUSH_BUTTON)
            self.w.type_into(self.t("newTeamTitle"), TEAM)
            self.w.press(self.t("createAction"), roles.ROLE_PUSH_BUTTON)
        else:
            self.atspi.press(card, self.w.d)
        self.w.app.find(self.t("tabMembers"), roles.ROLE_PAGE_TAB, timeout=20)
        time.sleep(0.5)
        self.w.audit("tour: team")
        self.w.d.shot("tour-team")
        self.w.press(self.t("tabMembers"), roles.ROLE_PAGE_TAB)
        self.w.app.wait_text(self.t("ownerBadge"))
        self.w.audit("tour: team (members)")
        # The join code goes out through the share chooser.
        self.w.press(self.t("shareJoinCode"), roles.ROLE_PUSH_BUTTON)
        wait_for("the share chooser of the join code", self.layer, timeout=10)
        time.sleep(0.3)
        self.w.audit("tour: team: share the join code")
        self.w.d.shot("tour-team-join-code")
        self.escape_to("the chooser to close", lambda: self.layer() is None)
        self.escape_to("the teams list after Escape", lambda: self.w.app.find_now(new_team, roles.ROLE_PUSH_BUTTON)
                       and self.w.app.find_now(TEAM))
        # The dialog that joins a team with a code.
        self.w.press(self.t("joinWithCode"), roles.ROLE_PUSH_BUTTON)
        wait_for("the dialog that joins a team", lambda: self.w.app.find_now(self.t("joinTeamTitle"), roles.ROLE_DIALOG),
                 timeout=10)
        time.sleep(0.3)
        self.w.audit("tour: teams: join a team")
        self.w.d.shot("tour-teams-join")
        self.escape_to("the dialog to close", lambda: self.layer() is None)
        self.leave("teams")
        return ("made " if made else "opened ") + f"{TEAM!r}; its page and members audited, left with Escape"

    def settings_sheets(self):
        """Each sheet and dialog of settings that the walk does not open elsewhere: opened from its
        row, audited, and closed with Escape, which changes nothing."""
        self.w.back_home()
        self.open_from_menu("menuSettings")
        self.w.app.find(self.t("myLanguage"), timeout=20)
        opened = []
        for key in ("glossaryTitle", "pdfLetterheadTitle", "privacyTitle"):
            tile = self.w.scroll_to(self.w.app.find(self.t(key)))
            self.atspi.press(tile, self.w.d)
            wait_for(f"the sheet of {self.t(key)!r}", self.layer, timeout=10)
            time.sleep(0.3)
            self.w.audit(f"tour: settings: {key}")
            self.w.d.shot(f"tour-settings-{key}")
            self.escape_to(f"the sheet of {self.t(key)!r} to close", lambda: self.layer() is None)
            opened.append(key)
        # The switch that keeps meetings on this computer asks first; Escape keeps it off.
        switch = self.w.scroll_to(self.w.app.find(self.t("onlyOnThisDevice"), self.atspi.pyatspi.ROLE_CHECK_BOX))
        self.atspi.press(switch, self.w.d)
        wait_for("the question before keeping meetings here", lambda: self.w.app.find_now(
            self.t("onlyOnThisDeviceConfirmTitle")), timeout=10)
        self.w.audit("tour: settings: only on this device")
        self.w.d.shot("tour-settings-only-here")
        self.escape_to("the question to close", lambda: self.w.app.find_now(self.t("onlyOnThisDeviceConfirmTitle")) is None)
        if switch.getState().contains(self.atspi.pyatspi.STATE_CHECKED):
            raise WalkError("Escape on the question turned the switch on")
        opened.append("onlyOnThisDevice")
        # Deleting the account asks first; Escape keeps it.
        self.w.press(self.t("groupAccount"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
        self.w.press(self.t("deleteAccountAction"), self.atspi.pyatspi.ROLE_MENU_ITEM, timeout=10)
        wait_for("the question before deleting the account", lambda: self.w.app.find_now(self.t("deleteAccountTitle")),
                 timeout=10)
        self.w.audit("tour: settings: delete account")
        self.w.d.shot("tour-settings-delete-account")
        self.escape_to("the question to close", lambda: self.w.app.find_now(self.t("deleteAccountTitle")) is None)
        opened.append("deleteAccount")
        if any(r.get("method") == "DELETE" for r in self.w.requests_to("DELETE", "/api/me")):
            raise WalkError("Escape on the question deleted the account")
        self.leave("settings")
        return "opened, audited and closed with Escape: " + ", ".join(opened)

    def editor(self):
        self.w.back_home()
        if not self.w.title:
            raise WalkError("no meeting to edit")
        # A list's row answers the pointer (its own action only selects it).
        self.atspi.click(self.w.app.find(self.w.title, self.atspi.pyatspi.ROLE_LIST_ITEM, contains=True), self.w.d)
        self.w.app.find(self.t("tabMinutes"), self.atspi.pyatspi.ROLE_PAGE_TAB, timeout=20)
        self.w.press(self.t("editMinutes"), self.atspi.pyatspi.ROLE_PUSH_BUTTON)
        wait_for("the editor", lambda: self.w.app.find_now(self.t("tabMinutes"), self.atspi.pyatspi.ROLE_PAGE_TAB)
                 is None, timeout=20)
        time.sleep(0.5)
        self.w.audit("tour: editor")
        self.w.d.shot("tour-editor")
        self.w.key("Escape")  # without edits the editor leaves at once
        self.w.app.find(self.t("tabMinutes"), self.atspi.pyatspi.ROLE_PAGE_TAB, timeout=10)
        self.w.key("Escape")
        self.w.app.find(self.t("recordMeeting"), timeout=10)
        return "the editor audited; Escape left it and then the meeting"

    def reminder_day(self):
        """A task's "Remind me" starts with a day picker named for the reminder, not for a due date."""
        self.w.back_home()
        roles = self.atspi.pyatspi
        self.w.press(self.t("tasksFromAllMeetings"), roles.ROLE_PUSH_BUTTON)
        row = wait_for("a task", lambda: next((n for n in self.w.app.nodes() if self.atspi.role_of(n) in (
            roles.ROLE_LIST_ITEM, roles.ROLE_TABLE_CELL) and n.getState().contains(roles.STATE_SELECTABLE)
            and self.atspi.name_of(n)), None), timeout=20)
        self.w.settled(row)
        self.atspi.click(row, self.w.d)
        self.w.press(self.t("remindMe"), contains=True, timeout=10)
        # The task's actions sheet is still closing when the picker opens: the picker is the dialog
        # that holds the table of days.
        dialog = wait_for("the day picker", lambda: next(
            (n for n in self.w.app.nodes() if self.atspi.role_of(n) == roles.ROLE_DIALOG
             and any(self.atspi.role_of(c) == roles.ROLE_TABLE for c, _ in self.atspi.walk(n))), None), timeout=10)
        time.sleep(0.3)
        self.w.audit("tour: the reminder's day")
        self.w.d.shot("tour-reminder-day")
        named = self.atspi.name_of(dialog)
        if named != self.t("remindMe"):
            raise WalkError(f"the reminder's day picker is named {named!r}, not {self.t('remindMe')!r}")
        self.escape_to("the picker to close", lambda: self.layer() is None)
        self.leave("tasks")
        return f"the day picker is named {named!r}"
