#!/usr/bin/env python3
"""The end-to-end cases' after-run check (tools/prefix_snapshot.py) still sees every change to a file
a prefix shares with the template when the write watch (tools/write_watch.c) lets it skip reading
the files no event named.

  outside_check_test.py SOURCE_ROOT

Each case builds a small prefix of its own whose system folder holds hard links to a template's
files, watches that folder, takes the snapshot, makes another link to every shared file (as a
prefix made beside it does, which moves their change time), does its change, and runs the check.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
SNAPSHOT = os.path.join(ROOT, "tools", "prefix_snapshot.py")
WORK = tempfile.TemporaryDirectory()
WATCH = os.path.join(WORK.name, "write_watch")
subprocess.run(["gcc", "-O2", "-Wall", "-Wextra", "-Werror", "-o", WATCH, os.path.join(ROOT, "tools", "write_watch.c")],
               check=True)

SHARED = {"a.dll": b"A" * 4096, "sub/c.dll": b"C" * 100}


def write_keeping_times(path, data):
    """Same size, new content, modification time put back."""
    st = os.stat(path)
    with open(path, "r+b") as f:
        f.write(data)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


class OutsideCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=WORK.name)
        self.template = os.path.join(self.dir, "template")
        self.prefix = os.path.join(self.dir, "prefix")
        self.system = os.path.join(self.prefix, "drive_c", "windows", "system32")
        for name, data in SHARED.items():
            path = os.path.join(self.template, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.makedirs(os.path.dirname(os.path.join(self.system, name)), exist_ok=True)
            os.link(path, os.path.join(self.system, name))
        os.makedirs(os.path.join(self.prefix, "dosdevices"))
        os.symlink("../drive_c", os.path.join(self.prefix, "dosdevices", "c:"))
        for hive in ("system.reg", "user.reg"):
            with open(os.path.join(self.prefix, hive), "w") as f:
                f.write("WINE REGISTRY Version 2\n")
        self.allow = os.path.join(self.dir, "none.allow")
        open(self.allow, "w").close()
        self.events = os.path.join(self.dir, "watch")
        self.watcher = subprocess.Popen([WATCH, self.events, self.system])
        while not os.path.exists(self.events + ".ready"):
            self.assertIsNone(self.watcher.poll(), "the watch ended before it was ready")
            time.sleep(0.01)
        self.before = os.path.join(self.dir, "before.json")
        subprocess.run([sys.executable, SNAPSHOT, "take", self.prefix, self.before], check=True)
        time.sleep(0.01)  # a change time that moves, whatever the clock's grain
        for name in SHARED:  # another prefix, made beside this one
            os.makedirs(os.path.dirname(os.path.join(self.dir, "other", name)), exist_ok=True)
            os.link(os.path.join(self.template, name), os.path.join(self.dir, "other", name))

    def tearDown(self):
        if self.watcher.poll() is None:
            self.watcher.kill()
            self.watcher.wait()
        shutil.rmtree(self.dir)

    def check(self, keep_record=lambda record: record):
        self.watcher.send_signal(signal.SIGTERM)
        self.assertEqual(self.watcher.wait(), 0)
        with open(self.events, "rb") as f:
            record = keep_record(f.read())
        with open(self.events, "wb") as f:
            f.write(record)
        return subprocess.run([sys.executable, SNAPSHOT, "check", "--watched", self.events, self.prefix, self.before,
                               self.allow, self.allow], capture_output=True, text=True)

    def test_links_made_elsewhere_are_no_change(self):
        result = self.check()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_changes_through_the_prefix_are_seen(self):
        def mapped_write(path):  # a shared writable mapping writes without a modify event
            import mmap
            st = os.stat(path)
            with open(path, "r+b") as f, mmap.mmap(f.fileno(), 0) as view:
                view[:1] = b"M"
            os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))

        def folder_swapped(path):
            folder = os.path.dirname(path)
            os.rename(folder, folder + ".old")
            os.makedirs(folder)
            shutil.copy2(os.path.join(folder + ".old", "c.dll"), path)
            write_keeping_times(path, b"S" * 100)

        cases = [
            ("a.dll", lambda path: write_keeping_times(path, b"B" * 4096)),
            ("sub/c.dll", mapped_write),
            ("sub/c.dll", folder_swapped),
        ]
        for name, change in cases:
            with self.subTest(change=change.__name__):
                self.tearDown()
                self.setUp()
                change(os.path.join(self.system, name))
                result = self.check()
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"changed: file C:/windows/system32/{name}\n", result.stdout)

    def test_an_incomplete_watch_vouches_for_nothing(self):
        # Written through the template's own link: no event of this prefix's watch names it, so only
        # a check that reads the file again sees it.
        records = [("ended early", lambda record: record[:-2]), ("overflowed", lambda record: record + b"O\0D\0")]
        for what, keep in records:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                write_keeping_times(os.path.join(self.template, "a.dll"), b"T" * 4096)
                result = self.check(keep)
                self.assertEqual(result.returncode, 1)
                self.assertIn("changed: file C:/windows/system32/a.dll\n", result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
