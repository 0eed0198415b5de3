#!/usr/bin/env python3
"""Turns a recorded journey into folders ("rooms").

rooms.py <calls> <addr2line -f -C output> <source-dir> <name> [window]

A logic call is the entry of a function defined under src/<folder>/ (headers included), other than
the engine and the platform; calls into the test fakes' engine are shown as [engine] markers and are
not counted. Over the first <window> (120) logic calls it prints the folder sequence with runs
compressed, the distinct folders entered and the returns: entries into a folder that was entered
before and left since. Other views follow: without the kernel's calls (program/), up to the first
engine call, only the calls that cross from one folder into another, only each function's first
call, and the whole journey.
"""
import re
import sys

calls_path, lines_path, src, name = sys.argv[1:5]
window = int(sys.argv[5]) if len(sys.argv) > 5 else 120
NOT_LOGIC = {"engine", "platform", "app"}

depths = [int(l.split()[1]) for l in open(calls_path) if l.strip()]
lines = open(lines_path).read().splitlines()
funcs, files = lines[0::2], lines[1::2]
assert len(funcs) == len(depths), (len(funcs), len(depths))


def room(func, path):
    if "RecordingEngine::" in func:
        return "[engine]"
    m = re.search(r"/src/([a-z_]+)/", path) or re.search(r"/generated/([a-z_]+)/", path)
    if m and m.group(1) not in NOT_LOGIC:
        return m.group(1)
    return None


events = []  # (room, depth, function)
crossing = []  # the calls whose folder differs from their caller's
stack = []  # the room of each open frame, by depth
for func, path, depth in zip(funcs, files, depths):
    r = room(func, path)
    del stack[max(depth, 0):]
    caller = next((x for x in reversed(stack) if x), None)
    stack.extend([None] * (max(depth, 0) - len(stack)))
    stack.append(r)
    if r:
        events.append((r, depth, func))
        if r != caller:
            crossing.append((r, depth, func))


def figures(evs):
    runs = []
    for r, _, _ in evs:
        if r == "[engine]":
            if not runs or runs[-1][0] != r:
                runs.append([r, 1])
            continue
        if runs and runs[-1][0] == r:
            runs[-1][1] += 1
        elif len(runs) >= 2 and runs[-1][0] == "[engine]" and runs[-2][0] == r:
            runs.append([r, 1])  # back from the engine into the same folder: not a new entry
        else:
            runs.append([r, 1])
    seen, returns, last = set(), 0, None
    for r, _ in runs:
        if r == "[engine]":
            continue
        if r != last and r in seen:
            returns += 1
        seen.add(r)
        last = r
    seq = " → ".join(r if n == 1 else f"{r}×{n}" for r, n in runs)
    return seq, sorted(seen), returns


logic = [e for e in events if e[0] != "[engine]"]


def upto(evs, n):
    """The events up to the n-th logic call."""
    count = 0
    for i, e in enumerate(evs):
        if e[0] != "[engine]":
            count += 1
            if count == n:
                return evs[:i + 1]
    return evs


def report(title, evs):
    seq, rooms, returns = figures(evs)
    calls = sum(1 for e in evs if e[0] != "[engine]")
    print(f"-- {title}: {calls} logic calls; folders entered {len(rooms)} ({', '.join(rooms)}); "
          f"returns to a folder already left {returns}")
    print(f"   {seq}")


engine_at = next((i for i, e in enumerate(events) if e[0] == "[engine]"), None)
kernel_free = [e for e in events if e[0] != "program"]
print(f"== {name}: {len(logic)} logic calls in all")
report(f"first {window} calls", upto(events, window))
report(f"first {window} calls, kernel (program/) calls left out", upto(kernel_free, window))
if engine_at is not None:
    report("up to the first engine call", events[:engine_at + 1])
    k = next(i for i, e in enumerate(kernel_free) if e[0] == "[engine]")
    report("up to the first engine call, kernel left out", kernel_free[:k + 1])
else:
    print("-- no engine call")
report(f"first {window} calls that cross into another folder than their caller's", upto(crossing, window))
seen_funcs, first_time = set(), []
for e in events:
    if e[0] == "[engine]" or e[2] not in seen_funcs:
        seen_funcs.add(e[2])
        first_time.append(e)
report(f"first {window} first-time calls (a function called before is not a step again)", upto(first_time, window))
report("whole journey", events)
with open(calls_path.rsplit(".", 1)[0] + ".rooms", "w") as f:
    n = 0
    for r, d, func in events:
        if r != "[engine]":
            n += 1
        f.write(f"{n:5d} {r:12s} {'  ' * min(d, 40)}{func}\n")
