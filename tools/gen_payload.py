#!/usr/bin/env python3
"""Build-time generator for the sample client payload.

  gen_payload.py data      MANIFEST OUTDIR         write the data files of the manifest
  gen_payload.py catalogue MANIFEST INC            write the catalogue entries
  gen_payload.py resources MANIFEST PAYLOADDIR RC  write the resource script: the IMV resources, the
                                                   collector, and the table of their digests (a setup
                                                   linked with it is the reference the setups laid
                                                   from the payload pack are compared with)

Content is deterministic: the same manifest always gives the same bytes, and the same payload the
same resource script but for the folder it names.
"""
import hashlib
import os
import random
import sys

import crc64

MAX_ENTRY = 259
# The digest table of engine/payload_integrity.h: type codes.
DIGESTED_TYPES = {"IMV": 0, "EXE": 1}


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


def digest_table_rows(digests):
    """The IMVSUM 1 table as resource-script rows, one per (type, id, size, CRC-64) in order: u16 type
    code, u16 id, u32 size, then the CRC-64 as two u32 values, low half first, which the resource
    compiler stores little-endian: the u64 the program reads."""
    rows = []
    for kind, rid, size, crc in digests:
        rows.append(f"    {DIGESTED_TYPES[kind]}, {rid}, {size}L, 0x{crc & 0xFFFFFFFF:08X}L, 0x{crc >> 32:08X}L")
    return rows


def cmd_catalogue(manifest, inc):
    entries = read_manifest(manifest)
    lines = ["// Generated from payload/manifest.txt: entry i is resource IMV 5000+i."]
    lines += [f'"{name}",' for name, _, _ in entries]
    write_if_changed(inc, ("\n".join(lines) + "\n").encode())


def cmd_resources(manifest, payload_dir, rc):
    carried = [("IMV", 5000 + i, name) for i, (name, _, _) in enumerate(read_manifest(manifest))]
    carried.append(("EXE", 3001, "Tallyport.exe"))
    rc_lines = ["// Generated from payload/manifest.txt and the payload folder.", "LANGUAGE 4, 2"]
    digests = []
    for kind, rid, name in carried:
        full = os.path.join(payload_dir, name)
        try:
            size, crc = crc64.of_file(full)
        except OSError as e:
            sys.exit(f"payload folder {payload_dir}: cannot read {name}: {e.strerror}")
        rc_lines.append(f'{rid} {kind} "{full.replace(chr(92), "/")}"')
        digests.append((kind, rid, size, crc))
    rc_lines += ["// The digest table: type code, id, size, CRC-64 (as two 32-bit words) of each resource above.",
                 "1 IMVSUM", "BEGIN", ",\n".join(digest_table_rows(digests)), "END"]
    # Written even when unchanged: a touched payload file makes the program again.
    with open(rc, "wb") as f:
        f.write(("\n".join(rc_lines) + "\n").encode())


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "data":
        cmd_data(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "catalogue":
        cmd_catalogue(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "resources":
        cmd_resources(*sys.argv[2:])
    else:
        sys.exit(__doc__)
