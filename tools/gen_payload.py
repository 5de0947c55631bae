#!/usr/bin/env python3
"""Build-time generator for the sample client payload.

  gen_payload.py data   MANIFEST OUTDIR            write the data files of the manifest
  gen_payload.py tables MANIFEST PAYLOADDIR INC RC write the catalogue entries and the IMV resource script
  gen_payload.py omit RC ENTRY OUT                 the resource script without the IMV resource of ENTRY
                                                   (a setup whose payload lacks that file, for the tests)

Content is deterministic: the same manifest always gives the same bytes.
"""
import hashlib
import os
import random
import sys

MAX_ENTRY = 259


def read_manifest(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, size, kind = line.split()
            if name.startswith("/") or "\\" in name or len(name) > MAX_ENTRY:
                sys.exit(f"bad manifest entry: {name}")
            entries.append((name, int(size), kind))
    if len(entries) != 107:
        sys.exit(f"the catalogue holds 107 files, the manifest names {len(entries)}")
    return entries


def text_bytes(name, size):
    rng = random.Random(name)
    words = ["node", "route", "game", "latency", "region", "server", "proxy", "tunnel", "port", "accel"]
    out = bytearray()
    n = 0
    while len(out) < size:
        out += f"{rng.choice(words)}_{n}={rng.randrange(1 << 30):x}\r\n".encode("ascii")
        n += 1
    return bytes(out[:size])


def binary_bytes(name, size):
    # Half noise, half structure: compresses about as well as real program files do.
    rng = random.Random(name)
    out = bytearray()
    block = 0
    while len(out) < size:
        if block % 2 == 0:
            out += rng.randbytes(4096)
        else:
            out += hashlib.sha256(f"{name}:{block}".encode()).digest() * 128
        block += 1
    return bytes(out[:size])


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def cmd_data(manifest, outdir):
    for name, size, kind in read_manifest(manifest):
        if kind == "program":
            continue
        data = text_bytes(name, size) if kind == "text" else binary_bytes(name, size)
        write_if_changed(os.path.join(outdir, name), data)


def cmd_tables(manifest, payload_dir, inc, rc):
    entries = read_manifest(manifest)
    lines = ["// Generated from payload/manifest.txt: entry i is resource IMV 5000+i."]
    lines += [f'"{name}",' for name, _, _ in entries]
    write_if_changed(inc, ("\n".join(lines) + "\n").encode())
    rc_lines = ["// Generated from payload/manifest.txt.", "LANGUAGE 4, 2"]
    for i, (name, _, _) in enumerate(entries):
        full = os.path.join(payload_dir, name).replace("\\", "/")
        rc_lines.append(f'{5000 + i} IMV "{full}"')
    rc_lines.append(f'3001 EXE "{os.path.join(payload_dir, "Tallyport.exe")}"')
    write_if_changed(rc, ("\n".join(rc_lines) + "\n").encode())


def cmd_omit(rc, entry, out):
    with open(rc, encoding="utf-8") as f:
        lines = f.read().splitlines()
    kept = [l for l in lines if not (" IMV " in l and l.endswith(f'/{entry}"'))]
    if len(kept) != len(lines) - 1:
        sys.exit(f"{rc} has no single IMV resource for {entry}")
    write_if_changed(out, ("\n".join(kept) + "\n").encode())


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "data":
        cmd_data(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "tables":
        cmd_tables(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "omit":
        cmd_omit(*sys.argv[2:])
    else:
        sys.exit(__doc__)
