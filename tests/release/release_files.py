#!/usr/bin/env python3
"""Small looks into release files for the release tests.

  release_files.py signed EXE                    status 0 when the PE file carries a signature
  release_files.py damage EXE PAYLOAD_DIR OUT    OUT: EXE with one byte inverted inside the data of
                                                 the largest payload file it carries
  release_files.py mark FILE TEXT                writes TEXT over the middle of FILE, its size kept
  release_files.py carries EXE FILE              status 0 when EXE holds the whole content of FILE
  release_files.py program-name EXE              the signature's program name as Windows reads it:
                                                 "unicode TEXT" (BMPString) or "ascii TEXT" (IA5String,
                                                 its bytes shown one by one, as Windows shows them)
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


# SpcSpOpusInfo, the attribute that holds the program name: OID 1.3.6.1.4.1.311.2.1.12.
OPUS_INFO_OID = bytes.fromhex("060a2b06010401823702010c")


def tlv(data, at):
    """(tag, start of content, end of content) of the DER element at `at`."""
    tag, n = data[at], data[at + 1]
    at += 2
    if n & 0x80:
        size = n & 0x7F
        n, at = int.from_bytes(data[at:at + size], "big"), at + size
    return tag, at, at + n


def cmd_program_name(exe):
    with open(exe, "rb") as f:
        data = f.read()
    offset, size = security_directory(data)
    table = data[offset:offset + size]
    at = table.find(OPUS_INFO_OID)
    if not size or at < 0:
        sys.exit(f"{exe}: no program name in a signature")
    at += len(OPUS_INFO_OID)
    # SET { SpcSpOpusInfo SEQUENCE { programName [0] EXPLICIT SpcString, ... } }
    for expected in (0x31, 0x30, 0xA0):
        tag, at, _ = tlv(table, at)
        if tag != expected:
            sys.exit(f"{exe}: the program name attribute is not an SpcSpOpusInfo (tag {tag:#x})")
    tag, start, end = tlv(table, at)
    # SpcString: unicode [0] IMPLICIT BMPString, ascii [1] IMPLICIT IA5String.
    forms = {0x80: ("unicode", "utf-16-be"), 0x81: ("ascii", "latin-1")}
    if tag not in forms:
        sys.exit(f"{exe}: the program name is no SpcString (tag {tag:#x})")
    print(f"{forms[tag][0]} {table[start:end].decode(forms[tag][1])}")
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
    commands = {"signed": (cmd_signed, 1), "damage": (cmd_damage, 3), "mark": (cmd_mark, 2), "carries": (cmd_carries, 2),
                "program-name": (cmd_program_name, 1)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) - 2 != commands[sys.argv[1]][1]:
        sys.exit(__doc__)
    sys.exit(commands[sys.argv[1]][0](*sys.argv[2:]))
