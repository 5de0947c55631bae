#!/usr/bin/env python3
"""Where two processes' resident sets differ, from two maps of bench/peak_memory.py --map:

  memory_map_diff.py OURS_MAP PEER_MAP [MIN_KIB]     (MIN_KIB: 16 unless given)

Prints a markdown table of what differs by MIN_KIB or more: a mapped file by its base name
(each program's own file as "(the program's file)"), anonymous regions by their size (regions
of one size taken together, their count shown). Totals last.
"""
import collections
import re
import sys

ANONYMOUS = re.compile(r"^\[anonymous [0-9a-f]+-[0-9a-f]+, (\d+) KiB\]$")


def load(path):
    groups = collections.defaultdict(lambda: [0, 0])  # key: [resident KiB, count]
    with open(path) as f:
        for line in f:
            resident, _anonymous, name = line.rstrip("\n").split(" ", 2)
            region = ANONYMOUS.match(name)
            if region:
                key = f"anonymous regions of {region.group(1)} KiB"
            elif name.lower().endswith(".exe"):
                key = "(the program's file)"
            else:
                key = name.rsplit("/", 1)[-1]
            groups[key][0] += int(resident)
            groups[key][1] += 1
    return groups


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    ours, peer = load(sys.argv[1]), load(sys.argv[2])
    least = int(sys.argv[3]) if len(sys.argv) == 4 else 16
    rows = []
    for key in ours.keys() | peer.keys():
        a, b = ours.get(key, [0, 0]), peer.get(key, [0, 0])
        if abs(a[0] - b[0]) >= least:
            rows.append((a[0] - b[0], key, a, b))
    print("| resident at the highest sample (KiB) | ours | peer | difference |")
    print("|---|---|---|---|")
    for difference, key, a, b in sorted(rows, reverse=True):
        label = key if not key.startswith("anonymous") else f"{key} (ours {a[1]}, peer {b[1]})"
        print(f"| {label} | {a[0]} | {b[0]} | {difference:+d} |")
    total_ours = sum(v[0] for v in ours.values())
    total_peer = sum(v[0] for v in peer.values())
    print(f"| everything | {total_ours} | {total_peer} | {total_ours - total_peer:+d} |")


if __name__ == "__main__":
    main()
