"""What the walk and its phases share: the catalogue's texts, and the accessibility module, which the
walk loads once its private session bus runs.

    class Reminders(walk_phase.Phase): …  self.t("remindMe"), self.atspi.pyatspi"""
import json
import os

CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "l10n", "data")


def texts(language):
    with open(os.path.join(CATALOGUE, f"{language}.json"), encoding="utf-8") as data:
        return json.load(data)


EN = texts("en")


def t(key, *args, catalogue=EN):
    """A text of the catalogue (English unless another is given), its {0}, {1}… filled in; a plural
    text in its "other" form."""
    text = catalogue[key]
    if isinstance(text, dict):
        text = text.get("other", "")
    for index, arg in enumerate(args):
        text = text.replace("{" + str(index) + "}", str(arg))
    return text


class Phase:
    """The base of a phase's steps: `self.t(key, …)` is an English text of the catalogue, `self.atspi`
    the accessibility module."""

    @property
    def atspi(self):
        import atspi  # loaded by the walk once its session bus runs
        return atspi

    @staticmethod
    def t(key, *args):
        return t(key, *args)


def run_steps(walk, name, steps, then=None):
    """Runs `steps`, pairs of a step's name and its action, in order under the walk name `name`, up
    to the first that fails; then `then` when given, and back home. The walk's name is put back."""
    previous, walk.walk_name = walk.walk_name, name
    for step, action in steps:
        if not walk.step(step, action):
            break
    if then:
        then()
    walk.back_home()
    walk.walk_name = previous
