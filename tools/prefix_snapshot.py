#!/usr/bin/env python3
"""What a run changed in a Wine prefix, outside the places it is allowed to change.

  prefix_snapshot.py take PREFIX OUT.json [--since EARLIER.json] [--links-of TEMPLATE.json]
      records every file, folder and link below the prefix's drives (path, size, SHA-1 of the
      content) and every registry value of system.reg (HKLM) and user.reg (HKCU). A file is read
      only when no earlier snapshot gives its content:
      --since: a snapshot of the same prefix; a file whose inode, size, modification and change
        times are those it recorded keeps its hash (writing a file changes its change time, and
        nothing can set that back);
      --links-of: the snapshot of the template the prefix was copied from; a file that is still a
        hard link to one the template recorded (the same inode), with the same size and
        modification time, keeps that hash (each new link to a file changes its change time, so
        that time cannot be compared there).
  prefix_snapshot.py compare [--wow64] BEFORE.json AFTER.json COMMON_ALLOW CASE_ALLOW...
      lists each difference that no pattern of the allow files covers; exit status 1 if any.
      --wow64: the run tested the 32-bit setup on 64-bit Windows. The case's lists name places as
      the setup sees them, so each of their patterns is taken where a 32-bit program's write lands:
      "file C:/Program Files/..." in "C:/Program Files (x86)/..." (its %ProgramFiles%) and
      "reg|key HKLM\\Software\\..." in "HKLM\\Software\\Wow6432Node\\..." (its registry view).
      The common list (Wine's own changes and the test program's, which 64-bit and 32-bit
      processes alike make) matches either way.
  prefix_snapshot.py check [--wow64] [--watched EVENTS] PREFIX BEFORE.json COMMON_ALLOW CASE_ALLOW...
      takes the prefix's snapshot now (as take --since BEFORE.json) and compares it with BEFORE,
      in one step. BEFORE may also be the snapshot of the template a prefix is an untouched copy
      of: the files it copied (other inodes) are read, and the ones it links keep their hashes
      only where --watched vouches for them.
      --watched: what tools/write_watch.c recorded from before BEFORE was taken until now. A file
        below a folder it watched whole, that no event names (by itself or through a folder above
        it), with the inode, size and modification time BEFORE recorded, keeps its hash although
        its change time moved: the folders whose files are hard links shared with other prefixes,
        where any prefix made or removed beside this one moves it. An incomplete record (the
        watch failed, or its queue overflowed) vouches for nothing.

Allow files hold one fnmatch pattern a line ('#' starts a comment; "include NAME" reads the
patterns of the file NAME beside it, so that cases share what a whole install changes), matched against
"file C:/path/in/prefix" (files, folders and links, drive letter upper case, "/" separators)
and "reg HKLM\\Key\\Path\\value name" (registry values; a key that appears or goes away is
"reg HKLM\\Key\\Path\\" plus each of its values, and "key HKLM\\Key\\Path" for the key itself).
"""
import bisect
import fnmatch
import hashlib
import json
import os
import re
import sys


def file_stat(st):
    return [st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns]


def drive_roots(prefix):
    """(drive name as in entries, e.g. "C:", its folder) of each drive the snapshot covers."""
    roots = []
    for drive in sorted(os.listdir(os.path.join(prefix, "dosdevices"))):
        if len(drive) != 2 or drive[1] != ":" or drive[0] == "z":
            continue
        root = os.path.realpath(os.path.join(prefix, "dosdevices", drive))
        if os.path.isdir(root):
            roots.append((drive.upper(), root))
    return roots


def entry_name(roots, path):
    """The entry name of a Unix path below one of the drives, or None."""
    for drive, root in roots:
        if path == root:
            return drive
        if path.startswith(root + "/"):
            return drive + "/" + path[len(root) + 1:]
    return None


class Watch:
    """What write_watch recorded: the folders it watched whole, and the names events reported."""

    def __init__(self, prefix, path):
        self.roots, self.touched = [], set()
        try:
            with open(path, "rb") as f:
                records = f.read().split(b"\0")
        except OSError:
            return
        if records[-2:] != [b"D", b""] or b"O" in records:
            return
        drives = drive_roots(prefix)
        roots, touched = [], set()
        for record in records[:-2]:
            name = entry_name(drives, os.fsdecode(record[1:]))
            if record[:1] == b"R" and name:
                roots.append(name + "/")
            elif record[:1] == b"E":
                if name is None:  # a change somewhere the snapshot does not name: trust nothing
                    return
                touched.add(name)
        self.roots, self.touched = roots, touched

    def vouches_for(self, name):
        """True when the watch saw the whole life of the file: below a watched root, and no event
        named it or a folder above it."""
        if not any(name.startswith(root) for root in self.roots):
            return False
        if name in self.touched:
            return False
        at = name.find("/")
        while at != -1:
            if name[:at] in self.touched:
                return False
            at = name.find("/", at + 1)
        return True


def file_entries(prefix, since=None, template=None, watch=None):
    """(entries, stats): the entries compare() reads, and each file's (device, inode, size,
    modification and change times in ns)."""
    entries, stats = {}, {}
    earlier = since["stats"] if since else {}
    earlier_files = since["files"] if since else {}
    linked = {}
    if template:
        for path, stat in template["stats"].items():
            if stat:
                dev, ino, size, mtime, _ = stat
                linked[(dev, ino)] = (size, mtime, template["files"][path][2])
    for drive, root in drive_roots(prefix):
        for folder, dirs, files in os.walk(root, followlinks=False):
            for name in dirs + files:
                full = os.path.join(folder, name)
                rel = drive + "/" + os.path.relpath(full, root).replace(os.sep, "/")
                if os.path.islink(full):
                    entries[rel] = ["link", os.readlink(full)]
                elif os.path.isdir(full):
                    entries[rel] = ["dir"]
                else:
                    st = os.lstat(full)
                    stat = file_stat(st)
                    stats[rel] = stat
                    known = linked.get((st.st_dev, st.st_ino))
                    was = earlier.get(rel)
                    if was == stat or (was and was[:4] == stat[:4] and watch and watch.vouches_for(rel)):
                        sha1 = earlier_files[rel][2]
                    elif known and known[:2] == (st.st_size, st.st_mtime_ns):
                        sha1 = known[2]
                    else:
                        digest = hashlib.sha1()
                        with open(full, "rb") as f:
                            for chunk in iter(lambda: f.read(1 << 20), b""):
                                digest.update(chunk)
                        sha1 = digest.hexdigest()
                        if file_stat(os.lstat(full)) != stat:  # written while it was read: its stat vouches for nothing
                            stats[rel] = None
                    entries[rel] = ["file", st.st_size, sha1]
    return entries, stats


ESCAPE = re.compile(r"\\(x[0-9a-fA-F]{1,4}|.)", re.DOTALL)
SURROGATE = re.compile("[\ud800-\udfff]")
SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}


def unescape(text):
    r"""Wine's .reg escapes: \\, \", \n and \xHHHH for UTF-16 units outside ASCII (a character
    beyond the BMP is two of them, which are joined again)."""
    if "\\" not in text:
        return text
    if "\\" not in text.replace("\\\\", ""):  # only escaped backslashes, as in every key's path
        return text.replace("\\\\", "\\")
    text = ESCAPE.sub(lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) > 1
                      else SIMPLE_ESCAPES.get(m.group(1), m.group(1)), text)
    if SURROGATE.search(text):
        text = text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "surrogatepass")
    return text


def registry_entries(path, root):
    keys = {}
    key = None
    pending = ""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for raw in f:
            line = pending + raw.rstrip("\n")
            pending = ""
            if line.endswith("\\") and not line.startswith("["):
                pending = line[:-1].strip()
                continue
            if line.startswith("["):
                key = root + "\\" + unescape(line[1:line.rindex("]")])
                keys[key] = {}
            elif key and (line.startswith('"') or line.startswith("@")):
                if line.startswith("@"):
                    value, data = "@", line[2:]
                else:
                    end = 1
                    while line[end] != '"':
                        end += 2 if line[end] == "\\" else 1
                    value, data = unescape(line[1:end]), line[end + 2:]
                keys[key][value] = data
    return keys


HIVES = (("system.reg", "HKLM"), ("user.reg", "HKCU"))


def hive_digests(prefix):
    digests = {}
    for name, _ in HIVES:
        with open(os.path.join(prefix, name), "rb") as f:
            digests[name] = hashlib.sha1(f.read()).hexdigest()
    return digests


def snapshot_of(prefix, since=None, template=None, watch=None):
    files, stats = file_entries(prefix, since, template, watch)
    hives = hive_digests(prefix)
    # Registry files read before, unchanged since (as copied from the template, or as a run left them)
    known = [snapshot for snapshot in (since, template) if snapshot and snapshot.get("hives") == hives]
    if known:
        registry = known[0]["registry"]
    else:
        registry = {}
        for name, root in HIVES:
            registry.update(registry_entries(os.path.join(prefix, name), root))
    return {"files": files, "stats": stats, "hives": hives, "registry": registry}


def take(prefix, out, since=None, template=None):
    snapshot = snapshot_of(prefix, since and json.load(open(since)), template and json.load(open(template)))
    with open(out, "w") as f:
        f.write(json.dumps(snapshot))  # the C encoder: json.dump writes piece by piece


def allow_patterns(path, seen=()):
    if path in seen:
        sys.exit(f"{path}: included by itself")
    patterns = []
    with open(path, encoding="utf-8") as f:
        for line in (l.strip() for l in f):
            if not line or line.startswith("#"):
                continue
            if line.startswith("include "):
                patterns += allow_patterns(os.path.join(os.path.dirname(path), line[8:].strip()), seen + (path,))
            else:
                patterns.append(line)
    return patterns


# Where a 32-bit program's changes land on 64-bit Windows, as (place it names, where it lands).
WOW64_PLACES = [
    ("file C:/Program Files/", "file C:/Program Files (x86)/"),
    ("reg HKLM\\Software\\", "reg HKLM\\Software\\Wow6432Node\\"),
    ("key HKLM\\Software\\", "key HKLM\\Software\\Wow6432Node\\"),
]


def as_wow64(pattern):
    for named, lands in WOW64_PLACES:
        if pattern.startswith(named):
            return lands + pattern[len(named):]
        if pattern == named.rstrip("/\\"):  # the folder or key itself
            return lands.rstrip("/\\")
    return pattern


def compare(before, after, allow_paths, wow64=False):
    patterns = allow_patterns(allow_paths[0])
    if wow64:
        patterns += [as_wow64(p) for p in patterns]
    for path in allow_paths[1:]:
        patterns += [as_wow64(p) if wow64 else p for p in allow_patterns(path)]
    changes = []
    fb, fa = before["files"], after["files"]
    for name in sorted(set(fb) | set(fa)):
        if fb.get(name) != fa.get(name):
            how = "added" if name not in fb else "removed" if name not in fa else "changed"
            changes.append((f"file {name}", how))
    rb, ra = before["registry"], after["registry"]
    if before.get("hives") is not None and before.get("hives") == after.get("hives"):
        rb = ra = {}  # the same bytes in both: nothing to compare
    # Wine writes a key only when it has values or no subkeys, so keys are compared with
    # every ancestor of a written key counted as present. A key present on one side only is an
    # ancestor of (or is) a written key that side alone has, so only those keys' lines are looked at.
    sorted_b, sorted_a = sorted(rb), sorted(ra)
    def present(keys, in_order, key):
        if key in keys:
            return True
        below = bisect.bisect_left(in_order, key + "\\")
        return below < len(in_order) and in_order[below].startswith(key + "\\")
    lines = set()
    for key in rb.keys() ^ ra.keys():
        parts = key.split("\\")
        lines.update("\\".join(parts[:i]) for i in range(1, len(parts) + 1))
    for key in sorted(lines):
        in_b, in_a = present(rb, sorted_b, key), present(ra, sorted_a, key)
        if in_b != in_a:
            changes.append((f"key {key}", "added" if in_a else "removed"))
    for key in sorted(rb.keys() | ra.keys()):
        vb, va = rb.get(key, {}), ra.get(key, {})
        if vb == va:
            continue
        for value in sorted(set(vb) | set(va)):
            if vb.get(value) != va.get(value):
                how = "added" if value not in vb else "removed" if value not in va else "changed"
                changes.append((f"reg {key}\\{value}", how))
    unexplained = [(what, how) for what, how in changes
                   if not any(fnmatch.fnmatchcase(what, p) for p in patterns)]
    for what, how in unexplained:
        print(f"unexpected change outside the install: {how}: {what}")
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.stdout.reconfigure(errors="backslashreplace")  # a name that is not valid text is shown escaped
    if len(sys.argv) >= 4 and sys.argv[1] == "take" and len(sys.argv) % 2 == 0:
        options = dict(zip(sys.argv[4::2], sys.argv[5::2]))
        if set(options) - {"--since", "--links-of"}:
            sys.exit(__doc__)
        take(sys.argv[2], sys.argv[3], options.get("--since"), options.get("--links-of"))
    elif len(sys.argv) >= 5 and sys.argv[1] == "compare":
        wow64 = sys.argv[2] == "--wow64"
        args = sys.argv[3:] if wow64 else sys.argv[2:]
        sys.exit(compare(json.load(open(args[0])), json.load(open(args[1])), args[2:], wow64))
    elif len(sys.argv) >= 5 and sys.argv[1] == "check":
        args = sys.argv[2:]
        wow64 = args[:1] == ["--wow64"]
        args = args[1:] if wow64 else args
        watched = args[1] if args[:1] == ["--watched"] else None
        args = args[2:] if watched else args
        if len(args) < 3:
            sys.exit(__doc__)
        before = json.load(open(args[1]))
        watch = watched and Watch(args[0], watched)
        sys.exit(compare(before, snapshot_of(args[0], since=before, watch=watch), args[2:], wow64))
    else:
        sys.exit(__doc__)
