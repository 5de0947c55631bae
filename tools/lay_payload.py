#!/usr/bin/env python3
"""Lays a payload pack into a program's resource section: the setup a link of the program with the
payload's resources would make, without linking the payload.

  lay_payload.py PROGRAM PACK_DIR OUT [--omit ENTRY]

PROGRAM is a setup linked without the payload (code, skin, version, strings), stripped, its
sections page-aligned in the file, its resource section the last one but for the base relocations.
OUT is PROGRAM with that section made again: one resource directory of its own resources and the
pack's (the IMV resources, the collector EXE 3001 and the digest table IMVSUM 1, language 2052),
sorted as the loader searches it; the section read-only (see movani_payload_program in
CMakeLists.txt); the relocations moved behind it; the header checksum made again. The pack's bytes
are read once, a chunk at a time, and written from memory; their share of the checksum comes from
the pack's index: no step holds more than a few chunks of the payload. --omit leaves out the IMV
resource of that manifest entry and its row of the digest table (a setup whose payload lacks that
file, for the tests). OUT is written to a temporary file of its own beside it, flushed and
renamed into place, so it is never left half made, and the temporary is removed whatever stops
the writing; its SHA-256 is printed ("SHA-256 <hex>"), taken from the bytes written. Each pack object is checked as it is laid, its
size and its SHA-256 against the index: a damaged or truncated one is removed, so that the next
pack stores it again from the payload folder, and the status is 3. The pack is locked shared
while it is read (payload_pack.py packs under an exclusive lock).
"""
import hashlib
import os
import signal
import struct
import sys
import tempfile
import threading
from queue import Queue

import payload_pack
from pe_sum import CHECKSUM_BITS, CHUNK, fold, pe_checksum, place, residue_of_bytes

PAYLOAD_LANGUAGE = 2052   # LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED, as the resource scripts say
DIGEST_TABLE = ("IMVSUM", 1)
IMAGE_SCN_MEM_WRITE = 0x80000000
RESOURCE_DIRECTORY, RELOCATION_DIRECTORY = 2, 5
DATA_ALIGNMENT = 8


# A 32-bit program without /LARGEADDRESSAWARE has 2 GiB of address space, and the image is mapped whole.
IMAGE_LIMIT = 1 << 31
DAMAGED_STATUS = 3


class ImageError(Exception):
    pass


class DamagedObject(ImageError):
    """A pack object whose bytes are not those its index names: the pack stores it again."""

    def __init__(self, path, reason):
        super().__init__(f"{path}: the payload pack's object {reason}")
        self.path = path


def align(value, to):
    return (value + to - 1) // to * to


class Image:
    """The headers of a PE file and where their fields are."""

    def __init__(self, f, path):
        head = f.read(4096)
        if head[:2] != b"MZ" or len(head) < 0x40:
            raise ImageError(f"{path}: not a PE image")
        nt = struct.unpack_from("<I", head, 0x3C)[0]
        if head[nt:nt + 4] != b"PE\0\0":
            raise ImageError(f"{path}: not a PE image")
        self.optional = nt + 24
        self.sections_count, symbols, optional_size = struct.unpack_from("<H4xI4xH", head, nt + 6)
        if symbols:
            raise ImageError(f"{path}: carries a symbol table (link it stripped, -s)")
        magic = struct.unpack_from("<H", head, self.optional)[0]
        if magic not in (0x10B, 0x20B):
            raise ImageError(f"{path}: not a PE image")
        self.directories = self.optional + (96 if magic == 0x10B else 112)
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", head, self.optional + 32)
        headers_size = struct.unpack_from("<I", head, self.optional + 60)[0]
        f.seek(0)
        self.headers = bytearray(f.read(headers_size))
        self.table = self.optional + optional_size
        if self.table + 40 * self.sections_count > headers_size:
            raise ImageError(f"{path}: not a PE image")

    def field(self, offset, value=None):
        if value is not None:
            struct.pack_into("<I", self.headers, offset, value)
        return struct.unpack_from("<I", self.headers, offset)[0]

    def directory(self, index):
        return self.directories + 8 * index

    def section(self, i):
        """(name, virtual size, virtual address, raw size, raw offset, header offset)"""
        at = self.table + 40 * i
        name = self.headers[at:at + 8].rstrip(b"\0").decode("latin-1")
        return (name,) + struct.unpack_from("<IIII", self.headers, at + 8) + (at,)


# ---- reading the program's own resources ----
def read_resources(section, base_rva):
    """[(type, name, language, code page, bytes)] of a resource section's tree; type and name are
    an int or a str."""
    def entries(offset):
        named, ids = struct.unpack_from("<HH", section, offset + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", section, offset + 16 + 8 * i)
            if key & 0x80000000:
                at = key & 0x7FFFFFFF
                length = struct.unpack_from("<H", section, at)[0]
                key = section[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, target

    found = []
    for kind, types in entries(0):
        for name, names in entries(types & 0x7FFFFFFF):
            for language, data in entries(names & 0x7FFFFFFF):
                rva, size, codepage = struct.unpack_from("<III", section, data)
                start = rva - base_rva
                found.append((kind, name, language, codepage, bytes(section[start:start + size])))
    return found


# ---- writing the merged resource section ----
def sort_key(key):
    # Named entries first, by their UTF-16 units, then ids in ascending order: the loader's
    # binary search relies on it.
    if isinstance(key, str):
        return (0, tuple(struct.unpack(f"<{len(key.encode('utf-16-le')) // 2}H", key.encode("utf-16-le"))))
    return (1, key)


def directory_bytes(resources):
    """The directory of resources [(type, name, language, code page, size)], data laid from
    offset len(directory): (directory bytes, offset of each resource's data, in the order given)."""
    tree = {}
    for index, (kind, name, language, _, _) in enumerate(resources):
        leaf = tree.setdefault(kind, {}).setdefault(name, {})
        if language in leaf:
            raise ImageError(f"resource {kind} {name} language {language} is carried twice")
        leaf[language] = index

    # Tables breadth first, then the data entries, then the name strings, then the data.
    def table_size(children):
        return 16 + 8 * len(children)

    types = sorted(tree, key=sort_key)
    names = [(kind, sorted(tree[kind], key=sort_key)) for kind in types]
    at = table_size(types)
    type_tables = {}
    for kind, keys in names:
        type_tables[kind] = at
        at += table_size(keys)
    name_tables = {}
    for kind, keys in names:
        for name in keys:
            name_tables[(kind, name)] = at
            at += table_size(tree[kind][name])
    data_entries = {}
    for kind, keys in names:
        for name in keys:
            for language in sorted(tree[kind][name]):
                data_entries[tree[kind][name][language]] = at
                at += 16
    strings = {}
    for key in [k for k in types if isinstance(k, str)] + [n for _, keys in names for n in keys if isinstance(n, str)]:
        if key not in strings:
            strings[key] = at
            at += 2 + len(key.encode("utf-16-le"))
    out = bytearray(align(at, DATA_ALIGNMENT))
    # The data in the order of the directory's entries.
    data_offsets = [0] * len(resources)
    at = len(out)
    for index in sorted(data_entries, key=data_entries.get):
        data_offsets[index] = at
        at = align(at + resources[index][4], DATA_ALIGNMENT)

    def table(offset, children, target):
        keys = sorted(children, key=sort_key)
        named = sum(isinstance(k, str) for k in keys)
        struct.pack_into("<IIHHHH", out, offset, 0, 0, 0, 0, named, len(keys) - named)
        for i, key in enumerate(keys):
            ident = (strings[key] | 0x80000000) if isinstance(key, str) else key
            struct.pack_into("<II", out, offset + 16 + 8 * i, ident, target(key))

    table(0, tree, lambda kind: type_tables[kind] | 0x80000000)
    for kind in types:
        table(type_tables[kind], tree[kind], lambda name, kind=kind: name_tables[(kind, name)] | 0x80000000)
        for name in tree[kind]:
            table(name_tables[(kind, name)], tree[kind][name],
                  lambda language, kind=kind, name=name: data_entries[tree[kind][name][language]])
    for key, offset in strings.items():
        encoded = key.encode("utf-16-le")
        struct.pack_into(f"<H{len(encoded)}s", out, offset, len(encoded) // 2, encoded)
    return out, data_offsets, data_entries


def lay(program, pack_dir, out, omit=None):
    entries = payload_pack.read_index(pack_dir)
    if entries is None:
        raise ImageError(f"{pack_dir}: no payload pack (make it with payload_pack.py pack)")
    if omit is not None:
        kept = [e for e in entries if not (e.kind == "IMV" and e.name == omit)]
        if len(kept) != len(entries) - 1:
            raise ImageError(f"{pack_dir}: no single IMV resource for {omit}")
        entries = kept

    with open(program, "rb") as f:
        image = Image(f, program)
        rsrc_rva = image.field(image.directory(RESOURCE_DIRECTORY))
        sections = [image.section(i) for i in range(image.sections_count)]
        holder = [i for i, s in enumerate(sections) if s[2] <= rsrc_rva < s[2] + max(s[1], 1)]
        if not rsrc_rva or not holder:
            raise ImageError(f"{program}: no resource section")
        r = holder[0]
        _, _, va, raw_size, raw_at, rsrc_header = sections[r]
        after = sections[r + 1:]
        if any(s[0] != ".reloc" for s in after):
            raise ImageError(f"{program}: a section other than .reloc follows the resources")
        if any(s[4] % image.file_alignment or s[2] % image.section_alignment for s in sections):
            raise ImageError(f"{program}: sections not aligned")
        f.seek(0, os.SEEK_END)
        end = max(s[4] + s[3] for s in sections)
        if f.tell() != end:
            raise ImageError(f"{program}: data after its last section (a signature?)")
        f.seek(raw_at)
        own = read_resources(f.read(raw_size), va)
        trailing = []
        for s in after:
            f.seek(s[4])
            trailing.append(f.read(s[3]))

    table = payload_pack.digest_table(entries)
    resources = [(kind, name, language, codepage, len(data)) for kind, name, language, codepage, data in own]
    resources += [(e.kind, e.rid, PAYLOAD_LANGUAGE, 0, e.size) for e in entries]
    resources.append((DIGEST_TABLE[0], DIGEST_TABLE[1], PAYLOAD_LANGUAGE, 0, len(table)))
    directory, offsets, data_entries = directory_bytes(resources)
    for index, entry_at in data_entries.items():
        kind, name, language, codepage, size = resources[index]
        struct.pack_into("<IIII", directory, entry_at, va + offsets[index], size, codepage, 0)
    section_size = max(offsets[i] + resources[i][4] for i in range(len(resources)))
    new_raw_size = align(section_size, image.file_alignment)
    image_size = align(va + section_size, image.section_alignment) + sum(align(s[1], image.section_alignment) for s in after)
    if image_size > IMAGE_LIMIT:
        raise ImageError(f"{out}: the setup's image would be {image_size} bytes with a payload of"
                         f" {sum(e.size for e in entries)} bytes; a 32-bit program maps at most {IMAGE_LIMIT}")

    # The headers: the section, the sections after it, the image's sizes.
    headers = image.headers
    struct.pack_into("<II", headers, rsrc_header + 8, section_size, va)
    struct.pack_into("<I", headers, rsrc_header + 16, new_raw_size)
    flags = image.field(rsrc_header + 36)
    image.field(rsrc_header + 36, flags & ~IMAGE_SCN_MEM_WRITE)
    next_va = align(va + section_size, image.section_alignment)
    next_raw = raw_at + new_raw_size
    for s in after:
        name, vsize, old_va, rsize, _, at = s
        struct.pack_into("<I", headers, at + 12, next_va)
        struct.pack_into("<I", headers, at + 20, next_raw)
        for d in range(image.field(image.directories - 4)):
            if old_va <= image.field(image.directory(d)) < old_va + max(vsize, 1):
                image.field(image.directory(d), image.field(image.directory(d)) - old_va + next_va)
        next_va = align(next_va + vsize, image.section_alignment)
        next_raw += rsize
    image.field(image.directory(RESOURCE_DIRECTORY) + 4, section_size)
    image.field(image.optional + 56, next_va)  # SizeOfImage
    image.field(image.optional + 8, image.field(image.optional + 8) - raw_size + new_raw_size)  # SizeOfInitializedData
    checksum_at = image.optional + 64
    image.field(checksum_at, 0)

    # The file as pieces in order: bytes, or a pack object (path, size, checksum share). The
    # checksum comes from the pieces before anything is written, so that the file is written, and
    # hashed, front to back once.
    with open(program, "rb") as f:
        f.seek(len(headers))
        code = f.read(raw_at - len(headers))
    pieces = [headers, code, bytes(directory)]
    section_start = raw_at
    position = raw_at + len(directory)
    own_count = len(own)
    blobs = {i: own[i][4] for i in range(own_count)}
    blobs[len(resources) - 1] = table
    for index in sorted(range(len(resources)), key=lambda i: offsets[i]):
        pieces.append(bytes(section_start + offsets[index] - position))
        position = section_start + offsets[index]
        if index in blobs:
            pieces.append(blobs[index])
            position += len(blobs[index])
        else:
            e = entries[index - own_count]
            pieces.append((payload_pack.object_path(pack_dir, e.sha256), e.size, e.checksum))
            position += e.size
    pieces.append(bytes(section_start + new_raw_size - position))
    pieces += trailing
    residue = position = 0
    for piece in pieces:
        if isinstance(piece, tuple):
            residue += place(piece[2], position, CHECKSUM_BITS)
            position += piece[1]
        else:
            residue += residue_of_bytes(piece, position, CHECKSUM_BITS)
            position += len(piece)
    image.field(checksum_at, pe_checksum(fold(residue, CHECKSUM_BITS), position))

    return write_whole(out, pieces, os.stat(program).st_mode & 0o777)


def write_whole(out, pieces, mode):
    """Writes the pieces to OUT through a temporary file of this run beside it, renamed into place
    only when whole and on disk; whatever stops it removes the temporary. Each chunk is read once
    into memory and written from there: the SHA-256 of the whole file and, for a pack object, the
    object's own SHA-256 (checked against the one the index gives it) are taken from the same
    bytes, each on a thread of its own while the next chunk is read and written (hashlib lets go of
    the interpreter's lock while it hashes)."""
    folder = os.path.dirname(os.path.abspath(out))
    os.makedirs(folder, exist_ok=True)
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=f".{os.path.basename(out)}.", suffix=".tmp")
    whole = Hasher(lambda item: None)
    failure = []

    def object_done(item):
        expected, source, digest = item
        if digest.hexdigest() != expected and not failure:
            failure.append(DamagedObject(source, f"does not hold the bytes of SHA-256 {expected}"))
    objects = Hasher(object_done)
    buffers = Buffers(8)
    try:
        with open(fd, "wb", buffering=0, closefd=True) as o:
            try:
                for piece in pieces:
                    if isinstance(piece, tuple):
                        path, size, expected = piece[0], piece[1], os.path.basename(piece[0])
                        digest = hashlib.sha256()
                        with open(path, "rb", buffering=0) as source:
                            found = os.fstat(source.fileno()).st_size
                            if found != size:
                                raise DamagedObject(path, f"is {found} bytes; its index says {size}")
                            left = size
                            while left:
                                buffer = buffers.take()
                                n = source.readinto(buffer.view[:min(CHUNK, left)])
                                if not n:
                                    buffers.give(buffer)
                                    raise DamagedObject(path, "is shorter than its index says")
                                chunk = buffer.view[:n]
                                buffer.users = 2
                                whole.put(chunk, buffer, buffers)
                                objects.put_into(digest, chunk, buffer, buffers)
                                write_all(fd, chunk)
                                left -= n
                        objects.end((expected, path, digest))
                    else:
                        whole.put(piece, None, None)
                        write_all(fd, piece)
            finally:
                whole.close()
                objects.close()
            if failure:
                raise failure[0]
            os.fchmod(fd, mode)
            os.fsync(fd)
        os.replace(temporary, out)
        temporary = None
        payload_pack.sync_folder(folder)
    finally:
        if temporary:
            try:
                os.remove(temporary)
            except OSError:
                pass
    return whole.digest.hexdigest()


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


class Buffer:
    def __init__(self):
        self.memory = bytearray(CHUNK)
        self.view = memoryview(self.memory)
        self.users = 0


class Buffers:
    """Chunk buffers, each read into again only once every hasher given it is done with it."""

    def __init__(self, count):
        self.free = Queue()
        self.lock = threading.Lock()
        for _ in range(count):
            self.free.put(Buffer())

    def take(self):
        return self.free.get()

    def give(self, buffer):
        self.free.put(buffer)

    def release(self, buffer):
        with self.lock:
            buffer.users -= 1
            done = buffer.users == 0
        if done:
            self.free.put(buffer)


class Hasher:
    """A thread that hashes what it is given, in order: into its own SHA-256 (digest), or into the
    one an item names; end(item) hands item to on_end once everything before it is hashed."""

    def __init__(self, on_end):
        self.digest = hashlib.sha256()
        self.on_end = on_end
        self.queue = Queue()
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def put(self, data, buffer, buffers):
        self.queue.put((self.digest, data, buffer, buffers))

    def put_into(self, digest, data, buffer, buffers):
        self.queue.put((digest, data, buffer, buffers))

    def end(self, item):
        self.queue.put((None, item, None, None))

    def close(self):
        self.queue.put(None)
        self.thread.join()

    def run(self):
        while (item := self.queue.get()) is not None:
            digest, data, buffer, buffers = item
            if digest is None:
                self.on_end(data)
                continue
            digest.update(data)
            if buffer is not None:
                buffers.release(buffer)


if __name__ == "__main__":
    # A stop by signal ends through the finally blocks, which remove this run's temporaries.
    for stop in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(stop, lambda number, _: sys.exit(128 + number))
    args = sys.argv[1:]
    omit = None
    if len(args) == 5 and args[3] == "--omit":
        omit = args[4]
        args = args[:3]
    if len(args) != 3:
        sys.exit(__doc__)
    try:
        with payload_pack.locked(args[1], shared=True):
            print(f"SHA-256 {lay(*args, omit=omit)}")
    except DamagedObject as e:
        # Removed, so that the next pack stores those bytes again from the payload folder.
        try:
            os.remove(e.path)
        except FileNotFoundError:
            pass
        print(f"{e}: removed; the next payload pack stores it again", file=sys.stderr)
        sys.exit(DAMAGED_STATUS)
    except ImageError as e:
        sys.exit(str(e))
    except OSError as e:
        sys.exit(f"{args[2]}: cannot be made: {e.strerror or e}{f' ({e.filename})' if e.filename else ''}")
