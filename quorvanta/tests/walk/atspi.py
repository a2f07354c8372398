"""Finding and working the program's controls over AT-SPI, as assistive technology does."""
import os
import shutil
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

from desktop import TIME_SCALE, WalkError, wait_for  # noqa: E402

# How long a call waits for the program's answer. libatspi gives up after 0.8 s once a program has
# run for 15 s and then reports "Did not receive a reply"; on a loaded machine the program's window
# thread is busy that long with ordinary work (building a screen), and the call's node is then
# missing from the walk's view of the tree. The walk waits as long as the bus itself would (25 s,
# scaled with the tests' factor): a program that answers late is still seen, one that never answers
# still fails.
REPLY_TIMEOUT_MS = int(25000 * TIME_SCALE)
Atspi.set_timeout(REPLY_TIMEOUT_MS, REPLY_TIMEOUT_MS)

# Roles a user works with: the audit asks each of these for a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_SCROLL_BAR,
}
PRESS_ACTIONS = ("Press", "press", "click", "Toggle", "toggle", "activate", "SetFocus")
# Roles of no control: a focusable node with one of these is a stop that tells the user nothing.
FILLER_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FRAME,
                pyatspi.ROLE_REDUNDANT_OBJECT, pyatspi.ROLE_INVALID}
# The items of a list or table, which a reader reads one by one whether they take the focus or not.
LIST_ITEMS = {pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM}
# Other roles that carry a checked state (a done task's row, a menu entry).
STATE_CARRIERS = {pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_MENU_ITEM}
# Layers a reader announces by their names.
NAMED_LAYERS = {pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_POPUP_MENU}
# Roles that are checked or not: each must say it is checkable.
CHECKABLE_ROLES = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                   pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM}


class NotBuilt(Exception):
    """A control the walk needs is not on the screen: that step of the program is not built yet."""


def _pump():
    # Let pending accessibility events update libatspi's cache.
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


# Direction marks and isolates that the program puts around inserted values: invisible, so a
# name is compared without them.
_DIRECTION_MARKS = dict.fromkeys(map(ord, "\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"))


def plain(text):
    return text.translate(_DIRECTION_MARKS)


# The isolates the program puts around an inserted value on screen: a reader speaks or shows a
# name as it is, so a name keeps none of them.
_ISOLATES = "\u2066\u2067\u2068\u2069"


def raw_name(node):
    """The name exactly as the program gives it."""
    try:
        return node.name or ""
    except Exception:
        return ""


def name_of(node):
    try:
        return plain((node.name or "").replace("\u00a0", " "))
    except Exception:
        return ""


def cut(text, width):
    """A text for a report line, at most width characters: where it is cut, it ends in "…", so that
    a cut name is never taken for the whole name."""
    return text if len(text) <= width else text[:width - 1] + "\u2026"


def role_of(node):
    try:
        return node.getRole()
    except Exception:
        return None


def role_name(node):
    try:
        return node.getRoleName()
    except Exception:
        return "?"


def _showing(node):
    try:
        states = node.getState()
        return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def walk(node, depth=0, showing_only=True):
    """Every node under node, parents before children; hidden subtrees are left out."""
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is None or (showing_only and not _showing(child)):
            continue
        yield child, depth + 1
        yield from walk(child, depth + 1, showing_only)


def _matches(node, name, role, contains):
    if role is not None and role_of(node) not in (role if isinstance(role, (set, tuple)) else (role,)):
        return False
    if name is None:
        return True
    text, name = name_of(node), plain(name)
    return (name in text) if contains else (text == name or text.replace("&", "") == name.replace("&", ""))


class ProgramGone(WalkError):
    pass


class App:
    """The program on the accessibility desktop, found by its process id.

    With the program's process and log, a program that ended before it showed fails at once with its
    exit code, and one that never showed fails with what the desktop held and where it was stuck."""

    def __init__(self, pid, timeout=60, process=None, log=None):
        self.pid, self.process, self.log = pid, process, log
        try:
            self.root = wait_for("the program on the accessibility desktop", self._find, timeout)
        except ProgramGone:
            raise
        except WalkError as error:
            raise WalkError(f"{error}\n{self._why()}") from None

    def _find(self):
        _pump()
        if self.process is not None and self.process.poll() is not None:
            raise ProgramGone(f"the program ended with exit code {self.process.returncode} before it showed\n"
                            + self._log_tail())
        desktop = pyatspi.Registry.getDesktop(0)
        try:
            # The desktop's list of programs is kept up to date by events; it is read afresh so that
            # a program whose arrival was missed is still found.
            desktop.clearCache()
        except Exception:
            pass
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def _log_tail(self):
        if not self.log or not os.path.exists(self.log):
            return "(no log)"
        with open(self.log, errors="replace") as text:
            return "the program's log ends:\n" + "".join(text.readlines()[-30:])

    def _why(self):
        lines = []
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    lines.append(f"on the desktop: {app.name!r} (process {app.get_process_id()})")
                except Exception as error:  # noqa: BLE001
                    lines.append(f"on the desktop: a program that does not answer ({error})")
        except Exception as error:  # noqa: BLE001
            lines.append(f"the accessibility desktop does not answer: {error}")
        if not lines:
            lines.append("the accessibility desktop holds no program")
        alive = self.process is None or self.process.poll() is None
        lines.append(f"the program (process {self.pid}) is {'running' if alive else 'gone'}")
        lines.append(self._log_tail())
        if alive and shutil.which("gdb"):
            # Where the program is stuck: its threads' stacks.
            stacks = subprocess.run(["gdb", "-p", str(self.pid), "-batch", "-ex", "thread apply all bt 25"],
                                    capture_output=True, text=True, timeout=120)
            lines.append("its threads:\n" + "\n".join(
                line for line in stacks.stdout.splitlines() if line.startswith(("Thread", "#"))))
        return "\n".join(lines)

    def window(self):
        return wait_for("the program's window", lambda: self.root.childCount and self.root.getChildAtIndex(0))

    def nodes(self, showing_only=True):
        _pump()
        try:
            self.root.clearCache()
        except Exception:
            pass
        return [node for node, _ in walk(self.root, 0, showing_only)]

    def find_now(self, name=None, role=None, contains=False):
        for node in self.nodes():
            if _matches(node, name, role, contains):
                return node
        return None

    def find(self, name=None, role=None, contains=False, timeout=20):
        label = f"{name!r}" + (f" (role {role})" if role else "")
        return wait_for(f"the control {label}", lambda: self.find_now(name, role, contains), timeout)

    def find_or_not_built(self, name=None, role=None, contains=False, timeout=4):
        """The control, or NotBuilt when it does not appear: the screen that has it is not there yet."""
        try:
            return self.find(name, role, contains, timeout)
        except WalkError:
            raise NotBuilt(f"no control {name!r} on the screen") from None

    def gone(self, name=None, role=None, contains=False, timeout=20):
        wait_for(f"{name!r} to go away", lambda: self.find_now(name, role, contains) is None, timeout)

    def texts(self):
        """Every name and text shown, for asserting what the user reads."""
        shown = []
        for node in self.nodes():
            if name_of(node):
                shown.append(name_of(node))
            try:
                text = node.queryText()
                content = text.getText(0, text.characterCount)
                if content:
                    shown.append(content)
            except Exception:
                pass
        return shown

    def shows(self, text):
        return any(text in shown for shown in self.texts())

    def wait_text(self, text, timeout=20):
        return wait_for(f"the text {text!r}", lambda: self.shows(text), timeout)


def press(node, desktop=None):
    """Presses a control through its action; clicks its middle with xdotool when it has none."""
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in PRESS_ACTIONS:
            if wanted in names:
                if action.doAction(names.index(wanted)) and wanted != "SetFocus":
                    return
    except NotImplementedError:
        pass
    if desktop is None:
        raise WalkError(f"{name_of(node)!r} offers no press action")
    click(node, desktop)


def click(node, desktop):
    x, y, width, height = extents(node)
    if width <= 0 or height <= 0:
        raise WalkError(f"{name_of(node)!r} has no place on the screen")
    desktop.xdotool("mousemove", x + width // 2, y + height // 2, "click", 1)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def set_text(node, text):
    editable = node.queryEditableText()
    if not editable.setTextContents(text):
        raise WalkError(f"could not type into {name_of(node)!r}")


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def audit(app):
    """The controls on the screen that have no accessible name: [(role, path)]."""
    unnamed = []
    for node in app.nodes():
        role = role_of(node)
        if role not in CONTROL_ROLES or name_of(node):
            continue
        if role == pyatspi.ROLE_SCROLL_BAR:
            continue
        path = []
        parent = node
        while parent is not None and parent != app.root and len(path) < 6:
            path.append(role_name(parent) + (f"[{name_of(parent)}]" if name_of(parent) else ""))
            try:
                parent = parent.parent
            except Exception:
                break
        unnamed.append((role_name(node), " < ".join(path), text_of(node)[:40]))
    return unnamed


def _states(node):
    try:
        return node.getState()
    except Exception:
        return None


def _path(app, node):
    path = []
    parent = node
    while parent is not None and parent != app.root and len(path) < 6:
        path.append(role_name(parent) + (f"[{name_of(parent)}]" if name_of(parent) else ""))
        try:
            parent = parent.parent
        except Exception:
            break
    return " < ".join(path)


def faults(app):
    """What a keyboard or screen-reader user would trip over on the screen: ["fault: path"].

    A focusable control without a name, a list's item without a name, a focusable node with the role
    of no control (a filler, a panel, an inner frame), a checkable control that does not say it
    is checkable, and a name that holds the isolates of the text on screen."""
    found = []
    check_boxes = []
    windows = set()
    try:
        windows = {app.root.getChildAtIndex(i) for i in range(app.root.childCount)}
    except Exception:
        pass
    for node in app.nodes():
        # Qt hands an object's path to a new object once the old one is gone, and the library may
        # still hold the old one's role and interfaces: they are read afresh.
        try:
            node.clearCache()
        except Exception:
            pass
        states = _states(node)
        if states is None or node in windows:
            continue
        role = role_of(node)
        focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        if focusable and role in FILLER_ROLES:
            try:
                interfaces = ",".join(node.get_interfaces())
            except Exception:
                interfaces = "?"
            found.append(f"focusable {role_name(node)} ({interfaces}): {_path(app, node)}")
        elif focusable and not name_of(node) and role != pyatspi.ROLE_SCROLL_BAR:
            found.append(f"focusable without a name ({role_name(node)}): {_path(app, node)}")
        elif role in LIST_ITEMS and not name_of(node):
            # A reader walks a list item by item, stops or not: each one says what it is.
            found.append(f"{role_name(node)} without a name: {_path(app, node)}")
        checkable = states.contains(pyatspi.STATE_CHECKABLE)
        if role in CHECKABLE_ROLES:
            check_boxes.append((node, checkable))
        elif (checkable or states.contains(pyatspi.STATE_CHECKED)) and role not in STATE_CARRIERS:
            found.append(f"checked state on a {role_name(node)}, which does not read it: {_path(app, node)}")
        if role in NAMED_LAYERS and role != pyatspi.ROLE_POPUP_MENU:
            layer_fault = _layer_name_fault(app, node)
            if layer_fault:
                found.append(layer_fault)
        if any(mark in raw_name(node) for mark in _ISOLATES) and (
                role in CONTROL_ROLES or role in LIST_ITEMS or role in NAMED_LAYERS):
            found.append(f"direction isolates in the name {cut(name_of(node), 40)!r} ({role_name(node)}): "
                         f"{_path(app, node)}")
    # A tab list says which of its tabs is chosen; a message says what it is.
    for node in app.nodes():
        role = role_of(node)
        if role == pyatspi.ROLE_PAGE_TAB_LIST:
            tabs = [node.getChildAtIndex(i) for i in range(node.childCount)]
            if tabs and not any(_states(t) is not None and _states(t).contains(pyatspi.STATE_SELECTED) for t in tabs):
                found.append(f"tab list without a selected tab: {_path(app, node)}")
        elif role == pyatspi.ROLE_NOTIFICATION and not name_of(node):
            found.append(f"message without a name: {_path(app, node)}")
    # Where the accessibility bridge tells "checkable" at all (Qt 6.4's does not: there an unchecked
    # box simply lacks "checked"), every check box and radio button must.
    if any(checkable for _, checkable in check_boxes):
        found += [f"{role_name(node)} without its checked state: {_path(app, node)}"
                  for node, checkable in check_boxes if not checkable]
    return found


# The entries of a list of choices: a layer named as one of them is named by its content, not by
# what it asks.
CHOICE_ROLES = {pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM,
                pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_TABLE_CELL}


def _layer_name_fault(app, layer):
    """A sheet or dialog without a name, or named by one of its own choices, or None."""
    name = name_of(layer)
    if not name:
        return f"{role_name(layer)} without a name: {_path(app, layer)}"
    for node, _ in walk(layer):
        if role_of(node) in CHOICE_ROLES and name_of(node) and (
                name_of(node) == name or name_of(node).startswith(name + ",")):
            return f"the {role_name(layer)} is named {cut(name, 40)!r}, by one of its own choices"
    return None


def window_active(app):
    """Whether the program's window is the active one: only then does a control hold the keyboard
    (without a window manager, the window becomes active with the first key it is sent)."""
    try:
        return app.window().getState().contains(pyatspi.STATE_ACTIVE)
    except Exception:
        return False


def focus_fault(app):
    """What is wrong with the place of the keyboard focus on a screen or layer just opened, or None:
    the focus must be on a control that says what it is, never on nothing, on a filler or on the
    layer itself (a reader then announces the layer and no control of it)."""
    node = focused(app)
    if node is None:
        return "no control has the keyboard focus"
    if role_of(node) in FILLER_ROLES:
        return f"the keyboard focus is on a {role_name(node)}, which is no control: {_path(app, node)}"
    if role_of(node) in NAMED_LAYERS:
        return f"the keyboard focus is on the layer {cut(name_of(node), 40)!r} itself, on none of its controls"
    if not name_of(node):
        return f"the keyboard focus is on a {role_name(node)} without a name: {_path(app, node)}"
    return None


def focused(app):
    """The node that has the keyboard focus, or None. A list's current row and a tab bar's current
    tab say they are focused even while their list or bar is not (Qt reports them so), so they count
    only when their parent has the focus."""
    rows = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_PAGE_TAB)
    found = None  # the deepest: a focused list's focused row comes after the list
    for node in app.nodes():
        states = _states(node)
        if states is None or not states.contains(pyatspi.STATE_FOCUSED):
            continue
        if role_of(node) in FILLER_ROLES and _states(node.parent) is not None \
                and _states(node.parent).contains(pyatspi.STATE_FOCUSED):
            continue  # a text area's viewport: focused as its area is (Qt's focus proxy), the area holds it
        if role_of(node) in rows:
            try:
                parent_states = node.parent.getState()
            except Exception:
                parent_states = None
            if role_of(node.parent) in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
                                        pyatspi.ROLE_PAGE_TAB_LIST) \
                    and (parent_states is None or not parent_states.contains(pyatspi.STATE_FOCUSED)):
                continue
        found = node
    return found


def menu_items(app):
    """The names of the menu entries on the screen."""
    return [name_of(node) for node in app.nodes() if role_of(node) in (
        pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)]


def dump(app, path):
    """The tree on the screen, one node a line, for finding names when a step changes."""
    with open(path, "w") as out:
        for node, depth in walk(app.root):
            role = role_of(node)
            nick = role_name(node)
            try:
                actions = node.queryAction()
                acts = ",".join(actions.getName(i) for i in range(actions.nActions))
            except Exception:
                acts = ""
            states = _states(node)
            if states is not None and states.contains(pyatspi.STATE_FOCUSABLE):
                nick += "*"  # a keyboard stop
            out.write(f"{'  ' * depth}{nick} {name_of(node)!r}" + (f" text={text_of(node)[:60]!r}" if role in (
                pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL) else "") + (f" [{acts}]" if acts else "") + "\n")
