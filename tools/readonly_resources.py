#!/usr/bin/env python3
"""Marks the resource section of a linked PE image read-only, in place.

  readonly_resources.py IMAGE

GNU ld always links .rsrc writable; Windows' own linker makes it read-only. A writable image
section is copy-on-write, and Windows charges its whole size to the commit limit when the image
is mapped: for a setup that carries its payload as resources, that is the payload's size in
private memory that no page of it ever needs. Clearing IMAGE_SCN_MEM_WRITE on the section that
holds the resource directory makes the pages plain shared views of the file. The header's
checksum is made again. Running it twice changes nothing.
"""
import struct
import sys

from pe_sum import CHECKSUM_BITS, fold, pe_checksum, place, residue_of_bytes, residue_of_stream

IMAGE_SCN_MEM_WRITE = 0x80000000
RESOURCE_DIRECTORY = 2


def main(path):
    # Only the headers are held: the rest of the file is read in chunks for the checksum.
    with open(path, "rb") as f:
        head = f.read(4096)
        if head[:2] != b"MZ":
            sys.exit(f"{path}: not a PE image")
        nt = struct.unpack_from("<I", head, 0x3C)[0]
        if head[nt:nt + 4] != b"PE\0\0":
            sys.exit(f"{path}: not a PE image")
        sections, optional_size = struct.unpack_from("<H12xH", head, nt + 6)
        optional = nt + 24
        magic = struct.unpack_from("<H", head, optional)[0]
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        headers_size = struct.unpack_from("<I", head, optional + 60)[0]
        f.seek(0)
        image = bytearray(f.read(headers_size))
        resources_rva = struct.unpack_from("<I", image, directories + 8 * RESOURCE_DIRECTORY)[0]
        if resources_rva == 0:
            sys.exit(f"{path}: no resources")
        table = optional + optional_size
        for i in range(sections):
            header = table + 40 * i
            virtual_size, virtual_address = struct.unpack_from("<II", image, header + 8)
            if virtual_address <= resources_rva < virtual_address + virtual_size:
                flags = struct.unpack_from("<I", image, header + 36)[0]
                struct.pack_into("<I", image, header + 36, flags & ~IMAGE_SCN_MEM_WRITE)
                break
        else:
            sys.exit(f"{path}: no section holds the resources")
        checksum_at = optional + 64
        struct.pack_into("<I", image, checksum_at, 0)
        rest, rest_length = residue_of_stream(f.read, CHECKSUM_BITS)
    residue = residue_of_bytes(bytes(image), 0, CHECKSUM_BITS) + place(rest, len(image), CHECKSUM_BITS)
    struct.pack_into("<I", image, checksum_at, pe_checksum(fold(residue, CHECKSUM_BITS), len(image) + rest_length))
    with open(path, "r+b") as f:
        f.write(image[:table + 40 * sections])  # every byte changed lies in the headers


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
