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
payload's size. One run at a time packs a folder (an exclusive lock on it; a second run waits);
every object and the index are written to temporaries of their own, flushed and renamed, and an
object whose size is not its entry's (what a crash can leave) is stored again from the payload
folder. A content change of the same size is found when the object is laid (lay_payload.py),
which removes the object, so that the next run stores it again.
"""
import hashlib
import os
import signal
import struct
import sys
import tempfile
import time
from contextlib import contextmanager
from dataclasses import dataclass
import fcntl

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


@contextmanager
def locked(pack_dir, shared=False):
    """One pack run at a time per pack folder (laying reads it shared); a second waits, and says so."""
    os.makedirs(pack_dir, exist_ok=True)
    fd = os.open(pack_dir, os.O_RDONLY | os.O_DIRECTORY)
    try:
        mode = fcntl.LOCK_SH if shared else fcntl.LOCK_EX
        try:
            fcntl.flock(fd, mode | fcntl.LOCK_NB)
        except BlockingIOError:
            print(f"payload pack {pack_dir}: waiting for another run that is using it", file=sys.stderr, flush=True)
            fcntl.flock(fd, mode)
        yield
    finally:
        os.close(fd)


def write_durably(path, write):
    """write(file) into a temporary file of this run beside path, flushed and renamed over path; the
    temporary is removed whatever stops it."""
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=f".{os.path.basename(path)}.", suffix=".tmp")
    try:
        with open(fd, "wb") as out:
            result = write(out)
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, path)
        temporary = None
        return result
    finally:
        if temporary:
            os.remove(temporary)


def sync_folder(folder):
    """A rename is on disk only once its folder is."""
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def store(source, pack_dir, expected):
    """Copies source into the pack's objects, hashing and summing the copy as it goes:
    (size, CRC-64, checksum share) of what was stored. The copy must be the content hashed before."""
    def copy(out):
        size, crc, share, sha = measure(source, out)
        if sha != expected:
            raise PackError(f"{source} changed while it was read: run the release again once the payload folder is still")
        return size, crc, share
    return write_durably(object_path(pack_dir, expected), copy)


class PackError(Exception):
    pass


def measure(path, out=None):
    """(size, CRC-64, checksum share, SHA-256) of a file, read once; each block is also written to
    out when one is given."""
    h = hashlib.sha256()
    crc = checksum = size = 0
    with open(path, "rb") as f:
        while data := f.read(CHUNK):
            h.update(data)
            crc = crc64.update(crc, data)
            checksum += residue_of_bytes(data, size, CHECKSUM_BITS)
            size += len(data)
            if out is not None:
                out.write(data)
    return size, crc, fold(checksum, CHECKSUM_BITS), h.hexdigest()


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
    write_durably(os.path.join(pack_dir, "stats"), lambda f: f.write(("\n".join(lines) + "\n").encode("utf-8")))


def content_hash(source, key, stat, known_stats, hashed_at, pack_dir):
    """The SHA-256 of source, from the stats when they show it unchanged since it was hashed and
    the pack still holds that content."""
    recorded = known_stats.get(key)
    if (recorded and recorded[0] == stat and stat[2] < hashed_at - RACY_NS and stat[1] < hashed_at - RACY_NS
            and os.path.isfile(object_path(pack_dir, recorded[1]))):
        return recorded[1]
    return hash_file(source)


def cmd_pack(manifest, payload_dir, pack_dir):
    objects = os.path.join(pack_dir, "objects")
    os.makedirs(objects, exist_ok=True)
    known = {e.sha256: e for e in read_index(pack_dir) or []}
    known_stats, hashed_at = read_stats(pack_dir)
    now = time.time_ns()
    stats = {}
    entries = []
    stored = False
    folder = os.path.abspath(payload_dir)
    for kind, rid, name in carried(manifest):
        source = os.path.join(payload_dir, name)
        try:
            stat = file_stat(source)
            sha = content_hash(source, (folder, name), stat, known_stats, hashed_at, pack_dir)
            if file_stat(source) != stat:
                raise PackError(f"{source} changed while it was read: run the release again once the payload folder is still")
        except OSError as e:
            raise PackError(f"payload folder {payload_dir}: cannot read {name}: {e.strerror}")
        stats[(folder, name)] = (stat, sha)
        measured = usable_object(pack_dir, sha, known.get(sha))
        if measured is None:
            try:
                measured = store(source, pack_dir, sha)
            except OSError as e:
                raise PackError(f"payload pack {pack_dir}: cannot store {name}: {e.strerror}")
            stored = True
        size, digest, checksum = measured
        entries.append(Entry(kind, rid, size, sha, digest, checksum, name))
    if stored:
        sync_folder(objects)  # the objects are on disk before an index names them
    text = "\n".join([INDEX_HEADER] + [e.line() for e in entries]) + "\n"
    index = os.path.join(pack_dir, "index")
    try:
        with open(index, encoding="utf-8") as f:
            unchanged = f.read() == text
    except OSError:
        unchanged = False
    if not unchanged:
        write_durably(index, lambda f: f.write(text.encode("utf-8")))
    write_stats(pack_dir, now, stats)
    sync_folder(pack_dir)
    named = {e.sha256 for e in entries}
    for leftover in os.listdir(objects):
        if leftover not in named:  # contents no entry names, and temporaries of runs that were stopped
            os.remove(os.path.join(objects, leftover))
    total = sum(e.size for e in entries)
    print(f"payload pack {pack_dir}: {len(entries)} resources, {total} bytes, "
          f"{'unchanged' if unchanged else 'changed'}")


def usable_object(pack_dir, sha, entry):
    """(size, CRC-64, checksum share) of the stored object of that content, or None when there is
    none or it is not whole: an object of another size than its entry's, or whose bytes are not its
    name's SHA-256 when there is no entry to trust, is removed and stored again."""
    path = object_path(pack_dir, sha)
    try:
        size = os.stat(path).st_size
    except FileNotFoundError:
        return None
    if entry is not None and size == entry.size:
        return entry.size, entry.digest, entry.checksum
    measured = measure(path) if entry is None else None
    if measured is None or measured[3] != sha:
        os.remove(path)
        return None
    return measured[:3]


if __name__ == "__main__":
    # A stop by signal ends through the finally blocks, which remove this run's temporaries.
    for stop in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(stop, lambda number, _: sys.exit(128 + number))
    if len(sys.argv) == 5 and sys.argv[1] == "pack":
        try:
            with locked(sys.argv[4]):
                cmd_pack(*sys.argv[2:])
        except PackError as e:
            sys.exit(str(e))
        except OSError as e:
            sys.exit(f"payload pack {sys.argv[4]}: {e.strerror or e}{f' ({e.filename})' if e.filename else ''}")
    else:
        sys.exit(__doc__)
