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
"""
import os
import select
import subprocess
import sys

# How often the program's end is looked for while it writes nothing.
POLL_S = 0.1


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
    proc = subprocess.Popen(argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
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
    # Ended by a signal: as a shell reports it.
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
