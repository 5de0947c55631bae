#!/usr/bin/env python3
"""A client payload of a real client's size, for the extraction benchmark.

  make_big_payload.py MANIFEST SAMPLEDIR WINDOWSDIR OUTDIR

Lays out the 107 files of MANIFEST in OUTDIR (made afresh), for a build with
MOVANI_PAYLOAD_DIR=OUTDIR:
  - the programs are those of the sample client (SAMPLEDIR), so that a setup built on the
    payload starts the same stand-ins;
  - every other binary file is SCALE times its size in the manifest, the largest (mvcore.dll)
    LARGEST bytes: libraries and drivers (.dll .sys .exe) are real Windows binaries, whole
    system libraries of WINDOWSDIR (a Wine prefix's drive_c/windows) laid end to end; the data
    files are real data files of the same folder (code-page tables, fonts, themes);
  - the text files are the sample's.
The result is about 150 MB. It is generated, never committed; the same WINDOWSDIR gives the
same bytes.
"""
import os
import shutil
import sys

SCALE = 6
LARGEST_ENTRY = "mvcore.dll"
LARGEST = 40 * 1024 * 1024
BINARY_SUFFIXES = (".dll", ".sys", ".exe")


def read_manifest(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, size, kind = line.split()
                entries.append((name, int(size), kind))
    return entries


def files_under(folder, suffixes):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if name.lower().endswith(suffixes) and os.path.isfile(path) and not os.path.islink(path):
                found.append(path)
    # Largest first, so that a big file is made of a few whole libraries.
    return sorted(found, key=lambda p: (-os.path.getsize(p), p))


class Pool:
    """Whole files taken in turn: each output file starts at the start of a pool file."""

    def __init__(self, paths):
        if not paths:
            sys.exit("no source files found")
        self.paths = paths
        self.next = 0

    def fill(self, out, size):
        while size > 0:
            path = self.paths[self.next % len(self.paths)]
            self.next += 1
            with open(path, "rb") as f:
                data = f.read(size)
            out.write(data)
            size -= len(data)


def main(manifest, sample_dir, windows_dir, out_dir):
    system = os.path.join(windows_dir, "system32")
    binaries = Pool(files_under(system, (".dll",)))
    data = Pool(files_under(system, (".nls",)) + files_under(os.path.join(windows_dir, "Fonts"), (".ttf", ".ttc"))
                + files_under(os.path.join(windows_dir, "resources"), (".msstyles",)))
    shutil.rmtree(out_dir, ignore_errors=True)
    total = 0
    for name, size, kind in read_manifest(manifest):
        path = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind in ("program", "text"):
            shutil.copyfile(os.path.join(sample_dir, name), path)
        else:
            target = LARGEST if name == LARGEST_ENTRY else size * SCALE
            with open(path, "wb") as out:
                (binaries if name.lower().endswith(BINARY_SUFFIXES) else data).fill(out, target)
        total += os.path.getsize(path)
    print(f"{out_dir}: {total} bytes")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
