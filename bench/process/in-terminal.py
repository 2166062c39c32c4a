#!/usr/bin/env python3
"""Runs a terminal program (top, btop) in a pseudo-terminal of its own, as if a
user watched it in a 160 x 50 terminal, and throws its output away. Prints the
program's pid first. Ends the program when it is told to end itself."""
import fcntl
import os
import pty
import signal
import struct
import sys
import termios

ROWS, COLS = 50, 160

pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
os.kill(pid, signal.SIGWINCH)
print(pid, flush=True)


def stop(*_):
    try:
        os.kill(pid, signal.SIGTERM)
    finally:
        sys.exit(0)


signal.signal(signal.SIGTERM, stop)
while True:
    try:
        if not os.read(fd, 65536):
            break
    except OSError:
        break
