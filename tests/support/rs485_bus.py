#!/usr/bin/python3
"""An RS-485 line made of pseudo-terminals, for tests with several slaves on one line.

Usage: rs485_bus.py [DEVICES]   (DEVICES: how many device terminals, default 2)

One master terminal and DEVICES device terminals. Bytes the master sends reach every device,
bytes a device sends reach the master, as on a two-wire line where only the master listens
to everyone. Like real transceivers, two ends understand each other only when they are set to
the same baud rate and parity: bytes between ends at different settings are lost (a slave
hears garbage and keeps quiet). A pseudo-terminal drops the parity-enable bit of its settings
and keeps only the odd-parity bit: here even parity cannot be told from none, odd can. Prints "master PATH", then "device PATH" for each device and
"ready"; stops when its stdin closes.
"""
import os
import select
import sys
import termios
import tty


def settings(fd):
    """Baud rate and parity bits the program at the other end of the terminal has set (see above)."""
    attrs = termios.tcgetattr(fd)
    return attrs[5], attrs[2] & (termios.PARENB | termios.PARODD)


def end():
    master, slave = os.openpty()
    # Raw until the program at the other end sets its own mode: no echo, no line editing.
    tty.setraw(slave)
    # A full buffer (an end that is not reading) loses bytes instead of stalling the line.
    os.set_blocking(master, False)
    # The slave stays open here too, so that the master side never reads EIO between two
    # openings of the device (the scanner opens and closes it around every request).
    return master, slave, os.ttyname(slave)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    line_master = end()
    devices = [end() for _ in range(count)]
    print(f"master {line_master[2]}")
    for d in devices:
        print(f"device {d[2]}")
    print("ready", flush=True)

    stdin = sys.stdin.fileno()
    watched = [stdin, line_master[0]] + [d[0] for d in devices]
    while True:
        readable, _, _ = select.select(watched, [], [])
        if stdin in readable and not os.read(stdin, 4096):
            return
        for fd in readable:
            if fd == stdin:
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                continue
            if not data:
                continue
            if fd == line_master[0]:
                here = settings(line_master[1])
                targets = [d for d in devices if settings(d[1]) == here]
            else:
                source = next(d for d in devices if d[0] == fd)
                targets = [line_master] if settings(line_master[1]) == settings(source[1]) else []
            for t in targets:
                try:
                    os.write(t[0], data)
                except OSError:
                    pass


if __name__ == "__main__":
    main()
