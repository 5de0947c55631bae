#!/usr/bin/env python3
"""Small looks into release files for the release tests.

  release_files.py signed EXE                    status 0 when the PE file carries a signature
  release_files.py damage EXE PAYLOAD_DIR OUT    OUT: EXE with one byte inverted inside the data of
                                                 the largest payload file it carries
  release_files.py mark FILE TEXT                writes TEXT over the middle of FILE, its size kept
  release_files.py carries EXE FILE              status 0 when EXE holds the whole content of FILE
"""
import os
import struct
import sys


def security_directory(data):
    """(file offset, size) of the certificate table, (0, 0) when there is none."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 4 + 20
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    return struct.unpack_from("<II", data, directories + 4 * 8)


def cmd_signed(exe):
    with open(exe, "rb") as f:
        offset, size = security_directory(f.read())
    return 0 if offset and size else 1


def cmd_damage(exe, payload_dir, out):
    with open(exe, "rb") as f:
        data = bytearray(f.read())
    files = [os.path.join(folder, name) for folder, _, names in os.walk(payload_dir) for name in names]
    largest = max(files, key=os.path.getsize)
    with open(largest, "rb") as f:
        content = f.read()
    probe = content[len(content) // 2:len(content) // 2 + 64]
    at = data.find(probe)
    if at < 0 or data.find(probe, at + 1) >= 0:
        sys.exit(f"{exe}: the middle of {largest} is not found once")
    data[at + 32] ^= 0xFF
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: byte {at + 32} inverted, inside the data of {os.path.relpath(largest, payload_dir)}")
    return 0


def cmd_mark(path, text):
    with open(path, "r+b") as f:
        size = os.path.getsize(path)
        marker = text.encode()
        if size < len(marker):
            sys.exit(f"{path} is shorter than the mark")
        f.seek((size - len(marker)) // 2)
        f.write(marker)
    return 0


def cmd_carries(exe, path):
    with open(exe, "rb") as f, open(path, "rb") as g:
        return 0 if g.read() in f.read() else 1


if __name__ == "__main__":
    commands = {"signed": (cmd_signed, 1), "damage": (cmd_damage, 3), "mark": (cmd_mark, 2), "carries": (cmd_carries, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) - 2 != commands[sys.argv[1]][1]:
        sys.exit(__doc__)
    sys.exit(commands[sys.argv[1]][0](*sys.argv[2:]))
