#!/usr/bin/env python3
"""Checks, before anything is built, what a release will need at its end.

  release_preflight.py [PAYLOAD_DIR]

PAYLOAD_DIR is the client folder of the release (empty or not given: the sample client, which the
build makes itself). From the environment, as tools/sign-release reads them:
  MOVANI_SIGN_PFX            the PKCS#12 file: it must open with the password of
  MOVANI_SIGN_PASSWORD_FILE  (unset: no password) and hold a certificate and its private key
  MOVANI_SIGN_TIMESTAMP_URL  must answer a time-stamp request within a few seconds
  MOVANI_REQUIRE_SIGNATURE   1: a release without MOVANI_SIGN_PFX stops (0 or unset: it is left unsigned)
  MOVANI_PAYLOAD_EXTRA       ignore: files of PAYLOAD_DIR that payload/manifest.txt does not name are
                             left out with a warning (unset: they stop the release)
A payload folder whose files would not fit a 32-bit image beside the program stops the release too.

Every problem found is printed on stderr as "release stopped: ...", then the status is 1; 0 when
the release can go on. The password is read from its file and handed to openssl on its standard
input, never on a command line.
"""
import hashlib
import os
import subprocess
import sys
import threading
import urllib.error
import urllib.parse
import urllib.request

MANIFEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "payload", "manifest.txt")
CATALOGUE_SIZE = 107
# The probe of the time-stamp server: per network operation, and for the whole exchange (a name
# that does not resolve is not bounded by the socket's timeout).
PROBE_TIMEOUT = 5
PROBE_DEADLINE = 8
LISTED = 20  # unnamed payload files shown by name; the rest are counted
# A 32-bit program maps its image whole into 2 GiB of address space: the payload, and room for the
# program's own code and resources (a few MB) beside it.
IMAGE_LIMIT = 1 << 31
PAYLOAD_LIMIT = IMAGE_LIMIT - (64 << 20)


def manifest_names(manifest):
    names = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line.split()[0])
    return names


def check_payload(payload_dir, names, extra):
    """(problems, warnings) of the payload folder against the catalogue."""
    if not os.path.isdir(payload_dir):
        return [f"MOVANI_PAYLOAD_DIR {payload_dir}: no such folder"], []
    named = set(names)
    missing = [name for name in names if not os.path.isfile(os.path.join(payload_dir, name))]
    unnamed = []
    for folder, subfolders, files in os.walk(payload_dir):
        subfolders.sort()
        for name in sorted(files):
            relative = os.path.relpath(os.path.join(folder, name), payload_dir).replace(os.sep, "/")
            if relative not in named:
                unnamed.append(relative)
    problems, warnings = [], []
    total = sum(os.path.getsize(os.path.join(payload_dir, name)) for name in names if name not in missing)
    if total > PAYLOAD_LIMIT:
        problems.append(f"MOVANI_PAYLOAD_DIR {payload_dir} holds {total} bytes of payload: the setup carries it in"
                        f" its 32-bit image, which cannot load past {IMAGE_LIMIT} bytes; at most {PAYLOAD_LIMIT}"
                        f" bytes of payload fit beside the program")
    if missing:
        problems.append(f"MOVANI_PAYLOAD_DIR {payload_dir} lacks files that payload/manifest.txt names:"
                        f" {listing(missing)}")
    if unnamed:
        text = (f"MOVANI_PAYLOAD_DIR {payload_dir} holds {len(unnamed)} file(s) that payload/manifest.txt"
                f" does not name, which the setup would not carry: {listing(unnamed)}")
        if extra == "ignore":
            warnings.append(f"{text}; left out (MOVANI_PAYLOAD_EXTRA=ignore)")
        else:
            problems.append(f"{text} (name them in the manifest, remove them, or set MOVANI_PAYLOAD_EXTRA=ignore"
                            f" to release without them)")
    return problems, warnings


def listing(names):
    shown = ", ".join(names[:LISTED])
    return shown if len(names) <= LISTED else f"{shown} and {len(names) - LISTED} more"


def read_password(path):
    """The password as osslsigncode -readpass takes it: the file less its trailing line breaks."""
    with open(path, "rb") as f:
        return f.read().rstrip(b"\r\n")


def openssl_pkcs12(pfx, password, legacy):
    command = ["openssl", "pkcs12", "-in", pfx, "-noout", "-info", "-passin", "stdin"]
    if legacy:
        command.append("-legacy")
    return subprocess.run(command, input=password + b"\n", capture_output=True)


def check_certificate(pfx, password_file):
    if not os.path.isfile(pfx):
        return f"MOVANI_SIGN_PFX: no such file: {pfx}"
    if not os.access(pfx, os.R_OK):
        return f"MOVANI_SIGN_PFX: cannot read {pfx}"
    password = b""
    if password_file:
        if not os.path.isfile(password_file):
            return f"MOVANI_SIGN_PASSWORD_FILE: no such file: {password_file}"
        try:
            password = read_password(password_file)
        except OSError as e:
            return f"MOVANI_SIGN_PASSWORD_FILE: cannot read {password_file} ({e.strerror})"
    result = openssl_pkcs12(pfx, password, False)
    # Files exported by older Windows use RC2 or 3DES, which OpenSSL 3 reads only with its legacy
    # provider; osslsigncode loads that provider itself.
    if result.returncode != 0 and b"unsupported" in result.stderr.lower():
        result = openssl_pkcs12(pfx, password, True)
    errors = result.stderr.decode("utf-8", "replace")
    if result.returncode != 0:
        if "mac verify" in errors.lower() or "invalid password" in errors.lower():
            given = (f"the password in MOVANI_SIGN_PASSWORD_FILE {password_file}" if password_file
                     else "no password (MOVANI_SIGN_PASSWORD_FILE is not set)")
            return f"MOVANI_SIGN_PFX {pfx} does not open with {given}: a wrong password"
        return f"MOVANI_SIGN_PFX {pfx} is not a PKCS#12 file that openssl can read ({openssl_reason(errors)})"
    if "Certificate bag" not in errors:
        return f"MOVANI_SIGN_PFX {pfx} holds no certificate"
    if "Shrouded Keybag" not in errors and "Key bag" not in errors:
        return f"MOVANI_SIGN_PFX {pfx} holds no private key"
    return None


def openssl_reason(errors):
    """The library and reason of openssl's first error line ("...:error:CODE:LIBRARY:FUNCTION:REASON:FILE:...")."""
    for line in errors.splitlines():
        fields = line.split(":")
        if len(fields) > 5 and fields[1] == "error":
            return f"{fields[3]}: {fields[5]}"
    return next((line.strip() for line in errors.splitlines() if line.strip()), "no reason given")


def timestamp_query():
    """An RFC 3161 request (DER) for the SHA-256 of a fixed text, asking for the server's certificate."""
    digest = hashlib.sha256(b"movani release preflight").digest()
    algorithm = bytes.fromhex("300d06096086480165030402010500")  # sha256, NULL parameters
    imprint = der(0x30, algorithm + der(0x04, digest))
    return der(0x30, bytes.fromhex("020101") + imprint + bytes.fromhex("0101ff"))


def der(tag, content):
    n = len(content)
    length = bytes([n]) if n < 0x80 else bytes([0x80 | ((n.bit_length() + 7) // 8)]) + n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([tag]) + length + content


def reply_status(body):
    """The PKIStatus of a TimeStampResp (SEQUENCE { SEQUENCE { INTEGER status ... } ... }), None if it is none."""
    def header(data, at):
        if at + 2 > len(data):
            return None
        tag, n = data[at], data[at + 1]
        at += 2
        if n & 0x80:
            size = n & 0x7F
            if size == 0 or size > 4 or at + size > len(data):
                return None
            n, at = int.from_bytes(data[at:at + size], "big"), at + size
        return (tag, at, n) if at + n <= len(data) else None
    outer = header(body, 0)
    if not outer or outer[0] != 0x30:
        return None
    info = header(body, outer[1])
    if not info or info[0] != 0x30:
        return None
    status = header(body, info[1])
    if not status or status[0] != 0x02 or not 1 <= status[2] <= 4:
        return None
    return int.from_bytes(body[status[1]:status[1] + status[2]], "big", signed=True)


def probe_timestamp(url):
    """None when the server grants a time-stamp request in time, else what went wrong."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        return f"MOVANI_SIGN_TIMESTAMP_URL: not an http:// or https:// address: {url}"
    outcome = {}

    def ask():
        request = urllib.request.Request(url, data=timestamp_query(),
                                         headers={"Content-Type": "application/timestamp-query"})
        try:
            with urllib.request.urlopen(request, timeout=PROBE_TIMEOUT) as answer:
                outcome["status"] = answer.status
                outcome["body"] = answer.read(1 << 20)
        except urllib.error.HTTPError as e:
            outcome["status"], outcome["reason"] = e.code, e.reason
        except (urllib.error.URLError, OSError) as e:
            reason = getattr(e, "reason", e)
            outcome["error"] = getattr(reason, "strerror", None) or str(reason)

    worker = threading.Thread(target=ask, daemon=True)
    worker.start()
    worker.join(PROBE_DEADLINE)
    where = f"the time-stamp server {url} (MOVANI_SIGN_TIMESTAMP_URL)"
    if worker.is_alive() or "timed out" in outcome.get("error", ""):
        return f"{where} did not answer within {PROBE_TIMEOUT} s"
    if "error" in outcome:
        return f"{where} does not answer: {outcome['error']}"
    if outcome["status"] != 200:
        return f"{where} answered a time-stamp request with HTTP {outcome['status']} {outcome.get('reason', '')}".rstrip()
    status = reply_status(outcome["body"])
    if status is None:
        return f"{where} answered with something that is not a time-stamp reply"
    if status not in (0, 1):  # granted, granted with modifications
        return f"{where} refused the time-stamp request (status {status})"
    return None


def main(argv):
    if len(argv) > 2:
        sys.exit(__doc__)
    payload_dir = argv[1] if len(argv) == 2 else ""
    env = os.environ
    problems, warnings = [], []

    require = env.get("MOVANI_REQUIRE_SIGNATURE", "")
    pfx = env.get("MOVANI_SIGN_PFX", "")
    if require not in ("", "0", "1"):
        problems.append(f"MOVANI_REQUIRE_SIGNATURE must be 1 or 0, not {require!r}")
    elif require == "1" and not pfx:
        problems.append("MOVANI_REQUIRE_SIGNATURE=1 but MOVANI_SIGN_PFX is not set: the release would be unsigned")
    if pfx:
        problem = check_certificate(pfx, env.get("MOVANI_SIGN_PASSWORD_FILE", ""))
        if problem:
            problems.append(problem)
        url = env.get("MOVANI_SIGN_TIMESTAMP_URL", "")
        if url:
            problem = probe_timestamp(url)
            if problem:
                problems.append(problem)

    extra = env.get("MOVANI_PAYLOAD_EXTRA", "")
    if extra not in ("", "ignore"):
        problems.append(f"MOVANI_PAYLOAD_EXTRA must be ignore or unset, not {extra!r}")
    names = manifest_names(MANIFEST)
    if len(names) != CATALOGUE_SIZE:
        problems.append(f"payload/manifest.txt names {len(names)} files; the setup's catalogue holds {CATALOGUE_SIZE}")
    elif payload_dir:
        found, noted = check_payload(payload_dir, names, extra)
        problems += found
        warnings += noted

    for warning in warnings:
        print(f"warning: {warning}", file=sys.stderr)
    for problem in problems:
        print(f"release stopped: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
