#!/usr/bin/env python3
"""The screens of web/screens.mjs, which the page must show, are those of a Linux terminal.

Usage: web/linux_screens.py PROGRAMS

Runs each screen's program from the folder PROGRAMS (the programs built with libc++, as the
test-libcxx preset builds them) on a pseudo-terminal with Linux's line editing (stty sane, with
iutf8), types its keys once its prompt shows (or pastes them, or types Ctrl-D and Ctrl-C for the
page's buttons), and compares every byte the terminal showed, and
the exit status, with the screen. Exits 1 if one differs or a wait ran out.
"""
import json
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time

PROMPT_DEADLINE = 10  # seconds for a prompt to show
EXIT_DEADLINE = 10  # seconds for the program to end once its keys are typed
IUTF8 = 0o40000  # Backspace takes a whole UTF-8 character (not named by Python's termios)


def screens():
    here = os.path.dirname(os.path.abspath(__file__))
    script = "import(process.argv[1]).then((m) => console.log(JSON.stringify(m.screens)))"
    out = subprocess.run(["node", "-e", script, os.path.join(here, "screens.mjs")], check=True,
                         capture_output=True, text=True, timeout=60).stdout
    return json.loads(out)


class Terminal:
    """A program on a pseudo-terminal, and all that the terminal showed of it."""

    def __init__(self, program):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execv(program, [program])
            finally:
                os._exit(127)
        modes = termios.tcgetattr(self.fd)
        modes[0] |= IUTF8
        termios.tcsetattr(self.fd, termios.TCSANOW, modes)
        self.shown = b""

    def read(self, until, deadline):
        """Reads what shows until `until()` holds (True) or the terminal closes (True), or the
        deadline passes (False)."""
        end = time.monotonic() + deadline
        while not until():
            left = end - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:  # EIO: the program ended and closed the terminal
                    data = b""
                if not data:
                    return True
                self.shown += data
        return True

    def type(self, keys, pasted=False):
        if pasted:
            os.write(self.fd, keys)
            return
        # One key at a time, as a person types: Ctrl-C drops output the terminal has not shown
        # yet, the echo of keys typed just before it among it.
        for key in keys:
            os.write(self.fd, bytes([key]))
            time.sleep(0.02)

    def finish(self):
        """The exit status (128 + the signal's number for a program a signal ended), or None
        if the program did not end before the deadline."""
        ended = self.read(lambda: False, EXIT_DEADLINE)
        if not ended:
            os.kill(self.pid, signal.SIGKILL)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        code = os.waitstatus_to_exitcode(status)
        if not ended:
            return None
        return 128 - code if code < 0 else code


def check(folder, screen):
    term = Terminal(os.path.join(folder, screen["program"]))
    for prompt, typed, *how in screen["steps"]:
        want = prompt.encode("latin-1")
        if not term.read(lambda: term.shown.endswith(want), PROMPT_DEADLINE):
            term.finish()
            return f"time-out after {PROMPT_DEADLINE} s waiting for the prompt {prompt!r}; shown: {term.shown!r}"
        # Enter sends a carriage return, as a terminal's does.
        term.type(typed.replace("\n", "\r").encode("utf-8"), pasted=how == ["pasted"])
    status = term.finish()
    if status is None:
        return f"time-out after {EXIT_DEADLINE} s waiting for the program's end; shown: {term.shown!r}"
    faults = []
    if term.shown != screen["screen"].encode("latin-1"):
        faults.append(f"shown {term.shown!r}, expected {screen['screen'].encode('latin-1')!r}")
    if status != screen["status"]:
        faults.append(f"exit status {status}, expected {screen['status']}")
    return "; ".join(faults)


def main():
    folder = sys.argv[1]
    table = screens()
    if not table:
        print("no screen to check")
        return 1
    failed = 0
    for screen in table:
        why = check(folder, screen)
        print(f"FAILED {screen['name']}: {why}" if why else f"ok {screen['name']}")
        failed += bool(why)
    print(f"{len(table) - failed} of {len(table)} screens as the Linux terminal shows them, from {folder}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
