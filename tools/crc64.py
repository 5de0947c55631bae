"""CRC-64 for the payload's digest table: the setup's own engine/crc64.cpp, compiled for this
machine with its C++ compiler (c++, or $CXX) into a small shared library and called through ctypes.
A loop over bytes in Python runs at about 11 MB/s; the compiled code at memory speed.

The library is made when missing, in $MOVANI_HOST_TOOLS or the repository's build/host/, under
a name that holds a hash of its sources and the compile command: a changed source or compiler
makes a new one, and two builds that need it at once each write their own copy and rename it
into place.
"""
import ctypes
import hashlib
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = [os.path.join(ROOT, "tools", "crc64_host.cpp"), os.path.join(ROOT, "engine", "crc64.cpp")]
HEADERS = [os.path.join(ROOT, "engine", "crc64.h")]
CHUNK = 1 << 20

_function = None


def _compile_command(output):
    compiler = shlex.split(os.environ.get("CXX") or "c++")
    return compiler + ["-std=c++20", "-O2", "-shared", "-fPIC", "-I", ROOT, *SOURCES, "-o", output]


def _library():
    h = hashlib.sha256(" ".join(_compile_command("")).encode())
    for path in SOURCES + HEADERS:
        with open(path, "rb") as f:
            h.update(f.read())
    folder = os.environ.get("MOVANI_HOST_TOOLS") or os.path.join(ROOT, "build", "host")
    path = os.path.join(folder, f"crc64-{h.hexdigest()[:16]}.so")
    if not os.path.isfile(path):
        os.makedirs(folder, exist_ok=True)
        temporary = f"{path}.{os.getpid()}.new"
        try:
            done = subprocess.run(_compile_command(temporary), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True)
        except OSError as e:
            sys.exit(f"cannot compile the build's CRC-64 library: {e.strerror} (install g++)")
        if done.returncode != 0:
            sys.exit(f"cannot compile the build's CRC-64 library:\n{done.stdout}")
        os.replace(temporary, path)
    return path


def update(crc, data):
    """The CRC-64 of a message whose first part had crc (0 for none), continued by data."""
    global _function
    if _function is None:
        function = ctypes.CDLL(_library()).movani_crc64
        function.restype = ctypes.c_uint64
        function.argtypes = [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_size_t]
        _function = function
    return _function(crc, data, len(data))


def of_file(path):
    """(size, CRC-64) of a file, read a chunk at a time."""
    crc = size = 0
    with open(path, "rb") as f:
        while data := f.read(CHUNK):
            crc = update(crc, data)
            size += len(data)
    return size, crc


if __name__ == "__main__":
    for name in sys.argv[1:]:
        size, crc = of_file(name)
        print(f"{crc:016x} {size} {name}")
