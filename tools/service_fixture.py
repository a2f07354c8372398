#!/usr/bin/env python3
"""Starts and stops a local service for one test program (a ctest fixture).

  service_fixture.py start SERVICE_PROGRAM STATE_DIR
  service_fixture.py stop STATE_DIR

`start` runs SERVICE_PROGRAM (quorvanta-service) on a free port of 127.0.0.1 with its scripting
routes, its data in STATE_DIR/data and its log in STATE_DIR/service.log, and writes
STATE_DIR/endpoint: the port on the first line, the run's admin secret on the second (readable by
this user only). `stop` ends the program started there. STATE_DIR is emptied by `start`.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

START_LIMIT_S = 20
STOP_LIMIT_S = 10


def start(program, state):
    stop(state)
    shutil.rmtree(state, ignore_errors=True)
    os.makedirs(os.path.join(state, "data"))
    log_path = os.path.join(state, "service.log")
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(
            [program, "--data", os.path.join(state, "data"), "--port", "0", "--admin",
             "--processing-delay-ms", "200",
             # as the in-process fixture: the tests sign the same addresses in many times
             "--code-requests", "1000"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(f"{proc.pid}\n")
    port = secret = None
    deadline = time.monotonic() + START_LIMIT_S
    while time.monotonic() < deadline and (port is None or secret is None):
        if proc.poll() is not None:
            break
        with open(log_path, "r", errors="replace") as f:
            for line in f:
                if line.startswith("port "):
                    port = line.split()[1]
                elif line.startswith("admin secret "):
                    secret = line.split()[2]
        time.sleep(0.05)
    if port is None or secret is None:
        with open(log_path, "r", errors="replace") as f:
            sys.stderr.write(f.read())
        stop(state)
        sys.exit(f"service_fixture: {program} did not start")
    endpoint = os.path.join(state, "endpoint")
    fd = os.open(endpoint, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(f"{port}\n{secret}\n")
    print(f"service_fixture: {program} on 127.0.0.1:{port}, pid {proc.pid}")


def stop(state):
    pid_file = os.path.join(state, "pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    os.remove(pid_file)
    if not _started_here(pid, state):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + STOP_LIMIT_S
    while time.monotonic() < deadline:
        try:
            # Reaped by its parent once the starting script has ended; gone is enough.
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        if _is_zombie(pid):
            return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def _started_here(pid, state):
    """Whether pid is still the service that `start` ran on this folder (not a reused number)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return False
    return os.fsencode(os.path.join(state, "data")) in args


def _is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def main(argv):
    if len(argv) == 4 and argv[1] == "start":
        start(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "stop":
        stop(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
