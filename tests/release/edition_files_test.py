#!/usr/bin/env python3
"""Bad edition files stop the build with the file, the key and the reason.

  edition_files_test.py SOURCE_ROOT

Each case changes one thing in editions/sample.edition and runs tools/gen_edition.py on the
result, as the configuration does; the last one configures a build tree with a bad file through
CMake, to see the message reach the build.
"""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
GENERATOR = os.path.join(ROOT, "tools", "gen_edition.py")
SAMPLE = os.path.join(ROOT, "editions", "sample.edition")


def with_value(key, value):
    """The sample file with key's value replaced."""
    def change(lines):
        return [f"{key} = {value}" if line.split("=")[0].strip() == key else line for line in lines]
    return change


def without(key):
    return lambda lines: [line for line in lines if line.split("=")[0].strip() != key]


def plus(line):
    return lambda lines: lines + [line]


# name, the change, the key the message names (None: none), a part of the reason
CASES = [
    ("a missing key", without("publisher_url"), "publisher_url", "missing"),
    ("an unknown key", plus("channel_colour = blue"), "channel_colour", "unknown key"),
    ("a key given twice", plus("window_title = another title"), "window_title", "given twice"),
    ("a line that is no key and value", plus("display_name"), None, 'not a "key = value" line'),
    ("an empty value", with_value("product_name", ""), "product_name", "empty"),
    ("a display name too long for uninstall.dat", with_value("display_name", "莫" * 64),
     "display_name", "the uninstall data's name field would be 128 bytes (GBK); 127 fit"),
    ("a shortcut name too long for uninstall.dat", with_value("shortcut_name", "瓦" * 30),
     "shortcut_name", "the uninstall data's shortcut field would be 64 bytes (GBK); 63 fit"),
    ("a display name too long for the Start-menu group's paths", with_value("display_name", "m" * 100),
     "display_name", "the Start-menu group's uninstall shortcut path would be 263 bytes"),
    ("an edition id too long for uninstall.dat", with_value("edition_id", "6" * 128),
     "edition_id", "the uninstall data's edition id entry would be 128 bytes"),
    ("a report argument too long for its command line with a long folder name",
     lambda lines: with_value("edition_id", "7" * 100)(with_value("folder_leaf_name", "f" * 150)(lines)),
     "edition_id", "the install report's command line for the default folder"),
    ("a folder name too long for the install folder", with_value("folder_leaf_name", "f" * 250),
     "folder_leaf_name", "the initial install folder would be 265 bytes"),
    ("characters GBK cannot hold", with_value("display_name", "莫瓦한국어_😀"),
     "display_name", "cannot hold: 한 국 어 😀 (U+D55C U+AD6D U+C5B4 U+1F600)"),
    ("a control character", with_value("window_title", "movani\t4826"), "window_title", "control character (U+0009)"),
    ("a quotation mark", with_value("publisher_name", 'the "movani" team'), "publisher_name", "quotation mark"),
    ("a folder name Windows would change", with_value("folder_leaf_name", "movani4826."),
     "folder_leaf_name", "cannot end with a space or a period"),
    ("a shortcut name no file can have", with_value("shortcut_name", "莫瓦:Ondravel"),
     "shortcut_name", "cannot hold :"),
    ("a space in the edition id", with_value("edition_id", "68635409_4826 2.4400"),
     "edition_id", "split the reports' argument"),
    ("a version that is not four numbers", with_value("file_version", "2.44.129"),
     "file_version", "four numbers 0 to 65535"),
    ("a version number beyond 16 bits", with_value("file_version", "2.44.70000.0"),
     "file_version", "four numbers 0 to 65535"),
    ("a web address that is none", with_value("agreement_page_url", "www.movani.example/duty.htm"),
     "agreement_page_url", "http:// or https:// address"),
    ("a vendor key with an empty part", with_value("vendor_key", "SOFTWARE\\kelto\\"),
     "vendor_key", "no empty part"),
    ("a file description that overflows the version resource's 16-bit length",
     with_value("file_description", "莫" * 40000), "file_description",
     "the version resource would be 80424 bytes; its 16-bit length holds at most 65535"),
    ("a title that overflows its string table entry", with_value("resource_title", "t" * 70000), "resource_title",
     "string 128 would be 70000 UTF-16 units; a string table entry's 16-bit length holds at most 65535"),
    ("an uninstaller the client does not carry",
     lambda lines: with_value("uninstaller_name", "remove.exe")(with_value("quiet_uninstall_command", "remove.exe -s")(lines)),
     "uninstaller_name", "remove.exe is not a file of the client's catalogue"),
    ("a quiet uninstall command of another program", with_value("quiet_uninstall_command", "remove.exe -s"),
     "quiet_uninstall_command", "must be the uninstaller_name (cleanout.exe), a space and arguments"),
    # The install rule takes no folder without room for the client's longest file (35 characters) below
    # it: C:\Program Files (x86)\ and a leaf of 205 would make every default install refused.
    ("a folder name that makes the default folder too long to install into",
     lambda lines: with_value("edition_id", "1")(with_value("folder_leaf_name", "f" * 205)(lines)),
     "folder_leaf_name", "the default folder C:\\Program Files (x86)\\<folder_leaf_name>, which must leave room"
     " for the client's longest file (35 characters and a separator), would be 228 bytes (GBK); 223 fit"),
    ("a folder name one character over the install rule's limit",
     lambda lines: with_value("edition_id", "1")(with_value("folder_leaf_name", "f" * 201)(lines)),
     "folder_leaf_name", "would be 224 bytes (GBK); 223 fit"),
    ("a folder name counted in GBK bytes",
     lambda lines: with_value("edition_id", "1")(with_value("folder_leaf_name", "瓦" * 101)(lines)),
     "folder_leaf_name", "would be 225 bytes (GBK); 223 fit"),
] + [
    (f"the device name {name} as the {key}", with_value(key, name), key, f"{device} is a device name of Windows")
    for key, name, device in [
        ("folder_leaf_name", "CON", "CON"), ("folder_leaf_name", "nul", "NUL"), ("folder_leaf_name", "Aux.d", "AUX"),
        ("folder_leaf_name", "lpt9", "LPT9"), ("display_name", "PRN", "PRN"), ("display_name", "com1.莫瓦", "COM1"),
        ("shortcut_name", "NUL", "NUL"), ("shortcut_name", "con .lnk", "CON"), ("uninstaller_name", "CON.exe", "CON"),
        ("uninstaller_name", "Com7.exe", "COM7"), ("uninstaller_name", "LPT1", "LPT1")]
] + [
    (f"a name ending in {what} as the {key}", with_value(key, name), key, "cannot end with a space or a period")
    for key, name, what in [("display_name", "莫瓦.", "a period"), ("shortcut_name", "莫瓦..", "a period"),
                            ("uninstaller_name", "cleanout.", "a period"), ("folder_leaf_name", "..", "a period")]
] + [
    # Characters that splitlines() took for line ends stay inside their line, and are refused there.
    (f"U+{ord(c):04X} inside a value", with_value("window_title", f"movani{c}4826"), "window_title", reason)
    for c, reason in [("\x1c", "control character (U+001C)"), ("\x85", "control character (U+0085)"),
                      ("\u2028", "(U+2028)"), ("\r", "control character (U+000D)")]
] + [
    # At a value's end too: only spaces and tabs around it are dropped.
    ("U+001C ending a value", with_value("window_title", "movani4826\x1c"), "window_title", "control character (U+001C)"),
    ("U+3000 starting a key", plus("\u3000window_title = x"), None, "\u3000window_title: unknown key"),
]

# Values at the edge of what the setup takes, or only looking like what it refuses.
GOOD = [
    ("the longest folder name the install rule allows",
     lambda lines: with_value("edition_id", "1")(with_value("folder_leaf_name", "f" * 200)(lines))),
    ("names that begin like device names",
     lambda lines: with_value("folder_leaf_name", "CONSOLE")(with_value("shortcut_name", "nullable")(
         with_value("uninstaller_name", "COM10.exe")(with_value("quiet_uninstall_command", "COM10.exe -s")(
             with_value("display_name", "auxiliary.lpt")(lines)))))),
    ("a device name inside a name", with_value("folder_leaf_name", "movani.con")),
]

# A comment holding any of the characters splitlines() breaks at stays one comment, keys and all.
SEPARATORS = ["\x1c", "\x1d", "\x1e", "\x0b", "\x0c", "\x85", "\u2028", "\u2029", "\r"]


def run_generator(path, out, manifest=None):
    return subprocess.run([sys.executable, GENERATOR, path, out] + ([manifest] if manifest else []),
                          capture_output=True, text=True)


class EditionFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        with open(SAMPLE, encoding="utf-8") as f:
            self.lines = f.read().splitlines()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, lines, name="edition.edition"):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def test_the_editions_of_the_project_are_good(self):
        for name in sorted(os.listdir(os.path.join(ROOT, "editions"))):
            with self.subTest(name):
                out = os.path.join(self.dir.name, name + ".h")
                result = run_generator(os.path.join(ROOT, "editions", name), out)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(os.path.exists(out))

    def test_each_bad_file_names_the_file_the_key_and_the_reason(self):
        for name, change, key, reason in CASES:
            with self.subTest(name):
                path = self.write(change(list(self.lines)))
                out = os.path.join(self.dir.name, "values.h")
                result = run_generator(path, out)
                self.assertEqual(result.returncode, 1, result.stderr)
                message = result.stderr.strip()
                self.assertTrue(message.startswith(f"bad edition file: {path}"), message)
                if key:
                    self.assertIn(f": {key}: ", message)
                self.assertIn(reason, message)
                self.assertFalse(os.path.exists(out), "nothing is written")

    def test_values_at_the_edge_of_the_rules_are_taken(self):
        manifest = self.manifest_with("COM10.exe 0 program\n")
        for name, change in GOOD:
            with self.subTest(name):
                out = os.path.join(self.dir.name, "values.h")
                result = run_generator(self.write(change(list(self.lines))), out, manifest)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(os.path.exists(out))

    def test_a_comment_ends_only_at_a_line_feed(self):
        reference = os.path.join(self.dir.name, "reference.h")
        self.assertEqual(run_generator(self.write(self.lines, "reference.edition"), reference).returncode, 0)
        with open(reference, encoding="utf-8") as f:
            expected = f.read().split("\n", 1)[1]  # past the line naming the file
        for c in SEPARATORS:
            with self.subTest(f"U+{ord(c):04X}"):
                lines = [f"# a comment{c}publisher_name = evil{c}display_name = evil"] + list(self.lines)
                out = os.path.join(self.dir.name, "values.h")
                result = run_generator(self.write(lines, "reference.edition"), out)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(out, encoding="utf-8") as f:
                    self.assertEqual(f.read().split("\n", 1)[1], expected)
                os.remove(out)

    def test_crlf_lines_give_the_same_values_as_lf(self):
        lf, crlf = os.path.join(self.dir.name, "lf.h"), os.path.join(self.dir.name, "crlf.h")
        self.assertEqual(run_generator(self.write(self.lines, "same.edition"), lf).returncode, 0)
        path = os.path.join(self.dir.name, "same.edition")
        with open(path, "wb") as f:
            f.write("\r\n".join(self.lines).encode("utf-8") + b"\r\n")
        result = run_generator(path, crlf)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(lf, "rb") as a, open(crlf, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def manifest_with(self, extra, without=None):
        """The client's catalogue with a line more, or less the line of a file."""
        manifest = os.path.join(self.dir.name, "manifest.txt")
        with open(os.path.join(ROOT, "payload", "manifest.txt"), encoding="utf-8") as f:
            lines = [line for line in f if not without or line.split(" ")[0] != without]
        with open(manifest, "w", encoding="utf-8") as f:
            f.write("".join(lines) + extra)
        return manifest

    def test_a_byte_order_mark_is_not_part_of_the_first_key(self):
        plain, marked = (os.path.join(self.dir.name, name) for name in ("plain.h", "marked.h"))
        self.assertEqual(run_generator(self.write(self.lines), plain).returncode, 0)
        path = os.path.join(self.dir.name, "marked.edition")
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbf" + "\n".join(["file_version = 9.9.9.9"] + [
                line for line in self.lines if not line.startswith("file_version")]).encode("utf-8"))
        result = run_generator(path, marked)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(marked, encoding="utf-8") as f:
            self.assertIn("#define MOVANI_EDITION_FILE_VERSION 9, 9, 9, 9\n", f.read())

    def test_a_catalogue_without_a_program_the_setup_starts(self):
        for program in ("movani.exe", "RIRodud64.exe", "NetRestore.exe"):
            with self.subTest(program):
                result = run_generator(self.write(self.lines), os.path.join(self.dir.name, "values.h"),
                                       self.manifest_with("", without=program))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"the client's catalogue lacks {program}, which the setup starts or registers",
                              result.stderr)

    def test_the_folder_limit_follows_the_catalogue(self):
        # A client whose longest file is 45 characters leaves ten fewer for the folder name.
        manifest = os.path.join(self.dir.name, "manifest.txt")
        with open(os.path.join(ROOT, "payload", "manifest.txt"), encoding="utf-8") as f:
            text = f.read()
        with open(manifest, "w", encoding="utf-8") as f:
            f.write(text + "config/" + "x" * 38 + " 0 binary\n")
        lines = with_value("edition_id", "1")(with_value("folder_leaf_name", "f" * 191)(list(self.lines)))
        path = self.write(lines)
        out = os.path.join(self.dir.name, "values.h")
        self.assertEqual(run_generator(path, out).returncode, 0)
        result = subprocess.run([sys.executable, GENERATOR, path, out, manifest], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("folder_leaf_name: the default folder", result.stderr)
        self.assertIn("(45 characters and a separator), would be 214 bytes (GBK); 213 fit", result.stderr)

    def test_a_line_number_leads_to_the_value(self):
        lines = with_value("display_name", "莫" * 64)(list(self.lines))
        number = next(i for i, line in enumerate(lines, 1) if line.startswith("display_name"))
        result = run_generator(self.write(lines), os.path.join(self.dir.name, "values.h"))
        self.assertIn(f".edition:{number}: display_name: ", result.stderr)

    def test_a_file_that_is_missing_or_not_utf8(self):
        missing = os.path.join(self.dir.name, "nothing.edition")
        result = run_generator(missing, os.path.join(self.dir.name, "values.h"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{missing}: no such edition file", result.stderr)
        gbk = os.path.join(self.dir.name, "gbk.edition")
        with open(gbk, "wb") as f:
            f.write("\n".join(self.lines).encode("gbk"))
        result = run_generator(gbk, os.path.join(self.dir.name, "values.h"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{gbk}: not UTF-8 text", result.stderr)

    def test_a_bad_file_stops_the_configuration_of_a_build(self):
        path = self.write(with_value("shortcut_name", "瓦" * 30)(list(self.lines)))
        build = os.path.join(self.dir.name, "build")
        result = subprocess.run(
            ["cmake", "-S", ROOT, "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={ROOT}/cmake/toolchain-x86_64.cmake",
             "-DMOVANI_TESTS=OFF", f"-DMOVANI_EDITION={path}"], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        output = " ".join((result.stdout + result.stderr).split())  # CMake wraps long messages
        self.assertIn(f"bad edition file: {path}", output)
        self.assertIn("shortcut_name: the uninstall data's shortcut field would be 64 bytes (GBK); 63 fit", output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
