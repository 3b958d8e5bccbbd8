"""Runs a program with its stderr on a pseudo-terminal, as when a person runs it in a shell.

Usage: on_terminal.py STDERR-FILE PROGRAM ARGS...
Writes what the program wrote to the terminal into STDERR-FILE (bytes as they came), passes
its stdout through, and exits with its exit status.
"""
import os
import pty
import subprocess
import sys


def main():
    out_path, argv = sys.argv[1], sys.argv[2:]
    master, slave = pty.openpty()
    child = subprocess.Popen(argv, stderr=slave, stdin=subprocess.DEVNULL)
    os.close(slave)
    written = bytearray()
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: the child closed its end
            break
        if not chunk:
            break
        written += chunk
    status = child.wait()
    os.close(master)
    with open(out_path, "wb") as f:
        f.write(bytes(written))
    sys.exit(status)


if __name__ == "__main__":
    main()
