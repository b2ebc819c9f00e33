#!/usr/bin/env python3
"""The order of the system calls of a `talovex /r`, checked from its strace.

Runs /r once to put old display files in place, then again under
`strace -f`, and reads from the trace what a power cut could do:

  - no display file is ever opened for writing under its final name;
  - every rename of a temporary file comes after its bytes were flushed: a
    completed fdatasync or fsync of it, or a completed syncfs or sync begun
    after its last write (a sync_file_range is no flush);
  - no rename crosses a folder;
  - every rename into the folder is followed by a completed sync of the
    folder (its fsync, a syncfs or a sync begun after the rename), and the
    run ends with 0;
  - a crash at any point, where every write not yet flushed is lost and every
    rename the folder's sync has not yet covered is lost or kept, leaves each
    display file the old whole one or a new whole one.

  commit_order_check.py TALOVEX BOARD      BOARD: a folder to copy and run in
  commit_order_check.py TALOVEX --make-board PROGRAM [ARG...]
                                           PROGRAM writes the board into the
                                           folder given as its first argument

With TALOVEX_KEEP_TRACE=FILE in the environment the trace is kept there.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# One line of `strace -f -o FILE`: the thread, then a whole call, the start
# of one that another thread's line interrupts, or the end of such a call.
LINE = re.compile(r'^(\d+)\s+(.*)$')
UNFINISHED = ' <unfinished ...>'
RESUMED = re.compile(r'^<\.\.\. (\w+) resumed>(.*)$')
CALL = re.compile(r'^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)(?:\s.*)?$')

WRITES = {'write', 'pwrite64', 'writev', 'pwritev', 'pwritev2', 'ftruncate', 'fallocate'}
FLUSHES = {'fsync', 'fdatasync'}
WHOLE_SYSTEM_FLUSHES = {'syncfs', 'sync'}
RENAMES = {'rename', 'renameat', 'renameat2'}
OPENS = {'open', 'openat', 'creat'}
WRITE_INTENT = ('O_WRONLY', 'O_RDWR', 'O_CREAT', 'O_TRUNC')


class Call:
    def __init__(self, name, args, result, start, end):
        self.name, self.args, self.result, self.start, self.end = name, args, result, start, end


def split_args(text):
    """The arguments of a call as strace prints them, strings unquoted."""
    args, current, depth, i = [], '', 0, 0
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            value = ''
            while j < len(text) and text[j] != '"':
                if text[j] == '\\' and j + 1 < len(text):
                    value += text[j:j + 2]
                    j += 2
                else:
                    value += text[j]
                    j += 1
            current += value.encode().decode('unicode_escape', errors='replace') if '\\' in value else value
            i = j + 1
            continue
        if c in '[{(':
            depth += 1
        elif c in ']})':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(current.strip())
            current = ''
        else:
            current += c
        i += 1
    if current.strip():
        args.append(current.strip())
    return args


def parse_trace(lines):
    """The calls in the order their lines stand, each with the line it began
    on and the line it ended on; a call that never ended is left out."""
    calls, pending = [], {}
    for index, line in enumerate(lines):
        match = LINE.match(line)
        if not match:
            continue
        thread, rest = match.groups()
        if rest.startswith('+++') or rest.startswith('---'):
            continue
        resumed = RESUMED.match(rest)
        if resumed:
            name, tail = resumed.groups()
            begun = pending.pop(thread, None)
            if begun is None or begun[0] != name:
                raise SystemExit(f'line {index + 1}: {name} resumed but never begun on thread {thread}')
            text, start = begun[1] + tail, begun[2]
        elif rest.endswith(UNFINISHED):
            text = rest[:-len(UNFINISHED)]
            pending[thread] = (text.split('(', 1)[0], text, index)
            continue
        else:
            text, start = rest, index
        call = CALL.match(text)
        if not call:
            continue
        name, args, result = call.groups()
        calls.append(Call(name, split_args(args), int(result) if result != '?' else None, start, index))
    return calls


class Inode:
    count = 0

    def __init__(self, old):
        Inode.count += 1
        self.id = Inode.count
        self.old = old  # there before the run, and whole
        self.last_write = -1  # the line its last write ended on
        self.clean_since = None  # the line a flush after its last write ended on


class Check:
    def __init__(self, cwd, display):
        self.cwd, self.display = cwd, display
        self.names = {}  # path -> Inode, as the program sees the folder
        self.fds = {}  # fd -> (path, Inode or None for a folder, the line its open ended on)
        self.faults = []
        self.renames = []  # (Call, Inode, target)
        self.folder_syncs = []  # (start, end) of every completed sync of the folder
        self.system_syncs = []  # (start, end) of every completed syncfs or sync

    def path(self, text):
        return os.path.normpath(os.path.join(self.cwd, text))

    def fault(self, call, text):
        self.faults.append(f'line {call.start + 1}: {call.name}: {text}')

    def is_display_name(self, path):
        return os.path.dirname(path) == self.display and not os.path.basename(path).startswith('.')

    def inode_at(self, path):
        if path not in self.names:
            self.names[path] = Inode(old=True)
        return self.names[path]

    def open(self, call):
        args = call.args[1:] if call.name == 'openat' else call.args
        path = self.path(args[0])
        flags = args[1] if len(args) > 1 else ''
        if call.name == 'creat':
            flags = 'O_WRONLY|O_CREAT|O_TRUNC'
        writing = any(flag in flags for flag in WRITE_INTENT)
        if writing and self.is_display_name(path):
            self.fault(call, f'opens the display file {path} itself for writing')
        if call.result is None or call.result < 0:
            return
        if 'O_DIRECTORY' in flags or os.path.isdir(path):
            self.fds[call.result] = (path, None, call.end)
            return
        if 'O_CREAT' in flags and path not in self.names:
            self.names[path] = Inode(old=False)
        inode = self.inode_at(path)
        if 'O_TRUNC' in flags:
            inode.last_write, inode.clean_since = call.end, None
        self.fds[call.result] = (path, inode, call.end)

    def write(self, call):
        entry = self.fds.get(int(call.args[0]))
        if entry is None or entry[1] is None:
            return
        path, inode, _ = entry
        if self.is_display_name(path) and self.names.get(path) is inode:
            self.fault(call, f'writes into the display file {path} itself')
        inode.last_write, inode.clean_since = call.end, None

    def flush(self, call):
        if call.result != 0:
            return
        entry = self.fds.get(int(call.args[0]))
        if entry is None:
            return
        path, inode, _ = entry
        if inode is None:
            if path == self.display:
                self.folder_syncs.append((call.start, call.end))
        elif call.start > inode.last_write and inode.clean_since is None:
            inode.clean_since = call.end

    def flush_everything(self, call):
        if call.result != 0:
            return
        self.system_syncs.append((call.start, call.end))
        for inode in set(self.names.values()) | {i for _, i, _ in self.fds.values() if i is not None}:
            if call.start > inode.last_write and inode.clean_since is None:
                inode.clean_since = call.end

    def rename(self, call):
        args = call.args
        if call.name in ('renameat', 'renameat2'):
            args = [args[1], args[3]]
        source, target = self.path(args[0]), self.path(args[1])
        if call.result != 0:
            return
        if os.path.dirname(source) != os.path.dirname(target):
            self.fault(call, f'{source} crosses into another folder as {target}')
        inode = self.inode_at(source)
        if os.path.basename(source).startswith('.') and (inode.clean_since is None or inode.clean_since >= call.start):
            self.fault(call, f'{target} is put in place before its bytes are flushed')
        del self.names[source]
        self.names[target] = inode
        if os.path.dirname(target) == self.display:
            self.renames.append((call, inode, target))

    def close(self, call):
        # The number is free once the close has begun: another thread's open
        # may return it before this close's own line ends.
        entry = self.fds.get(int(call.args[0]))
        if call.result == 0 and entry is not None and entry[2] < call.start:
            del self.fds[int(call.args[0])]

    def run(self, calls):
        for call in calls:
            if call.name in ('chdir', 'fchdir') and call.result == 0:
                self.fault(call, 'the run changes its folder; the paths of the trace cannot be followed')
            elif call.name in OPENS:
                self.open(call)
            elif call.name in WRITES:
                self.write(call)
            elif call.name in FLUSHES:
                self.flush(call)
            elif call.name in WHOLE_SYSTEM_FLUSHES:
                self.flush_everything(call)
            elif call.name in RENAMES:
                self.rename(call)
            elif call.name == 'close':
                self.close(call)
            elif call.name in ('unlink', 'unlinkat') and call.result == 0:
                self.names.pop(self.path(call.args[-2] if call.name == 'unlinkat' else call.args[0]), None)

    def folder_synced_after(self, line):
        """The end of the first completed sync of the folder begun after `line`."""
        ends = [end for start, end in self.folder_syncs + self.system_syncs if start > line]
        return min(ends) if ends else None

    def check_folder_syncs(self, end_of_run):
        for call, _, target in self.renames:
            synced = self.folder_synced_after(call.end)
            if synced is None or synced > end_of_run:
                self.fault(call, f'the rename to {target} is never made durable by a sync of {self.display}')

    def replay_crashes(self, old_names):
        """Every display file after a crash at each line where something
        changed: returns the number of crash points."""
        points = sorted({call.end for call, _, _ in self.renames} |
                        {end for _, end in self.folder_syncs + self.system_syncs} |
                        {inode_line for _, inode, _ in self.renames
                         for inode_line in (inode.last_write, inode.clean_since or 0)})
        by_name = {name: [] for name in old_names}
        for call, inode, target in self.renames:
            covered = self.folder_synced_after(call.end)
            by_name.setdefault(target, []).append((call.end, inode, covered if covered is not None else float("inf")))
        for point in points:
            crash = point + 1  # just after the line `point`
            for name, renames in by_name.items():
                # What is at the name after the crash: the last rename a sync
                # of the folder covered, or any rename after it.
                durable, maybe = ('old' if name in old_names else None), []
                for end, inode, covered_at in renames:
                    if end >= crash:
                        continue
                    if covered_at < crash:
                        durable, maybe = inode, []
                    else:
                        maybe.append(inode)
                for inode in [durable] + maybe:
                    if inode in (None, 'old'):
                        continue
                    if inode.clean_since is None or inode.clean_since >= crash:
                        self.faults.append(f'a crash after line {point + 1} leaves {name} neither old nor new')
                        return len(points)
        return len(points)


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    talovex = os.path.abspath(argv[1])
    work = tempfile.mkdtemp(prefix='talovex-order-')
    try:
        board = os.path.join(work, 'board')
        if argv[2] == '--make-board':
            subprocess.run(argv[3:4] + [board] + argv[4:], check=True, stdout=subprocess.DEVNULL)
        else:
            shutil.copytree(argv[2], board)
            display = os.path.join(board, 'bbs', 'DISPLAY')
            for name in os.listdir(display):
                if name != '.keep':
                    os.remove(os.path.join(display, name))
        display = os.path.join(board, 'bbs', 'DISPLAY')
        with open(os.devnull, 'wb') as null:
            subprocess.run([talovex, '/r'], cwd=board, check=True, stdout=null, stdin=subprocess.DEVNULL)
            old_names = {os.path.join(display, n) for n in os.listdir(display) if not n.startswith('.')}
            trace = os.path.join(work, 'trace')
            # LeakSanitizer cannot work under ptrace; the other checks of a
            # sanitized build still do.
            traced_env = dict(os.environ)
            traced_env['ASAN_OPTIONS'] = (traced_env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':')
            run = subprocess.run(['strace', '-f', '-qq', '-s', '0', '-o', trace,
                                  '-e', 'trace=%file,%desc,sync,exit_group', '-e', 'signal=none',
                                  # Each write a little late: a file handed to the commit thread
                                  # before its last bytes are written is then flushed before them.
                                  '-e', 'inject=write,pwrite64,writev:delay_enter=2000',
                                  talovex, '/r'], cwd=board, stdout=null, stdin=subprocess.DEVNULL, env=traced_env)
        if os.environ.get('TALOVEX_KEEP_TRACE'):
            shutil.copy(trace, os.environ['TALOVEX_KEEP_TRACE'])
        with open(trace, errors='replace') as f:
            lines = f.read().splitlines()
        calls = parse_trace(lines)
        check = Check(board, display)
        check.run(calls)
        if run.returncode != 0:
            check.faults.append(f'the run ended with {run.returncode}')
        exits = [call.start for call in calls if call.name == 'exit_group']
        check.check_folder_syncs(exits[-1] if exits else len(lines))
        if not check.renames:
            check.faults.append('the trace shows no rename into ' + display)
        points = check.replay_crashes(old_names)
        for fault in check.faults[:20]:
            print(fault)
        print(f'{len(calls)} calls, {len(check.renames)} renames into the display folder, '
              f'{len(check.folder_syncs) + len(check.system_syncs)} syncs of it, {points} crash points replayed, '
              f'{len(check.faults)} faults')
        return 1 if check.faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
