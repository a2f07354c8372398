"""A tour of the screens the main walk does not pass (home's ask, tasks, self, teams, people and a
person, statistics, the minutes' editor): each is opened as a user opens it, audited through the
accessibility tree like every screen of the walk, and left with Escape.

    steps(walk) -> [(name, action)]   for Walk.step, in order
"""
import time

from desktop import WalkError, wait_for


def steps(w):
    tour = Tour(w)
    return [("tour: screens from home", tour.from_home), ("tour: the menu's screens", tour.from_menu),
            ("tour: the minutes' editor", tour.editor)]


class Tour:
    def __init__(self, w):
        self.w = w

    @property
    def atspi(self):
        import atspi
        return atspi

    def t(self, key, *args):
        import __main__  # walk.py, which reads the catalogue
        return __main__.t(key, *args)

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
