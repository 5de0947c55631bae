#!/usr/bin/env python3
"""The span of an extraction, read from the files it wrote.

  extraction_span.py MANIFEST FOLDER

Prints, in milliseconds, the time from the earliest to the latest change time (ctime) of the
manifest's files in FOLDER: what a program spent writing them, whatever else it did before or
after (starting, waiting, writing other files). Any program that writes the files in order can
be measured alike, the peer's installer as well as ours. The change time, not the modification
time: NSIS gives each file the modification time it had when the installer was built, and the
change time records that as the file's last step. Exits 1 when a file is missing.
"""
import os
import sys


def main(manifest, folder):
    times = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                path = os.path.join(folder, line.split()[0])
                try:
                    times.append(os.stat(path).st_ctime_ns)
                except OSError:
                    sys.exit(f"missing: {path}")
    print(f"{(max(times) - min(times)) / 1e6:.1f}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
