#!/usr/bin/env python3
"""The payload pack: the client's files as the setup carries them, made once per payload folder
and laid into every edition's program by tools/lay_payload.py.

  payload_pack.py pack MANIFEST PAYLOAD_DIR PACK_DIR

PACK_DIR/index lists the carried resources in the setup's order (IMV 5000 + i for manifest entry
i, then the collector EXE 3001), each with its size, SHA-256, CRC-64 for the digest table, the
share its bytes add to a PE header checksum, and its file name; PACK_DIR/objects/<SHA-256> holds
the bytes themselves. A file counts as changed when its content did, whatever its time stamp says:
a file is hashed unless PACK_DIR/stats shows it as it was when it was last hashed (size, change
and modification times to the nanosecond, inode and device: writing a file or putting another in
its place changes its change time, which no copying or unpacking tool can set back), and a file
changed in the two seconds before that hashing is hashed again, as a file system's coarser times
could hide a later write. A content the pack already holds is not copied again;
the index is rewritten only when it changes (the programs laid from it are made again only then);
objects that no entry names any more are removed. Memory stays at a chunk or two, whatever the
payload's size.
"""
import hashlib
import os
import struct
import sys
import time
from dataclasses import dataclass

import crc64
import gen_payload
from pe_sum import CHECKSUM_BITS, CHUNK, fold, residue_of_bytes

# A pack of another format (1 held another digest) is made again.
INDEX_HEADER = "movani payload pack 2"
COLLECTOR = ("EXE", 3001, "Tallyport.exe")
FIRST_IMV = 5000
# The digest table of engine/payload_integrity.h: type codes.
TYPE_CODES = {"IMV": 0, "EXE": 1}


@dataclass(frozen=True)
class Entry:
    kind: str       # resource type: IMV or EXE
    rid: int        # resource id
    size: int
    sha256: str     # hex
    digest: int     # the CRC-64 of the bytes (engine/crc64.h)
    checksum: int   # the bytes as one little-endian number, modulo 0xFFFF (at an even offset)
    name: str       # the manifest entry

    def line(self):
        return f"{self.kind} {self.rid} {self.size} {self.sha256} {self.digest} {self.checksum} {self.name}"


def digest_table(entries):
    """The IMVSUM 1 resource: for each carried resource in order, 16 bytes, little-endian: its type
    code and id (16 bits each), its size (32 bits) and the CRC-64 of its bytes."""
    return b"".join(struct.pack("<HHIQ", TYPE_CODES[e.kind], e.rid, e.size, e.digest) for e in entries)


def read_index(pack_dir):
    """The pack's entries, or None when it has no readable index."""
    try:
        with open(os.path.join(pack_dir, "index"), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return None
    if not lines or lines[0] != INDEX_HEADER:
        return None
    entries = []
    for line in lines[1:]:
        if not line:
            continue
        kind, rid, size, sha, digest, checksum, name = line.split(" ", 6)
        entries.append(Entry(kind, int(rid), int(size), sha, int(digest), int(checksum), name))
    return entries


def object_path(pack_dir, sha256):
    return os.path.join(pack_dir, "objects", sha256)


def carried(manifest):
    """(kind, id, name) of every resource the setup carries from the payload folder, in order."""
    items = [("IMV", FIRST_IMV + i, name) for i, (name, _, _) in enumerate(gen_payload.read_manifest(manifest))]
    items.append(COLLECTOR)
    return items


def hash_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while data := f.read(CHUNK):
            h.update(data)
    return h.hexdigest()


def store(source, pack_dir, expected):
    """Copies source into the pack's objects, hashing and summing the copy as it goes:
    (size, CRC-64, checksum share) of what was stored. The copy must be the content hashed before."""
    final = object_path(pack_dir, expected)
    temporary = final + ".new"
    h = hashlib.sha256()
    crc = checksum = size = 0
    with open(source, "rb") as f, open(temporary, "wb") as out:
        while data := f.read(CHUNK):
            h.update(data)
            crc = crc64.update(crc, data)
            checksum += residue_of_bytes(data, size, CHECKSUM_BITS)
            size += len(data)
            out.write(data)
    if h.hexdigest() != expected:
        os.remove(temporary)
        sys.exit(f"{source} changed while it was read: run the release again once the payload folder is still")
    os.replace(temporary, final)
    return size, crc, fold(checksum, CHECKSUM_BITS)


def measure(path):
    """(size, CRC-64, checksum share) of a stored object."""
    crc = checksum = size = 0
    with open(path, "rb") as f:
        while data := f.read(CHUNK):
            crc = crc64.update(crc, data)
            checksum += residue_of_bytes(data, size, CHECKSUM_BITS)
            size += len(data)
    return size, crc, fold(checksum, CHECKSUM_BITS)


STATS_HEADER = "movani payload stats 1"
RACY_NS = 2_000_000_000


def file_stat(path):
    st = os.stat(path)
    return (st.st_size, st.st_mtime_ns, st.st_ctime_ns, st.st_ino, st.st_dev)


def read_stats(pack_dir):
    """{(payload folder, name): (stat, SHA-256)} of the files hashed by the last pack, and when."""
    try:
        with open(os.path.join(pack_dir, "stats"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        if lines[0] != STATS_HEADER:
            return {}, 0
        hashed_at = int(lines[1])
        stats = {}
        for line in lines[2:]:
            if line:
                sha, size, mtime, ctime, ino, dev, folder, name = line.split("\t")
                stats[(folder, name)] = ((int(size), int(mtime), int(ctime), int(ino), int(dev)), sha)
        return stats, hashed_at
    except (OSError, ValueError, IndexError):
        return {}, 0


def write_stats(pack_dir, hashed_at, stats):
    lines = [STATS_HEADER, str(hashed_at)]
    lines += ["\t".join([sha] + [str(v) for v in stat] + list(key)) for key, (stat, sha) in stats.items()]
    path = os.path.join(pack_dir, "stats")
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".new", path)


def content_hash(source, key, stat, known_stats, hashed_at, pack_dir):
    """The SHA-256 of source, from the stats when they show it unchanged since it was hashed and
    the pack still holds that content."""
    recorded = known_stats.get(key)
    if (recorded and recorded[0] == stat and stat[2] < hashed_at - RACY_NS and stat[1] < hashed_at - RACY_NS
            and os.path.isfile(object_path(pack_dir, recorded[1]))):
        return recorded[1]
    return hash_file(source)


def cmd_pack(manifest, payload_dir, pack_dir):
    os.makedirs(os.path.join(pack_dir, "objects"), exist_ok=True)
    known = {e.sha256: e for e in read_index(pack_dir) or []}
    known_stats, hashed_at = read_stats(pack_dir)
    now = time.time_ns()
    stats = {}
    entries = []
    folder = os.path.abspath(payload_dir)
    for kind, rid, name in carried(manifest):
        source = os.path.join(payload_dir, name)
        try:
            stat = file_stat(source)
            sha = content_hash(source, (folder, name), stat, known_stats, hashed_at, pack_dir)
            if file_stat(source) != stat:
                sys.exit(f"{source} changed while it was read: run the release again once the payload folder is still")
        except OSError as e:
            sys.exit(f"payload folder {payload_dir}: cannot read {name}: {e.strerror}")
        stats[(folder, name)] = (stat, sha)
        if not os.path.isfile(object_path(pack_dir, sha)):
            size, digest, checksum = store(source, pack_dir, sha)
        elif sha in known:
            size, digest, checksum = known[sha].size, known[sha].digest, known[sha].checksum
        else:
            size, digest, checksum = measure(object_path(pack_dir, sha))
        entries.append(Entry(kind, rid, size, sha, digest, checksum, name))
    text = "\n".join([INDEX_HEADER] + [e.line() for e in entries]) + "\n"
    index = os.path.join(pack_dir, "index")
    try:
        with open(index, encoding="utf-8") as f:
            unchanged = f.read() == text
    except OSError:
        unchanged = False
    if not unchanged:
        with open(index + ".new", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(index + ".new", index)
    write_stats(pack_dir, now, stats)
    named = {e.sha256 for e in entries}
    for leftover in os.listdir(os.path.join(pack_dir, "objects")):
        if leftover not in named:
            os.remove(os.path.join(pack_dir, "objects", leftover))
    total = sum(e.size for e in entries)
    print(f"payload pack {pack_dir}: {len(entries)} resources, {total} bytes, "
          f"{'unchanged' if unchanged else 'changed'}")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "pack":
        cmd_pack(*sys.argv[2:])
    else:
        sys.exit(__doc__)
