#!/usr/bin/env python3
"""Turns a recorded journey into folders ("rooms").

rooms.py <calls> <addr2line -f -C output> <source-dir> <name> [window]

A logic call is the entry of a function defined under src/<folder>/ (headers included), other than
the engine and the platform; calls into the test fakes' engine are shown as [engine] markers and are
not counted. Over the first <window> (120) logic calls it prints the folder sequence with runs
compressed, the distinct folders entered and the returns: entries into a folder that was entered
before and left since. The same figures for the whole journey follow.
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
for func, path, depth in zip(funcs, files, depths):
    r = room(func, path)
    if r:
        events.append((r, depth, func))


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
cut = len(events)
if len(logic) > window:
    count = 0
    for i, e in enumerate(events):
        if e[0] != "[engine]":
            count += 1
            if count == window:
                cut = i + 1
                break
first = events[:cut]
seq, rooms, returns = figures(first)
engine_at = next((sum(1 for e in events[:i] if e[0] != "[engine]") for i, e in enumerate(events)
                  if e[0] == "[engine]"), None)
print(f"== {name}: {min(window, len(logic))} of {len(logic)} logic calls")
print(f"folders entered: {len(rooms)} ({', '.join(rooms)}); returns to a folder already left: {returns}")
print(f"first engine call after logic call {engine_at}" if engine_at is not None else "no engine call")
print(f"sequence: {seq}")
wseq, wrooms, wreturns = figures(events)
print(f"whole journey: folders {len(wrooms)}, returns {wreturns}")
with open(calls_path.rsplit(".", 1)[0] + ".rooms", "w") as f:
    n = 0
    for r, d, func in events:
        if r != "[engine]":
            n += 1
        f.write(f"{n:5d} {r:12s} {'  ' * min(d, 40)}{func}\n")
