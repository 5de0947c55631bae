#!/usr/bin/env python3
"""The payload pack decides by content, and hashes again only what may have changed.

  payload_pack_test.py SOURCE_ROOT

tools/payload_pack.py around a small payload folder laid out as payload/manifest.txt names it.
A file is hashed again when its recorded state differs, or when it changed within two seconds of
the last hashing (a file system's coarse times could hide a later write); otherwise the recorded
hash stands. What the index holds is checked against SHA-256 of the files themselves.
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
MANIFEST = os.path.join(ROOT, "payload", "manifest.txt")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import payload_pack  # noqa: E402


def manifest_names():
    with open(MANIFEST, encoding="utf-8") as f:
        return [line.split()[0] for line in f if line.strip() and not line.lstrip().startswith("#")]


class PayloadPack(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.payload = os.path.join(self.dir.name, "client")
        self.pack = os.path.join(self.dir.name, "pack")
        for i, name in enumerate(manifest_names()):
            path = os.path.join(self.payload, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(f"file {i} {name}\n".encode() * 50)
        self.name = manifest_names()[3]
        self.path = os.path.join(self.payload, self.name)

    def tearDown(self):
        self.dir.cleanup()

    def pack_now(self):
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "payload_pack.py"), "pack", MANIFEST,
                        self.payload, self.pack], check=True, capture_output=True)
        return {e.name: e for e in payload_pack.read_index(self.pack) if e.kind == "IMV"}

    def indexed_sha(self):
        return self.pack_now()[self.name].sha256

    def file_sha(self):
        with open(self.path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def rewrite_same_size(self, text):
        """New content of the same size, written in place, its modification time set far back."""
        size = os.path.getsize(self.path)
        with open(self.path, "r+b") as f:
            f.write(text.encode().ljust(size, b"."))
        os.utime(self.path, ns=(10**18, 10**18))

    def record_current_state(self, sha, hashed_at):
        """The stats as if the file, as it is now, had been hashed to `sha` at `hashed_at`."""
        stats, _ = payload_pack.read_stats(self.pack)
        key = (os.path.abspath(self.payload), self.name)
        stats[key] = (payload_pack.file_stat(self.path), sha)
        payload_pack.write_stats(self.pack, hashed_at, stats)

    def test_every_file_is_indexed_by_its_content(self):
        entries = self.pack_now()
        self.assertEqual(len(entries), len(manifest_names()))
        for name, entry in entries.items():
            with open(os.path.join(self.payload, name), "rb") as f:
                self.assertEqual(entry.sha256, hashlib.sha256(f.read()).hexdigest(), name)

    def test_a_changed_file_with_an_older_time_stamp_is_hashed_again(self):
        before = self.indexed_sha()
        self.rewrite_same_size("changed content")
        after = self.indexed_sha()
        self.assertNotEqual(after, before)
        self.assertEqual(after, self.file_sha())

    def test_the_recorded_hash_stands_only_for_a_file_settled_before_it_was_taken(self):
        self.pack_now()
        old = self.file_sha()
        self.rewrite_same_size("content the recorded state does not show")
        change_time = payload_pack.file_stat(self.path)[2]
        cases = [
            # (hashed how long after the file's last change, the hash the index must hold); the
            # pack holds the old content until the file's new content replaces it in the index.
            ("long after", 3_000_000_000, old),
            ("within the two seconds", 1_000_000_000, self.file_sha()),
        ]
        for label, delay, expected in cases:
            with self.subTest(label):
                self.record_current_state(old, change_time + delay)
                self.assertEqual(self.indexed_sha(), expected)

    def test_a_recorded_hash_whose_content_the_pack_lacks_is_not_taken(self):
        self.pack_now()
        self.record_current_state("0" * 64, payload_pack.file_stat(self.path)[2] + 3_000_000_000)
        self.assertEqual(self.indexed_sha(), self.file_sha())

    def test_a_damaged_record_means_hashing_everything_again(self):
        self.pack_now()
        old = self.file_sha()
        self.rewrite_same_size("changed after the record was damaged")
        self.record_current_state(old, payload_pack.file_stat(self.path)[2] + 3_000_000_000)
        with open(os.path.join(self.pack, "stats"), "a", encoding="utf-8") as f:
            f.write("not a record\n")
        self.assertEqual(self.indexed_sha(), self.file_sha())

    def test_an_object_not_whole_is_stored_again_and_a_stopped_run_leaves_nothing(self):
        sha = self.indexed_sha()
        obj = payload_pack.object_path(self.pack, sha)
        leftover = os.path.join(self.pack, "objects", f".{sha}.12345.tmp")  # a run killed while storing
        for label, size in [("emptied, as a crash can leave it", 0), ("cut short", 10)]:
            with self.subTest(label):
                with open(obj, "r+b") as f:
                    f.truncate(size)
                with open(leftover, "wb") as f:
                    f.write(b"half")
                self.assertEqual(self.indexed_sha(), sha)
                with open(obj, "rb") as f:
                    self.assertEqual(hashlib.sha256(f.read()).hexdigest(), sha)
                self.assertFalse(os.path.exists(leftover))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
