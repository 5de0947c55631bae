#!/usr/bin/env python3
"""Checks an edition's description file and writes the header of its values.

  gen_edition.py EDITION_FILE OUT_HEADER [MANIFEST]
  gen_edition.py --check EDITION_FILE...     checks the files only, the first bad one named

The edition file is UTF-8 text, one "key = value" a line; lines end at LF (or CRLF) and nowhere
else; blank lines and lines starting with "#" are skipped, and a value runs to the end of its line
(spaces and tabs around it dropped, nothing quoted). MANIFEST is the client's catalogue
(payload/manifest.txt beside this tool when not given): the default folder must leave room for its
longest entry, as the setup's install-folder rule demands, and the uninstaller and the programs the
setup starts must be among its files. A UTF-8 byte-order mark at the start is skipped. The texts of
the version resource and string 128 must fit their 16-bit lengths.
Every key of KEYS is required, once. OUT_HEADER (movani_edition_values.h) holds the values as
macros, for the resource compiler and engine/edition_values.cpp; it is rewritten only when it changes.

A bad file stops with "FILE:LINE: key: reason" on stderr and status 1. The limits are those of the
buffers the texts go into (the setup's fixed 260-byte paths, the fields of uninstall.dat, the
registry buffers), measured in GBK bytes as the program holds them, and of the command lines built
from them for the default folder on 64-bit Windows. A name that becomes a file or folder must be
one Windows can create under that name: no reserved device name, no trailing space or period.
"""
import os
import re
import sys

PATH_CHARS = 259                      # a 260-byte path buffer: 259 characters and a NUL
MANIFEST = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "payload", "manifest.txt"))
SHORTCUT_FIELD = 64                   # uninstall.dat: the desktop shortcut's file name
NAME_FIELD = 128                      # uninstall.dat: the uninstall entry's name
ENTRY_FIELD = 128                     # uninstall.dat: each entry, the edition id the first
REGISTRY_TEXT_UNITS = 1024            # engine/registration.h: kRegistryTextUnits
ICON_ANIMATION_COMMAND = 310          # engine/client_launch.h: kIconAnimationCommandSize
# The version resource's blocks and a string table's entries give their lengths in 16 bits.
SIXTEEN_BITS = 0xFFFF
VERSION_KEYS = ("file_description", "product_name", "product_version")
# Programs of the client that the setup starts, or names in a shortcut or the uninstall data.
STARTED = ("movani.exe", "RIRodud.exe", "RIRodud64.exe", "NetRestore.exe")
# Where the texts meet the longest folders the setup usually sees.
PROGRAM_FILES = "C:\\Program Files (x86)"  # %ProgramFiles% of a 32-bit program on 64-bit Windows
TEMP_COLLECTOR = "C:\\Users\\" + "u" * 20 + "\\AppData\\Local\\Temp\\ColFFFF.tmp"  # longest user name
COMMON_PROGRAMS = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"
COLLECTOR = "Tallyport.exe"
ICON_ANIMATION = "RIRodud64.exe"
UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
# The report protocol of the collector: the edition id, then a code and the report's name.
REPORTS = [("startReportArgs", "_n/2 startinstall"), ("cancelReportArgs", "_n/3 cancelinstall"),
           ("quickInstallReportArgs", "_n/4 quickinstall")]
INSTALL_REPORTS = [("installReportWithoutVendorKey", "_n/0 install"), ("installReportWithVendorKey", "_n/1 install")]
# The client's key below the vendor key, where the registration writes the client's path.
CLIENT_KEY_LEAF = "movani"

KEYS = {
    "file_version": "the file version: four numbers 0 to 65535, such as 2.44.129.0",
    "product_version": "the product version text of the version resource",
    "product_name": "the product name of the version resource",
    "file_description": "the file description of the version resource",
    "resource_title": "string 128",
    "display_name": "the uninstall entry's name, the Start-menu group",
    "shortcut_name": "the shortcuts' name, without .lnk",
    "window_title": "the wizard pages' window title",
    "folder_leaf_name": "the default folder's name below Program Files",
    "edition_id": "the edition id that begins every report argument",
    "vendor_key": "the vendor key below HKEY_LOCAL_MACHINE",
    "uninstaller_name": "the uninstaller's file name in the install folder",
    "quiet_uninstall_command": "the uninstaller's name, a space and its quiet-uninstall arguments",
    "agreement_page_url": "the agreement page the welcome page opens",
    "publisher_name": "the uninstall entry's publisher",
    "publisher_url": "the uninstall entry's web addresses",
}
ASCII_KEYS = {"file_version", "product_version", "edition_id", "agreement_page_url", "publisher_url"}
FILE_NAME_KEYS = {"display_name", "shortcut_name", "folder_leaf_name", "uninstaller_name"}
# Names Windows opens as devices, whatever follows a period and in any case ("nul.lnk", "Com1.exe").
RESERVED_NAMES = {"CON", "PRN", "AUX", "NUL"} | {f"{port}{n}" for port in ("COM", "LPT") for n in range(1, 10)}
# What surrounds a key or a value: only these, so that no other character is dropped unseen.
BLANKS = " \t"


class EditionError(Exception):
    pass


def gbk_length(text):
    return len(text.encode("gbk"))


def read_edition(path):
    """The file's values and the line of each key."""
    try:
        # Split at LF alone: splitlines() would also break at U+001C, U+0085, U+2028 and a lone
        # CR, so a comment holding one of them would set a key.
        # utf-8-sig: a byte-order mark, which some editors write first, is not part of the first key.
        with open(path, encoding="utf-8-sig", newline="") as f:
            lines = [line[:-1] if line.endswith("\r") else line for line in f.read().split("\n")]
    except FileNotFoundError:
        raise EditionError(f"{path}: no such edition file")
    except UnicodeDecodeError as e:
        raise EditionError(f"{path}: not UTF-8 text ({e.reason} at byte {e.start})")
    values, where = {}, {}
    for number, line in enumerate(lines, 1):
        stripped = line.strip(BLANKS)
        if not stripped or stripped.startswith("#"):
            continue
        if "=" not in stripped:
            raise EditionError(f"{path}:{number}: not a \"key = value\" line: {stripped}")
        key, value = (part.strip(BLANKS) for part in stripped.split("=", 1))
        if key not in KEYS:
            raise EditionError(f"{path}:{number}: {key}: unknown key (the keys: {', '.join(KEYS)})")
        if key in values:
            raise EditionError(f"{path}:{number}: {key}: given twice (first on line {where[key]})")
        values[key], where[key] = value, number
    for key in KEYS:
        if key not in values:
            raise EditionError(f"{path}: {key}: missing ({KEYS[key]})")
    return values, where


def check_text(key, value):
    if not value:
        return "empty"
    for c in value:
        if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F:
            return f"holds a control character (U+{ord(c):04X})"
    if '"' in value:
        return "holds a quotation mark, which would end the text in a command line or resource script"
    if "\\" in value and key != "vendor_key":
        return "holds a backslash"
    if key in ASCII_KEYS and not value.isascii():
        return "must be ASCII"
    bad = []
    for c in value:
        try:
            c.encode("gbk")
        except UnicodeEncodeError:
            bad.append(c)
    if bad:
        return (f"holds characters that the GBK code page (936) cannot hold: {' '.join(bad)}"
                f" ({' '.join(f'U+{ord(c):04X}' for c in bad)})")
    if key in FILE_NAME_KEYS:
        illegal = sorted(set(c for c in value if c in '\\/:*?"<>|'))
        if illegal:
            return f"is a file or folder name and cannot hold {' '.join(illegal)}"
        if value[-1] in " .":
            return "is a file or folder name and cannot end with a space or a period (Windows drops them)"
        device = value.split(".", 1)[0].rstrip(" ").upper()
        if device in RESERVED_NAMES:
            return f"is a file or folder name and {device} is a device name of Windows (with any extension)"
    return None


def fits(text, size, what):
    """None when text and its NUL fit size bytes, else the reason."""
    n = gbk_length(text)
    if n + 1 > size:
        return f"{what} would be {n} bytes (GBK); {size - 1} fit"
    return None


def catalogue(manifest):
    """The client's catalogue: its file names, each as Windows compares names (case folded)."""
    try:
        with open(manifest, encoding="utf-8") as f:
            names = [line.split()[0] for line in f if line.strip() and not line.lstrip().startswith("#")]
    except OSError as e:
        raise EditionError(f"{manifest}: cannot read the client's catalogue ({e.strerror})")
    if not names:
        raise EditionError(f"{manifest}: the client's catalogue names no file")
    for name in STARTED:
        if name.lower() not in {n.lower() for n in names}:
            raise EditionError(f"{manifest}: the client's catalogue lacks {name}, which the setup starts or registers")
    return names


def longest_entry(names):
    """The longest path of the client's catalogue, in characters, as the setup counts it."""
    return max(len(name) for name in names)


def units(text):
    return len(text.encode("utf-16-le")) // 2


def version_block_size(values, derived):
    """Bytes of the version resource res/setup.rc makes of these values: every block of it has a
    16-bit length, the outer one counting them all."""
    def block(key, value=0, children=()):
        return align4(6 + 2 * (units(key) + 1)) + align4(value) + sum(align4(c) for c in children)
    strings = [block(key, 2 * (units(text) + 1)) for key, text in (
        ("FileDescription", values["file_description"]), ("FileVersion", derived["fileVersionText"]),
        ("ProductName", values["product_name"]), ("ProductVersion", values["product_version"]))]
    string_info = block("StringFileInfo", 0, [block("080404b0", 0, strings)])
    var_info = block("VarFileInfo", 0, [block("Translation", 4)])
    return block("VS_VERSION_INFO", 52, [string_info, var_info])


def align4(n):
    return (n + 3) // 4 * 4


def derive(values, names, manifest=None):
    """The values of the header, and the first (key, reason) that does not fit. names is the
    client's catalogue: the setup takes no folder that cannot hold its longest entry in a
    259-character path, and the uninstaller must be one of its files."""
    v = dict(values)
    longest = longest_entry(names)
    parts = v["file_version"].split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 65535 for p in parts):
        return None, ("file_version", "must be four numbers 0 to 65535 joined by periods, such as 2.44.129.0")
    numbers = [str(int(p)) for p in parts]
    edition_id = v["edition_id"]
    if " " in edition_id:
        return None, ("edition_id", "holds a space, which would split the reports' argument")
    leaf = v["folder_leaf_name"]
    default_folder = PROGRAM_FILES + "\\" + leaf
    out = {
        "fileVersion": ", ".join(numbers),
        "fileVersionText": ",".join(numbers),
        "initialInstallDir": "{PROGRAMFILES}/" + leaf,
        "vendorClientKey": v["vendor_key"] + "\\" + CLIENT_KEY_LEAF,
    }
    for name, tail in REPORTS + INSTALL_REPORTS:
        out[name] = edition_id + tail
    for name, _ in INSTALL_REPORTS:
        out[name] = COLLECTOR + " " + out[name]

    # The texts' own buffers first, then the command lines and paths built from several of them.
    checks = [
        ("folder_leaf_name", fits(out["initialInstallDir"], PATH_CHARS + 1, "the initial install folder")),
        ("folder_leaf_name", fits(default_folder, PATH_CHARS - longest,
                                  f"the default folder {PROGRAM_FILES}\\<folder_leaf_name>, which must leave room"
                                  f" for the client's longest file ({longest} characters and a separator),")),
        ("display_name", fits(v["display_name"], NAME_FIELD, "the uninstall data's name field")),
        ("display_name", fits(UNINSTALL_KEY + v["display_name"], PATH_CHARS + 1, "the uninstall entry's key path")),
        ("display_name", fits(f"{COMMON_PROGRAMS}\\{v['display_name']}\\卸载 {v['display_name']}.lnk", PATH_CHARS + 1,
                              "the Start-menu group's uninstall shortcut path")),
        ("shortcut_name", fits(v["shortcut_name"] + ".lnk", SHORTCUT_FIELD, "the uninstall data's shortcut field")),
        ("edition_id", fits(edition_id, ENTRY_FIELD, "the uninstall data's edition id entry")),
        ("shortcut_name", fits(f'"{default_folder}\\{ICON_ANIMATION}" -install_icon_animation {v["shortcut_name"]}',
                               ICON_ANIMATION_COMMAND,
                               f"the icon animation's command line for the default folder {default_folder}")),
    ]
    for name, _ in REPORTS:
        checks.append(("edition_id", fits(f'"{TEMP_COLLECTOR}" {out[name]}', PATH_CHARS + 1,
                                          f"the report command line of {name} (with a carried collector"
                                          f" in {TEMP_COLLECTOR})")))
    for name, _ in INSTALL_REPORTS:
        arguments = out[name][len(COLLECTOR) + 1:]
        checks.append(("edition_id", fits(out[name], PATH_CHARS + 1, f"the {name} table entry")))
        checks.append(("edition_id", fits(f'"{default_folder}/{COLLECTOR}" {arguments}', PATH_CHARS + 1,
                                          f"the install report's command line for the default folder"
                                          f" {default_folder}")))
    checks.append(("vendor_key", check_key_path(v["vendor_key"])))
    checks.append(("vendor_key", fits(out["vendorClientKey"], PATH_CHARS + 1, "the client's key path below it")))
    uninstaller = v["uninstaller_name"]
    quiet = v["quiet_uninstall_command"]
    if not quiet.startswith(uninstaller + " ") or not quiet[len(uninstaller) + 1:].strip():
        checks.append(("quiet_uninstall_command", f"must be the uninstaller_name ({uninstaller}), a space and arguments"))
    checks.append(("uninstaller_name", fits(f'"{default_folder}\\{uninstaller}"', PATH_CHARS + 1,
                                            "the uninstall command for the default folder")))
    quiet_program, quiet_arguments = quiet.split(" ", 1) if " " in quiet else (quiet, "")
    checks.append(("quiet_uninstall_command", fits(f'"{default_folder}\\{quiet_program}" {quiet_arguments}',
                                                   PATH_CHARS + 1, "the quiet uninstall command for the default folder")))
    for key in ("agreement_page_url", "publisher_url"):
        if not re.fullmatch(r"https?://[!-~]+", v[key]):
            checks.append((key, "must be an http:// or https:// address without spaces"))
    size = version_block_size(v, out)
    if size > SIXTEEN_BITS:
        longest = max(VERSION_KEYS, key=lambda k: units(v[k]))
        checks.append((longest, f"the version resource would be {size} bytes; its 16-bit length holds at most"
                                f" {SIXTEEN_BITS} (this text is the longest of {', '.join(VERSION_KEYS)})"))
    if units(v["resource_title"]) > SIXTEEN_BITS:
        checks.append(("resource_title", f"string 128 would be {units(v['resource_title'])} UTF-16 units; a string"
                                         f" table entry's 16-bit length holds at most {SIXTEEN_BITS}"))
    if uninstaller.lower() not in {n.lower() for n in names}:
        checks.append(("uninstaller_name", f"{uninstaller} is not a file of the client's catalogue"
                                           f" ({manifest}): the uninstall entry would start nothing"))
    for key in ("publisher_name", "publisher_url", "display_name"):
        if len(v[key]) >= REGISTRY_TEXT_UNITS:
            checks.append((key, f"the registry value would be {len(v[key])} characters; {REGISTRY_TEXT_UNITS - 1} fit"))
    for key, reason in checks:
        if reason:
            return None, (key, reason)
    return out, None


def check_key_path(path):
    parts = path.split("\\")
    if any(not part for part in parts):
        return "must be a key path such as SOFTWARE\\kelto: no empty part, no leading or trailing backslash"
    if any(len(part) > 255 for part in parts):
        return "has a key name longer than 255 characters"
    return None


def c_string(text):
    return '"' + text.replace("\\", "\\\\") + '"'


def header(source, values, derived):
    name = os.path.basename(source)
    rows = [
        ("folderLeafName", values["folder_leaf_name"]),
        ("initialInstallDir", None),
        ("windowTitle", values["window_title"]),
        ("displayName", values["display_name"]),
        ("shortcutName", values["shortcut_name"]),
        ("editionId", values["edition_id"]),
    ] + [(n, derived[n]) for n, _ in REPORTS + INSTALL_REPORTS] + [
        ("vendorKeyPath", values["vendor_key"]),
        ("vendorClientKey", derived["vendorClientKey"]),
        ("uninstallerName", values["uninstaller_name"]),
        ("quietUninstallCommand", values["quiet_uninstall_command"]),
        ("agreementPageUrl", values["agreement_page_url"]),
        ("publisherName", values["publisher_name"]),
        ("publisherUrl", values["publisher_url"]),
    ]
    lines = [
        f"// Generated by tools/gen_edition.py from the edition file {name}: edit that file, not this one.",
        "// Only engine/edition_values.cpp and the resource script read it: every other source sees the",
        "// values through engine/edition.h, so that they are compiled once for every edition.",
        "#pragma once",
        "",
        f"#define MOVANI_EDITION_FILE_VERSION {derived['fileVersion']}",
        f"#define MOVANI_EDITION_FILE_VERSION_TEXT {c_string(derived['fileVersionText'])}",
        f"#define MOVANI_EDITION_PRODUCT_VERSION_TEXT {c_string(values['product_version'])}",
        f"#define MOVANI_EDITION_PRODUCT_NAME {c_string(values['product_name'])}",
        f"#define MOVANI_EDITION_FILE_DESCRIPTION {c_string(values['file_description'])}",
        f"#define MOVANI_EDITION_RESOURCE_TITLE {c_string(values['resource_title'])}",
        f"#define MOVANI_EDITION_INITIAL_INSTALL_DIR {c_string(derived['initialInstallDir'])}",
        "",
    ]
    for constant, text in rows:
        if text is not None:
            lines.append(f"#define {macro_name(constant)} {c_string(text)}")
    lines.append("")
    return "\n".join(lines)


def macro_name(constant):
    """MOVANI_EDITION_DISPLAY_NAME for displayName: the macro engine/edition_values.cpp reads."""
    return "MOVANI_EDITION_" + re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", constant).upper()


def write_if_changed(path, text):
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def checked(source, names, manifest=None):
    """(values, derived values) of a good edition file; EditionError names what is wrong."""
    values, where = read_edition(source)
    for key, value in values.items():
        reason = check_text(key, value)
        if reason:
            raise EditionError(f"{source}:{where[key]}: {key}: {reason}")
    derived, problem = derive(values, names, manifest)
    if problem:
        key, reason = problem
        raise EditionError(f"{source}:{where[key]}: {key}: {reason}")
    return values, derived


def main(argv):
    if len(argv) >= 3 and argv[1] == "--check":
        sources, out, manifest = argv[2:], None, MANIFEST
    elif len(argv) in (3, 4):
        sources, out = [argv[1]], argv[2]
        manifest = argv[3] if len(argv) == 4 else MANIFEST
    else:
        sys.exit(__doc__)
    try:
        names = catalogue(manifest)
        made = [checked(source, names, manifest) for source in sources]
    except EditionError as e:
        print(f"bad edition file: {e}", file=sys.stderr)
        return 1
    if out is not None:
        write_if_changed(out, header(sources[0], *made[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
