#!/usr/bin/env python3
"""The build's CRC-64 (tools/crc64.py) gives the values xz stores, and the digest table's bytes.

  crc64_tool_test.py SOURCE_ROOT

xz's own CRC-64 (liblzma, through Python's lzma module) is the reference: an .xz stream made with
check=CHECK_CRC64 ends its block with the CRC-64 of the uncompressed bytes. The library is built
into a temporary folder (MOVANI_HOST_TOOLS), as a fresh machine would build it.
"""
import lzma
import os
import random
import struct
import sys
import tempfile
import unittest

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))
HOST_TOOLS = tempfile.TemporaryDirectory()
os.environ["MOVANI_HOST_TOOLS"] = HOST_TOOLS.name

import crc64  # noqa: E402
import payload_pack  # noqa: E402


def xz_crc64(data):
    """The check field of an .xz stream of data: 8 bytes just before the stream's index."""
    stream = lzma.compress(data, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC64, preset=0)
    index_size = (struct.unpack_from("<I", stream, len(stream) - 8)[0] + 1) * 4
    index_at = len(stream) - 12 - index_size
    return struct.unpack_from("<Q", stream, index_at - 8)[0]


class Crc64Tool(unittest.TestCase):
    def test_check_value_and_xz(self):
        self.assertEqual(crc64.update(0, b"123456789"), 0x995DC9BBDF1939FA)
        self.assertEqual(crc64.update(0, b""), 0)
        rng = random.Random(16)
        for size in (1, 15, 16, 63, 64, 65, 1000, 65537, 3 << 20):
            data = rng.randbytes(size)
            self.assertEqual(crc64.update(0, data), xz_crc64(data), f"{size} bytes")

    def test_a_file_in_chunks(self):
        data = random.Random(61).randbytes(crc64.CHUNK * 2 + 12345)  # three chunks, the last short
        with tempfile.NamedTemporaryFile() as f:
            f.write(data)
            f.flush()
            self.assertEqual(crc64.of_file(f.name), (len(data), xz_crc64(data)))

    def test_table_rows(self):
        entries = [payload_pack.Entry("IMV", 5000, 9, "00" * 32, crc64.update(0, b"123456789"), 0, "a"),
                   payload_pack.Entry("EXE", 3001, 0, "11" * 32, 0, 0, "b")]
        self.assertEqual(payload_pack.digest_table(entries),
                         bytes.fromhex("0000 8813 09000000 fa3919dfbbc95d99"
                                       "0100 b90b 00000000 0000000000000000".replace(" ", "")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
