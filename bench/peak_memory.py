#!/usr/bin/env python3
"""Runs a command and prints its process's peak memory in KiB, read from /proc every 2 ms:

  peak_memory.py [--map MAP] OUT COMMAND...
      writes "<VmHWM> <peak RssAnon> <peak RssFile>" to OUT

VmHWM is the kernel's own peak of the resident set; the anonymous (private) and file-backed
parts are the largest values sampled. Under Wine the process is the Windows program itself.
With --map, MAP gets where the resident set lay at the highest sample: one line per mapped file
(or per anonymous region), "<resident KiB> <anonymous KiB> <name>", largest first. Reading the
map takes time, so peaks measured with it are for looking at, not for comparing.
The command's exit status is passed on.
"""
import collections
import re
import subprocess
import sys
import time

REGION = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$")


def sample(pid, peaks):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in peaks:
                    peaks[key] = max(peaks[key], int(value.split()[0]))
    except (OSError, ValueError):
        pass


def resident_map(smaps):
    """{name: [resident, anonymous]} from the text of /proc/PID/smaps."""
    regions = collections.defaultdict(lambda: [0, 0])
    name = None
    for line in smaps.splitlines():
        region = REGION.match(line)
        if region:
            start, end, name = region.groups()
            if not name:  # each anonymous region on its own, named by its place and size
                name = f"[anonymous {start}-{end}, {(int(end, 16) - int(start, 16)) // 1024} KiB]"
        elif line.startswith("Rss:"):
            regions[name][0] += int(line.split()[1])
        elif line.startswith("Anonymous:"):
            regions[name][1] += int(line.split()[1])
    return regions


def take_map(pid, best):
    """The map when the resident set is above best[0]; best becomes [resident, map]."""
    try:
        with open(f"/proc/{pid}/status") as f:
            resident = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        if resident <= best[0]:
            return
        with open(f"/proc/{pid}/smaps") as f:
            smaps = f.read()
    except (OSError, ValueError, StopIteration):
        return
    if smaps:  # empty while the process ends
        best[:] = [resident, resident_map(smaps)]


def main(args):
    map_out = None
    if args[0] == "--map":
        map_out, args = args[1], args[2:]
    out, command = args[0], args[1:]
    peaks = {"VmHWM": 0, "RssAnon": 0, "RssFile": 0}
    best = [0, {}]
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    while process.poll() is None:
        sample(process.pid, peaks)
        if map_out:
            take_map(process.pid, best)
        time.sleep(0.002)
    with open(out, "w") as f:
        f.write(f"{peaks['VmHWM']} {peaks['RssAnon']} {peaks['RssFile']}\n")
    if map_out:
        with open(map_out, "w") as f:
            for name, (resident, anonymous) in sorted(best[1].items(), key=lambda item: -item[1][0]):
                f.write(f"{resident} {anonymous} {name}\n")
    return process.returncode


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if len(arguments) < 2 or (arguments[0] == "--map" and len(arguments) < 4):
        sys.exit(__doc__)
    sys.exit(main(arguments))
