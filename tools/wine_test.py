#!/usr/bin/env python3
"""Runs one Windows test program under wine, for ctest, and ends when the program ends.

  wine_test.py WINE PROGRAM [ARGS...]

The first program that starts in a wine prefix also starts wine's own programs of that prefix
(services.exe, winedevice.exe, explorer.exe and others). They inherit that program's standard
output and error and stay until the last program of the prefix has ended a few seconds before.
With ctest's pipe as the test program's output, ctest would wait for all of them: while test
programs follow one another in the prefix, the one that started wine's programs would count as
running until the last of them ended, and run into its time limit though it had long finished.

So the program writes into a pipe of this script, which passes the output on as it comes and,
once the program has exited, takes what is left in the pipe and ends with the program's exit code,
whoever else still holds the pipe.

Under wine the exit status of the program's Unix process is not always the program's exit code:
once the last thread of a process has ended, wine's server gives its Unix process about a second to
leave and then ends it with SIGKILL, which a loaded machine can outlast. So where
QV_WINE_EXIT_RELAY names the exit-code relay (host/windows/tests/exit_relay.cpp), the program runs
through it, and the code the program ended with is read from the file the relay writes.

A test leaves nothing behind: every process it started carries a tag of this run in its
environment, and one that is still there shortly after the program has ended (wine's own programs
of the prefix aside) is ended and named, and the test fails with exit code 97.
"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

# How often the program's end is looked for while it writes nothing.
POLL_S = 0.1
# How long the processes a test started may take to end after it.
LEFTOVER_GRACE_S = 5.0
TAG = "QV_WINE_TEST_TAG"
LEFTOVER_EXIT = 97


def tagged(tag):
    """Process id and command line of every process whose environment carries tag."""
    found = []
    wanted = f"{TAG}={tag}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if wanted not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        # The prefix's own programs (its server and the programs of its system folder) serve every
        # program of the prefix, whichever started them.
        lowered = command.lower()
        if "wineserver" in lowered or "\\windows\\system32\\" in lowered or "/windows/system32/" in lowered:
            continue
        found.append((int(entry), command))
    return found


def leftovers(tag):
    """What the test left behind, once the grace time has passed; those are ended."""
    deadline = time.monotonic() + LEFTOVER_GRACE_S * float(os.environ.get("QV_TEST_TIME_SCALE", "1"))
    while True:
        left = tagged(tag)
        if not left or time.monotonic() > deadline:
            break
        time.sleep(POLL_S)
    for pid, _command in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return left


def windows_path(path):
    """A Unix path as wine's Z: drive names it."""
    return "Z:" + path.replace("/", "\\")


def copy(fd, out):
    """Copies what the pipe holds now; False at its end."""
    try:
        data = os.read(fd, 1 << 16)
    except BlockingIOError:
        return True
    if not data:
        return False
    out.write(data)
    out.flush()
    return True


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: wine_test.py WINE PROGRAM [ARGS...]")
    tag = f"{os.getpid()}-{time.monotonic_ns()}"
    command = argv[1:]
    codes = None
    relay = os.environ.get("QV_WINE_EXIT_RELAY")
    if relay:
        fd, codes = tempfile.mkstemp(prefix="wine-exit-")
        os.close(fd)
        os.unlink(codes)
        command = [argv[1], relay, windows_path(codes), windows_path(os.path.abspath(argv[2]))] + argv[3:]
    # Wine names files on the Unix side in the locale's character set; a locale this machine lacks
    # falls back to ASCII, where no file with a dash or an accent in its name can be made.
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", **{TAG: tag}))
    fd = proc.stdout.fileno()
    out = sys.stdout.buffer
    open_pipe = True
    while open_pipe and proc.poll() is None:
        readable, _, _ = select.select([fd], [], [], POLL_S)
        if readable:
            open_pipe = copy(fd, out)
    # The program has ended (or closed its output): what it wrote before is in the pipe already.
    os.set_blocking(fd, False)
    while open_pipe:
        readable, _, _ = select.select([fd], [], [], 0)
        if not readable or not copy(fd, out):
            break
    code = proc.wait()
    if codes:
        try:
            with open(codes) as written:
                code = int(written.read()) & 255
        except (OSError, ValueError):
            pass  # the relay wrote none: its own exit status stands
        finally:
            if os.path.exists(codes):
                os.unlink(codes)
    left = leftovers(tag)
    if left:
        out.write(f"wine_test: processes left behind by {os.path.basename(argv[2])}:\n".encode())
        for pid, command in left:
            out.write(f"  {pid} {command}\n".encode())
        out.flush()
        return LEFTOVER_EXIT
    # Ended by a signal: as a shell reports it.
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
