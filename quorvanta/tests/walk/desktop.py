"""A private desktop for driving the real program: Xvfb, a session bus with an unlocked keyring,
a PulseAudio server whose speakers and microphone play two tones, the local service, and the
program itself with its accessibility bridge on. Everything runs under a temporary folder and is
stopped by its process id at the end."""
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time

import screenshot

SPEAKER_TONE_HZ = 440
MICROPHONE_TONE_HZ = 660
SERVICE_PORT = 8787  # the developer build of the program talks to the service there


class WalkError(AssertionError):
    pass


def _time_scale():
    try:
        scale = float(os.environ.get("QV_TEST_TIME_SCALE", "1"))
    except ValueError:
        return 1.0
    return scale if scale > 0 else 1.0


# The factor of every deadline, as the test run sets it for all tests (larger where programs run
# slower: a loaded machine, the sanitizers). A deadline only bounds a wait that ends by what the
# user would see, so a larger one costs nothing when the program is on time.
TIME_SCALE = _time_scale()


def wait_for(what, condition, timeout=20.0, interval=0.1):
    """Polls condition until it answers something true, and returns that; fails after the timeout,
    scaled by the test run's factor."""
    timeout *= TIME_SCALE
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WalkError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def within(condition, timeout, interval=0.1):
    """Polls condition for at most the timeout (scaled like wait_for's); answers its true value, or
    None when it stayed false."""
    try:
        return wait_for("", condition, timeout, interval)
    except WalkError:
        return None


class ToneFeed(threading.Thread):
    """Plays a sine tone into a PulseAudio sink for as long as the pacat it feeds runs."""

    def __init__(self, pacat, hz, rate):
        super().__init__(daemon=True)
        self.pacat, self.hz, self.rate = pacat, hz, rate

    def run(self):
        period = [int(8000 * math.sin(2 * math.pi * self.hz * i / self.rate)) for i in range(self.rate)]
        block = struct.pack(f"<{len(period)}h", *period)  # one second, a whole number of cycles
        try:
            while self.pacat.poll() is None:
                self.pacat.stdin.write(block)
                self.pacat.stdin.flush()
        except (BrokenPipeError, ValueError, OSError):
            pass


class Desktop:
    def __init__(self, bin_dir, out_dir, service_program=None):
        self.bin_dir = os.path.abspath(bin_dir)
        # The service beside the program, unless it is a native one elsewhere (the Windows walk).
        self.service_program = service_program or os.path.join(self.bin_dir, "quorvanta-service")
        self.out_dir = os.path.abspath(out_dir)
        self.root = tempfile.mkdtemp(prefix="qv-walk-")
        self.processes = []  # (name, Popen), stopped in reverse order
        self.extra_pids = []
        self.app = None
        self.service_lines = []
        self.admin_secret = None
        self.shot_number = 0
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "en_US.UTF-8",
            "LANGUAGE": "en_US",
            "LC_ALL": "",
        }

    # --- the pieces ------------------------------------------------------------------------------
    def _spawn(self, name, argv, **kwargs):
        log = open(os.path.join(self.out_dir, f"{name}.log"), "wb")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", subprocess.STDOUT if kwargs["stdout"] is log else log)
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.env), stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                   **kwargs)
        self.processes.append((name, process))
        return process

    def _clear_out_dir(self):
        """The output folder, without the screenshots and tree dumps of an earlier walk."""
        os.makedirs(self.out_dir, exist_ok=True)
        for old in os.listdir(self.out_dir):
            if old.endswith(".png") or (old.endswith(".txt") and old.startswith(("tree-", "faults-"))):
                os.remove(os.path.join(self.out_dir, old))

    def start(self):
        self._clear_out_dir()
        self._start_display()
        self._start_bus()
        self._start_keyring()
        self._start_sound()
        self._start_service()

    def _start_display(self):
        read_end, write_end = os.pipe()
        # No reset when the last client leaves: the accessibility bus's launcher comes and goes just
        # before the program starts, and a server resetting then refuses the program's connection.
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise WalkError("Xvfb did not start")
        self.env["DISPLAY"] = f":{number.decode()}"

    def _start_bus(self):
        address = "unix:path=" + os.path.join(self.env["XDG_RUNTIME_DIR"], "bus")
        self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        wait_for("the session bus", lambda: os.path.exists(address[len("unix:path="):]))

    def _name_owned(self, name):
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                               env=self.env, capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def _owner_pid(self, name):
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                f"string:{name}"], env=self.env, capture_output=True, text=True)
        found = re.search(r"uint32 (\d+)", reply.stdout)
        return int(found.group(1)) if found else None

    def _start_keyring(self):
        # A non-empty password makes the daemon create and unlock a "login" keyring with no prompt.
        keyring = self._spawn("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                              stdin=subprocess.PIPE)
        keyring.stdin.write(os.urandom(12).hex().encode())
        keyring.stdin.close()
        wait_for("the keyring on the session bus", lambda: self._name_owned("org.freedesktop.secrets"))

    def _start_sound(self):
        sound = os.path.join(self.root, "pulse")
        os.makedirs(sound, mode=0o700)
        env = dict(self.env, HOME=sound, XDG_RUNTIME_DIR=sound, PULSE_RUNTIME_PATH=sound)
        self._spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
            "-L", f"module-native-protocol-unix socket={sound}/native auth-anonymous=1",
            "-L", "module-null-sink sink_name=speakers rate=48000 channels=1",
            "-L", "module-null-sink sink_name=micfeed rate=48000 channels=1",
            "-L", "module-remap-source master=micfeed.monitor source_name=microphone"], env=env)
        self.env["PULSE_SERVER"] = f"unix:{sound}/native"
        wait_for("the sound server", lambda: subprocess.run(["pactl", "info"], env=self.env,
                                                            capture_output=True).returncode == 0)
        subprocess.run(["pactl", "set-default-sink", "speakers"], env=self.env, check=True)
        subprocess.run(["pactl", "set-default-source", "microphone"], env=self.env, check=True)
        for sink, hz in (("speakers", SPEAKER_TONE_HZ), ("micfeed", MICROPHONE_TONE_HZ)):
            pacat = self._spawn(f"tone-{sink}", ["pacat", "--playback", "-d", sink, "--format=s16le", "--rate=48000",
                                                 "--channels=1", "--latency-msec=20"], stdin=subprocess.PIPE)
            ToneFeed(pacat, hz, 48000).start()

    def _start_service(self):
        data = os.path.join(self.root, "service")
        service = self._spawn("service", [self.service_program, "--data", data, "--port",
                                          str(SERVICE_PORT), "--admin", "--processing-delay-ms", "4000"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        log = open(os.path.join(self.out_dir, "service.log"), "w")

        def read():
            for line in iter(service.stdout.readline, b""):
                text = line.decode(errors="replace")
                log.write(text)
                log.flush()
                self.service_lines.append(text.rstrip("\n"))

        threading.Thread(target=read, daemon=True).start()
        wait_for("the service's port line", lambda: service.poll() is not None or
                 any(line.startswith("port ") for line in self.service_lines))
        if service.poll() is not None:
            raise WalkError(f"the service did not start (is port {SERVICE_PORT} taken?); see service.log")
        found = wait_for("the admin secret", lambda: next((l for l in self.service_lines
                                                          if l.startswith("admin secret ")), None))
        self.admin_secret = found.split()[-1]

    # --- the service -----------------------------------------------------------------------------
    def sign_in_code(self, email, after=0):
        """The newest code the service logged for email, among the log lines from index after on."""
        pattern = re.compile(r"sign-in code for (\S+): (\d{6})")

        def newest():
            for line in reversed(self.service_lines[after:]):
                found = pattern.search(line)
                if found and found.group(1) == email:
                    return found.group(2)
            return None

        return wait_for(f"the sign-in code for {email} in the service's log", newest)

    def service_log_mark(self):
        return len(self.service_lines)

    # --- the program -----------------------------------------------------------------------------
    def launch(self, name="app", **extra_env):
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   **extra_env)
        self.app = self._spawn(name, [os.path.join(self.bin_dir, "quorvanta")], env=env)
        return self.app

    def kill_app(self):
        self.app.send_signal(signal.SIGKILL)
        self.app.wait(timeout=10)

    def close_app(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.app.kill()

    def shot(self, label):
        self.shot_number += 1
        path = os.path.join(self.out_dir, f"{self.shot_number:02d}-{label}.png")
        screenshot.capture(self.env["DISPLAY"], path, self.env)
        return path

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=10)

    # --- the end ---------------------------------------------------------------------------------
    def stop(self):
        # The accessibility bus starts on demand from the session bus and outlives it.
        if "DBUS_SESSION_BUS_ADDRESS" in self.env:
            pid = self._owner_pid("org.a11y.Bus")
            if pid:
                self.extra_pids.append(pid)
        for pid in self.extra_pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for _name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def in_namespaces(script, args):
    """Runs `script` with `args` again in namespaces of its own (a network with only its own
    loopback, so the service's fixed port is the walk's alone, and a /tmp of its own, so the X
    server's display lock and socket, the accessibility bus and wine's server meet no one else's),
    when the system allows them. Returns its exit code, or None where it already runs inside or
    namespaces are not allowed."""
    # A /proc of its own: the process ids the walk reads (its programs', the bus's) are the ones
    # gdb and /proc know there.
    flags = ["--map-current-user", "--net", "--pid", "--mount", "--fork", "--mount-proc"]
    paths = [os.path.abspath(script), *map(os.path.abspath, args)]  # the arguments may name folders
    # The walk's own files must stay in sight: a walk that lives under /tmp keeps the shared one.
    private_tmp = "mount -t tmpfs -o mode=1777 qv-walk /tmp && " \
        if not any(path == "/tmp" or path.startswith("/tmp/") for path in paths) else ""
    if os.environ.get("QV_WALK_INSIDE") or subprocess.run(
            ["unshare", *flags, "sh", "-c", private_tmp + "true"], capture_output=True).returncode != 0:
        return None
    env = dict(os.environ, QV_WALK_INSIDE="1")
    command = (private_tmp + "ip link set lo up && exec /usr/bin/python3 "
               + " ".join(map(repr, [os.path.abspath(script), *args])))
    return subprocess.run(["unshare", *flags, "--kill-child", "sh", "-c", command], env=env).returncode
