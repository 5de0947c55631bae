#!/usr/bin/env python3
"""What would fail at the end of a release stops it before the build, saying which and why.

  preflight_test.py SOURCE_ROOT

tools/release_preflight.py against real certificates made here with openssl, a real time-stamp
authority (openssl ts) behind a local HTTP server, a closed port, and payload folders laid out as
payload/manifest.txt names them. The last cases run ./dev release in a copy of the sources: a bad
release must stop before anything is configured or compiled there.
"""
import http.server
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
PREFLIGHT = os.path.join(ROOT, "tools", "release_preflight.py")
VARIABLES = ["MOVANI_SIGN_PFX", "MOVANI_SIGN_PASSWORD_FILE", "MOVANI_SIGN_TIMESTAMP_URL", "MOVANI_REQUIRE_SIGNATURE",
             "MOVANI_PAYLOAD_EXTRA", "MOVANI_PAYLOAD_DIR", "MOVANI_EDITION"]
PASSWORD = "a throw-away password"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_keys(folder):
    """Signing certificates in every form the preflight tells apart, and a time-stamp authority."""
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    write("password", PASSWORD.encode() + b"\n")
    write("password-crlf", PASSWORD.encode() + b"\r\n")
    write("wrong-password", b"not the password\n")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "1",
            "-subj", "/CN=movani throw-away test signer", "-addext", "extendedKeyUsage=codeSigning", cwd=folder)
    openssl("pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "signer.pfx",
            "-passout", "file:password", cwd=folder)
    openssl("pkcs12", "-export", "-legacy", "-inkey", "key.pem", "-in", "cert.pem", "-out", "legacy.pfx",
            "-passout", "file:password", cwd=folder)
    openssl("pkcs12", "-export", "-nokeys", "-in", "cert.pem", "-out", "nokey.pfx", "-passout", "file:password",
            cwd=folder)
    openssl("pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "open.pfx", "-passout", "pass:",
            cwd=folder)
    write("not-a.pfx", b"-----BEGIN NOTHING-----\n" * 40)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "tsa.key", "-out", "tsa.pem", "-days", "1",
            "-subj", "/CN=movani throw-away time-stamp authority",
            "-addext", "extendedKeyUsage=critical,timeStamping", cwd=folder)
    write("tsa.cnf", f"""[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
dir = {folder}
serial = $dir/tsa.serial
crypto_device = builtin
signer_cert = $dir/tsa.pem
signer_key = $dir/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
[ tsa_sha512 ]
dir = {folder}
serial = $dir/tsa.serial
crypto_device = builtin
signer_cert = $dir/tsa.pem
signer_key = $dir/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha512
ess_cert_id_chain = no
""".encode())
    write("tsa.serial", b"01\n")


class TimeStampServer(http.server.ThreadingHTTPServer):
    """/tsa answers as an RFC 3161 authority (openssl ts -reply), /tsa-sha512 as one that stamps only
    SHA-512 digests (it rejects the others), /missing with 404, /page with a web page, /silent never."""
    daemon_threads = True

    def __init__(self, keys):
        self.keys = keys
        self.release = threading.Event()
        super().__init__(("127.0.0.1", 0), TimeStampHandler)


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/silent":
            self.server.release.wait(30)
            return
        if self.path == "/missing":
            self.send_error(404)
            return
        if self.path == "/page":
            self.reply(200, "text/html", b"<html>a web page</html>")
            return
        keys = self.server.keys
        with tempfile.NamedTemporaryFile(dir=keys, suffix=".tsq", delete=False) as f:
            f.write(query)
        try:
            section = ["-section", "tsa_sha512"] if self.path == "/tsa-sha512" else []
            answer = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(keys, "tsa.cnf"), *section,
                                     "-queryfile", f.name], capture_output=True)
        finally:
            os.remove(f.name)
        self.reply(200, "application/timestamp-reply", answer.stdout)

    def reply(self, status, kind, body):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def manifest_names():
    with open(os.path.join(ROOT, "payload", "manifest.txt"), encoding="utf-8") as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("#")]


def lay_out_payload(folder, extra=(), leave_out=()):
    for name in manifest_names() + list(extra):
        if name in leave_out:
            continue
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(name.encode())


def run_preflight(env, payload=None):
    clean = {k: v for k, v in os.environ.items() if k not in VARIABLES}
    clean.update(env)
    return subprocess.run([sys.executable, PREFLIGHT] + ([payload] if payload is not None else []),
                          env=clean, capture_output=True, text=True, timeout=120)


class Preflight(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.keys = os.path.join(cls.work.name, "keys")
        os.mkdir(cls.keys)
        make_keys(cls.keys)
        cls.server = TimeStampServer(cls.keys)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}"

    @classmethod
    def tearDownClass(cls):
        cls.server.release.set()
        cls.server.shutdown()
        cls.work.cleanup()

    def key(self, name):
        return os.path.join(self.keys, name)

    def assert_outcome(self, result, problems):
        """problems: the parts of each "release stopped:" line expected, in order; none: it goes on."""
        stopped = [line for line in result.stderr.splitlines() if line.startswith("release stopped: ")]
        self.assertEqual(len(stopped), len(problems), result.stderr)
        for line, parts in zip(stopped, problems):
            for part in parts:
                self.assertIn(part, line)
        self.assertEqual(result.returncode, 1 if problems else 0, result.stderr)

    def test_the_certificate_opens_with_its_password_or_the_release_stops(self):
        pfx, password = self.key("signer.pfx"), self.key("password")
        cases = [
            ("the right password", pfx, password, None),
            ("the password file written on Windows (CRLF)", pfx, self.key("password-crlf"), None),
            ("a file of an older Windows (RC2, 3DES)", self.key("legacy.pfx"), password, None),
            ("a file without a password", self.key("open.pfx"), None, None),
            ("a wrong password", pfx, self.key("wrong-password"),
             [f"MOVANI_SIGN_PFX {pfx} does not open with the password in MOVANI_SIGN_PASSWORD_FILE"
              f" {self.key('wrong-password')}: a wrong password"]),
            ("no password file for a file that has a password", pfx, None,
             [f"MOVANI_SIGN_PFX {pfx} does not open with no password (MOVANI_SIGN_PASSWORD_FILE is not set)"]),
            ("no such certificate file", self.key("nothing.pfx"), password,
             [f"MOVANI_SIGN_PFX: no such file: {self.key('nothing.pfx')}"]),
            ("no such password file", pfx, self.key("nothing"),
             [f"MOVANI_SIGN_PASSWORD_FILE: no such file: {self.key('nothing')}"]),
            ("a file that is no PKCS#12", self.key("not-a.pfx"), password,
             [f"MOVANI_SIGN_PFX {self.key('not-a.pfx')} is not a PKCS#12 file that openssl can read ("]),
            ("a certificate without its key", self.key("nokey.pfx"), password,
             [f"MOVANI_SIGN_PFX {self.key('nokey.pfx')} holds no private key"]),
        ]
        for name, certificate, password_file, problem in cases:
            with self.subTest(name):
                env = {"MOVANI_SIGN_PFX": certificate}
                if password_file:
                    env["MOVANI_SIGN_PASSWORD_FILE"] = password_file
                result = run_preflight(env)
                self.assert_outcome(result, [problem] if problem else [])
                self.assertNotIn(PASSWORD, result.stdout + result.stderr)

    def test_a_time_stamp_server_that_does_not_answer_is_named(self):
        port = closed_port()
        cases = [
            ("an authority", f"{self.url}/tsa", None),
            ("a closed port", f"http://127.0.0.1:{port}/",
             [f"the time-stamp server http://127.0.0.1:{port}/ (MOVANI_SIGN_TIMESTAMP_URL) does not answer:"]),
            ("a server that never answers", f"{self.url}/silent",
             [f"the time-stamp server {self.url}/silent (MOVANI_SIGN_TIMESTAMP_URL) did not answer within 5 s"]),
            ("an authority that refuses the request", f"{self.url}/tsa-sha512",
             [f"the time-stamp server {self.url}/tsa-sha512 (MOVANI_SIGN_TIMESTAMP_URL) refused the time-stamp"
              f" request (status 2)"]),
            ("a missing page", f"{self.url}/missing", ["answered a time-stamp request with HTTP 404"]),
            ("a web page", f"{self.url}/page", ["answered with something that is not a time-stamp reply"]),
            ("no web address", "timestamp.example", ["MOVANI_SIGN_TIMESTAMP_URL: not an http:// or https:// address"]),
        ]
        for name, url, problem in cases:
            with self.subTest(name):
                result = run_preflight({"MOVANI_SIGN_PFX": self.key("signer.pfx"),
                                        "MOVANI_SIGN_PASSWORD_FILE": self.key("password"),
                                        "MOVANI_SIGN_TIMESTAMP_URL": url})
                self.assert_outcome(result, [problem] if problem else [])

    def test_the_authority_here_signs_as_osslsigncode_asks(self):
        # The probe's verdict is the signing's: the same authority time-stamps a real signature.
        program = os.path.join(self.work.name, "program.exe")
        subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-x", "c", "-", "-o", program],
                       input=b"int main(void) { return 0; }\n", check=True, capture_output=True)
        result = subprocess.run(["osslsigncode", "sign", "-pkcs12", self.key("signer.pfx"), "-readpass",
                                 self.key("password"), "-h", "sha256", "-ts", f"{self.url}/tsa", "-in", program,
                                 "-out", program + ".signed"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = subprocess.run(["osslsigncode", "sign", "-pkcs12", self.key("signer.pfx"), "-readpass",
                                 self.key("password"), "-h", "sha256", "-ts", f"{self.url}/missing", "-in", program,
                                 "-out", program + ".refused"], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0, "signing with a server the probe refuses")

    def test_a_signed_release_names_its_program_in_unicode_and_is_time_stamped(self):
        # tools/sign-release stores the program name again and signs again before the time stamp:
        # the signature, the time stamp and the name must all hold, whatever form the key file has.
        program = os.path.join(self.work.name, "named.exe")
        subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-x", "c", "-", "-o", program],
                       input=b"int main(void) { return 0; }\n", check=True, capture_output=True)
        for pfx, password in [("signer.pfx", "password"), ("legacy.pfx", "password"), ("open.pfx", None)]:
            with self.subTest(pfx):
                exe = os.path.join(self.work.name, f"named-{pfx}.exe")
                shutil.copy(program, exe)
                env = {k: v for k, v in os.environ.items() if k not in VARIABLES}
                env.update({"MOVANI_SIGN_PFX": self.key(pfx), "MOVANI_SIGN_TIMESTAMP_URL": f"{self.url}/tsa"})
                if password:
                    env["MOVANI_SIGN_PASSWORD_FILE"] = self.key(password)
                result = subprocess.run([os.path.join(ROOT, "tools", "sign-release"), exe, "莫瓦5102 安装程序",
                                         "https://veltrana.movani.example/"], env=env, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                verified = subprocess.run(["osslsigncode", "verify", "-CAfile", self.key("cert.pem"), "-TSA-CAfile",
                                           self.key("tsa.pem"), "-in", exe], capture_output=True, text=True)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                self.assertIn("Timestamp Server Signature verification: ok", verified.stdout)
                name = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "release", "release_files.py"),
                                       "program-name", exe], capture_output=True, text=True)
                self.assertEqual(name.stdout.strip(), "unicode 莫瓦5102 安装程序", name.stderr)

    def test_a_signature_can_be_required(self):
        cases = [
            ("required, without a certificate", {"MOVANI_REQUIRE_SIGNATURE": "1"},
             ["MOVANI_REQUIRE_SIGNATURE=1 but MOVANI_SIGN_PFX is not set: the release would be unsigned"]),
            ("required, with one", {"MOVANI_REQUIRE_SIGNATURE": "1", "MOVANI_SIGN_PFX": self.key("signer.pfx"),
                                    "MOVANI_SIGN_PASSWORD_FILE": self.key("password")}, None),
            ("not required", {"MOVANI_REQUIRE_SIGNATURE": "0"}, None),
            ("not said", {}, None),
            ("neither 1 nor 0", {"MOVANI_REQUIRE_SIGNATURE": "yes"}, ["MOVANI_REQUIRE_SIGNATURE must be 1 or 0, not 'yes'"]),
        ]
        for name, env, problem in cases:
            with self.subTest(name):
                self.assert_outcome(run_preflight(env), [problem] if problem else [])

    def test_every_problem_is_told_at_once(self):
        result = run_preflight({"MOVANI_SIGN_PFX": self.key("signer.pfx"),
                                "MOVANI_SIGN_PASSWORD_FILE": self.key("wrong-password"),
                                "MOVANI_SIGN_TIMESTAMP_URL": f"http://127.0.0.1:{closed_port()}/",
                                "MOVANI_PAYLOAD_EXTRA": "keep"})
        self.assert_outcome(result, [["a wrong password"], ["does not answer"],
                                     ["MOVANI_PAYLOAD_EXTRA must be ignore or unset, not 'keep'"]])

    def test_a_payload_folder_holds_what_the_manifest_names(self):
        many = [f"logs/old{n:02}.log" for n in range(25)]
        cases = [
            ("the files of the manifest", {}, [], [], None, None),
            ("one file more", {}, ["mvextra.dll"], [], [["holds 1 file(s) that payload/manifest.txt does not name,"
                                                         " which the setup would not carry: mvextra.dll (", "MOVANI_PAYLOAD_EXTRA=ignore"]], None),
            ("files more in folders", {}, ["config/new_routes.dat", "lang/zz.ini"], [],
             [["holds 2 file(s)", ": config/new_routes.dat, lang/zz.ini ("]], None),
            ("many files more", {}, many, [], [["holds 25 file(s)", "logs/old19.log and 5 more"]], None),
            ("files more, let go", {"MOVANI_PAYLOAD_EXTRA": "ignore"}, ["mvextra.dll"], [], None,
             "warning: MOVANI_PAYLOAD_DIR"),
            ("a file less", {}, [], ["mvnet.dll"], [["lacks files that payload/manifest.txt names: mvnet.dll"]], None),
        ]
        for name, env, extra, leave_out, problems, warning in cases:
            with self.subTest(name):
                folder = tempfile.mkdtemp(dir=self.work.name)
                lay_out_payload(folder, extra, leave_out)
                result = run_preflight(env, folder)
                self.assert_outcome(result, problems or [])
                for problem in problems or []:
                    self.assertIn(f"MOVANI_PAYLOAD_DIR {folder} ", result.stderr)
                if warning:
                    self.assertIn(f"{warning} {folder} holds 1 file(s) that payload/manifest.txt does not name,"
                                  f" which the setup would not carry: mvextra.dll; left out (MOVANI_PAYLOAD_EXTRA=ignore)",
                                  result.stderr)
                else:
                    self.assertNotIn("warning", result.stderr)
        result = run_preflight({}, os.path.join(self.work.name, "nowhere"))
        self.assert_outcome(result, [[f"MOVANI_PAYLOAD_DIR {self.work.name}/nowhere: no such folder"]])


class DevRelease(unittest.TestCase):
    """./dev release in a copy of the sources: a release that cannot end well builds nothing."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.keys = os.path.join(cls.work.name, "keys")
        os.mkdir(cls.keys)
        make_keys(cls.keys)
        cls.sources = os.path.join(cls.work.name, "sources")
        shutil.copytree(ROOT, cls.sources, ignore=shutil.ignore_patterns("build", ".git", "dist"))
        cls.payload = os.path.join(cls.work.name, "client")
        lay_out_payload(cls.payload)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def release(self, env):
        clean = {k: v for k, v in os.environ.items() if k not in VARIABLES}
        clean.update(env)
        # Its own process group: were the release not stopped, the build it started ends with the test.
        process = subprocess.Popen([os.path.join(self.sources, "dev"), "release"], env=clean, cwd=self.work.name,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            out, err = process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    def test_a_bad_release_stops_before_anything_is_built(self):
        extra = os.path.join(self.work.name, "client-and-more")
        lay_out_payload(extra, ["mvextra.dll"])
        cases = [
            ("a wrong certificate password",
             {"MOVANI_PAYLOAD_DIR": "client", "MOVANI_SIGN_PFX": os.path.join(self.keys, "signer.pfx"),
              "MOVANI_SIGN_PASSWORD_FILE": os.path.join(self.keys, "wrong-password")},
             "release stopped: MOVANI_SIGN_PFX"),
            ("a file the manifest does not name", {"MOVANI_PAYLOAD_DIR": "client-and-more"},
             f"release stopped: MOVANI_PAYLOAD_DIR {extra} holds 1 file(s) that payload/manifest.txt does not name"),
            ("a signature required without a certificate", {"MOVANI_PAYLOAD_DIR": "client", "MOVANI_REQUIRE_SIGNATURE": "1"},
             "release stopped: MOVANI_REQUIRE_SIGNATURE=1 but MOVANI_SIGN_PFX is not set"),
        ]
        for name, env, message in cases:
            with self.subTest(name):
                result = self.release(env)
                self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.sources, "build")), "a build tree was made")
                self.assertNotIn("build/win32", result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
