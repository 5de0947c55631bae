#!/usr/bin/env python3
"""A setup laid from the payload pack is the program a link of everything makes.

  laid_resources.py MANIFEST TREE...

In each build tree, setup.exe (its program linked without the payload, then laid from the pack by
tools/lay_payload.py) against tests/setup_linked_whole.exe (the payload's resource script linked in,
the resource section marked read-only afterwards, as setups were made before the pack):
- the same resources, in the same directory order: type, name, language, code page and every
  byte of the data;
- every other section byte for byte the same, the same section names and flags, the resource
  section read-only;
- the header checksum right (summed here word by word), sections on 4096-byte file boundaries.
tests/setup_without_collector.exe is setup.exe less the collector's IMV resource and its digest row.
Files are read in chunks: what is compared never sits whole in memory. Status 1 on the first
difference, with what differs.
"""
import array
import os
import struct
import sys

ROW = 16  # bytes per row of the digest table: type, id, size, CRC-64

CHUNK = 1 << 20


class PE:
    def __init__(self, path):
        self.path = path
        self.f = open(path, "rb")
        head = self.f.read(4096)
        nt = struct.unpack_from("<I", head, 0x3C)[0]
        assert head[nt:nt + 4] == b"PE\0\0", f"{path}: not a PE image"
        count, optional_size = struct.unpack_from("<H12xH", head, nt + 6)
        self.optional = nt + 24
        magic = struct.unpack_from("<H", head, self.optional)[0]
        self.file_alignment = struct.unpack_from("<I", head, self.optional + 36)[0]
        self.checksum = struct.unpack_from("<I", head, self.optional + 64)[0]
        directories = self.optional + (96 if magic == 0x10B else 112)
        self.rsrc_rva = struct.unpack_from("<I", head, directories + 16)[0]
        table = self.optional + optional_size
        self.sections = []
        for i in range(count):
            at = table + 40 * i
            name = head[at:at + 8].rstrip(b"\0").decode()
            vsize, va, rsize, raw = struct.unpack_from("<IIII", head, at + 8)
            flags = struct.unpack_from("<I", head, at + 36)[0]
            self.sections.append((name, vsize, va, rsize, raw, flags))

    def read(self, offset, size):
        self.f.seek(offset)
        return self.f.read(size)

    def at_rva(self, rva):
        for name, vsize, va, rsize, raw, flags in self.sections:
            if va <= rva < va + vsize:
                return raw + rva - va
        raise AssertionError(f"{self.path}: RVA {rva:#x} in no section")

    def chunks(self, offset, size):
        while size:
            data = self.read(offset, min(CHUNK, size))
            assert data, f"{self.path}: ends early"
            yield data
            offset += len(data)
            size -= len(data)

    def resources(self):
        """[(type, name, language, code page, file offset, size)] in directory order."""
        base = self.at_rva(self.rsrc_rva)

        def entries(offset):
            named, ids = struct.unpack("<HH", self.read(base + offset + 12, 4))
            for i in range(named + ids):
                key, target = struct.unpack("<II", self.read(base + offset + 16 + 8 * i, 8))
                if key & 0x80000000:
                    length = struct.unpack("<H", self.read(base + (key & 0x7FFFFFFF), 2))[0]
                    key = self.read(base + (key & 0x7FFFFFFF) + 2, 2 * length).decode("utf-16-le")
                yield key, target

        found = []
        for kind, t in entries(0):
            for name, n in entries(t & 0x7FFFFFFF):
                for language, d in entries(n & 0x7FFFFFFF):
                    rva, size, codepage = struct.unpack("<III", self.read(base + d, 12))
                    found.append((kind, name, language, codepage, self.at_rva(rva), size))
        return found

    def computed_checksum(self):
        """Every 16-bit word summed with end-around carry (the checksum field as zero), plus the length."""
        total, length, field = 0, 0, self.optional + 64
        for data in self.chunks(0, os.path.getsize(self.path)):
            data = bytearray(data)
            if length <= field < length + len(data):
                data[field - length:field - length + 4] = bytes(4)
            length += len(data)
            if len(data) % 2:
                data.append(0)
            total += sum(array.array("H", data))
            total = (total & 0xFFFF) + (total >> 16)
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return (total + length) & 0xFFFFFFFF


def same_bytes(a, a_offset, b, b_offset, size):
    for x, y in zip(a.chunks(a_offset, size), b.chunks(b_offset, size)):
        if x != y:
            return False
    return True


def check(laid_path, whole_path, omit=None):
    laid, whole = PE(laid_path), PE(whole_path)
    problems = []
    if laid.checksum != laid.computed_checksum():
        problems.append(f"{laid_path}: header checksum {laid.checksum:#x}, its bytes sum to {laid.computed_checksum():#x}")
    if whole.checksum != whole.computed_checksum():
        problems.append(f"{whole_path}: header checksum {whole.checksum:#x}, its bytes sum to {whole.computed_checksum():#x}")
    if laid.file_alignment != 4096 or any(s[4] % 4096 for s in laid.sections):
        problems.append(f"{laid_path}: sections are not on 4096-byte file boundaries")
    if [s[0] for s in laid.sections] != [s[0] for s in whole.sections]:
        problems.append(f"sections {[s[0] for s in laid.sections]} against {[s[0] for s in whole.sections]}")
    for s, t in zip(laid.sections, whole.sections):
        if s[5] != t[5]:
            problems.append(f"section {s[0]}: flags {s[5]:#x} against {t[5]:#x}")
        if s[0] == ".rsrc":
            if s[5] & 0x80000000:
                problems.append(f"{laid_path}: the resource section is writable")
            continue
        # The relocations follow the resources, so only they may move.
        if s[0] != ".reloc" and s[1:5] != t[1:5]:
            problems.append(f"section {s[0]}: placed otherwise")
        if s[1] != t[1] or s[3] != t[3] or not same_bytes(laid, s[4], whole, t[4], s[3]):
            problems.append(f"section {s[0]}: other bytes")

    ours, theirs = laid.resources(), whole.resources()
    if omit is not None:
        theirs = [r for r in theirs if r[:2] != ("IMV", omit)]
    if [r[:4] for r in ours] != [r[:4] for r in theirs]:
        problems.append("the resources differ in type, name, language, code page or order")
    compared = 0
    for mine, other in zip(ours, theirs):
        if mine[:4] != other[:4]:
            continue
        if (mine[0], mine[1]) == ("IMVSUM", 1) and omit is not None:
            table = b"".join(laid.chunks(mine[4], mine[5]))
            full = b"".join(whole.chunks(other[4], other[5]))
            kept = b"".join(full[i:i + ROW] for i in range(0, len(full), ROW)
                            if struct.unpack_from("<HH", full, i) != (0, omit))
            if table != kept or len(kept) != len(full) - ROW:
                problems.append("the digest table is not the whole one less the omitted resource's row")
        elif mine[5] != other[5] or not same_bytes(laid, mine[4], whole, other[4], mine[5]):
            problems.append(f"resource {mine[0]} {mine[1]} language {mine[2]}: other bytes")
        compared += 1
    for p in problems:
        print(f"FAILED: {laid_path}: {p}")
    if not problems:
        print(f"{laid_path}: {compared} resources, {sum(r[5] for r in ours)} bytes, the same as "
              f"{os.path.basename(whole_path)}'s{'' if omit is None else ' but the one left out'}; "
              f"sections and checksum right")
    return not problems


def collector_entry(manifest):
    """The resource id of the collector's catalogue entry (IMV 5000 + its place in the manifest)."""
    with open(manifest, encoding="utf-8") as f:
        names = [line.split()[0] for line in f if line.strip() and not line.strip().startswith("#")]
    return 5000 + names.index("Tallyport.exe")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ok = True
    collector = collector_entry(sys.argv[1])
    for tree in sys.argv[2:]:
        whole = os.path.join(tree, "tests", "setup_linked_whole.exe")
        ok &= check(os.path.join(tree, "setup.exe"), whole)
        ok &= check(os.path.join(tree, "tests", "setup_without_collector.exe"), whole, omit=collector)
    sys.exit(0 if ok else 1)
