#!/usr/bin/python3
"""A telnet caller for the tests: negotiates as a client does, types the keys
of each step, and writes what its 80x25 screen (pyte) shows once the server
has gone quiet.

    telnet_caller.py PORT OUT_DIR KEYS...
    telnet_caller.py --raw PORT SHOWN_FILE KEYS...

After the opening and after each KEYS (\\r for Enter) OUT_DIR/screen-N.txt
holds 25 lines of 80 cells, each "CODEPOINT:FG:BG:BLINK" in hex, the colours
as the PC numbers them (0-15).

With --raw the bytes the server sends (its telnet commands answered and
left out) go to standard output as they come, for a terminal to show; once
the last KEYS' screen has come the cursor is hidden, SHOWN_FILE is made,
and the caller holds the line until it is ended.
"""
import codecs
import os
import select
import signal
import socket
import sys

import pyte

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, NAWS = 0, 1, 3, 31
ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class Caller:
    def __init__(self, port, raw=False):
        self.raw = raw
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self.decoder = codecs.getincrementaldecoder(os.environ.get("CALLER_ENCODING", "cp437"))()
        self.state = "data"

    def answer(self, verb, option):
        if verb == WILL:
            reply = DO if option in (BINARY, SGA, ECHO) else DONT
        elif verb == DO:
            reply = WILL if option in (BINARY, SGA, NAWS) else WONT
        else:
            return
        self.sock.sendall(bytes([IAC, reply, option]))
        if verb == DO and option == NAWS:
            self.sock.sendall(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))

    def take(self, data):
        text = self.data_of(data)
        if self.raw:
            os.write(1, bytes(text))
            return
        # The server sends CP437 or UTF-8 bytes; the escape sequences are
        # ASCII either way.
        self.stream.feed(self.decoder.decode(bytes(text)))

    def data_of(self, data):
        text = bytearray()
        i = 0
        while i < len(data):
            b = data[i]
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    text.append(b)
            elif self.state == "iac":
                if b == IAC:
                    text.append(b)
                    self.state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self.verb = b
                    self.state = "option"
                elif b == SB:
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.answer(self.verb, b)
                self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "subiac"
            elif self.state == "subiac":
                self.state = "data" if b == SE else "sub"
            i += 1
        return text

    def settle(self, quiet=0.4):
        while True:
            ready, _, _ = select.select([self.sock], [], [], quiet)
            if not ready:
                return
            data = self.sock.recv(65536)
            if not data:
                return
            self.take(data)

    def snapshot(self, path):
        with open(path, "w") as out:
            for row in range(25):
                cells = []
                for col in range(80):
                    c = self.screen.buffer[row][col]
                    fg = colour(c.fg, 7) | (8 if c.bold else 0)
                    bg = colour(c.bg, 0)
                    cells.append("%x:%x:%x:%x" % (ord(c.data or " "), fg, bg, 1 if getattr(c, "blink", False) else 0))
                out.write(" ".join(cells) + "\n")


def colour(name, default):
    if name == "default" or name not in ANSI_NAMES:
        return default
    return PC_OF_ANSI[ANSI_NAMES.index(name)]


def show(port, shown_file, steps):
    caller = Caller(port, raw=True)
    caller.settle()
    for keys in steps:
        caller.sock.sendall(keys.encode("latin-1"))
        caller.settle()
    caller.sock.settimeout(None)
    os.write(1, b"\x1b[?25l")
    open(shown_file, "w").close()
    while caller.sock.recv(65536):
        pass
    signal.pause()


def main():
    if sys.argv[1] == "--raw":
        show(int(sys.argv[2]), sys.argv[3], sys.argv[4:])
        return
    port, out_dir, steps = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    caller = Caller(port)
    caller.settle()
    caller.snapshot(os.path.join(out_dir, "screen-0.txt"))
    for n, keys in enumerate(steps, 1):
        caller.sock.sendall(keys.encode("latin-1"))
        caller.settle()
        caller.snapshot(os.path.join(out_dir, "screen-%d.txt" % n))


if __name__ == "__main__":
    main()
