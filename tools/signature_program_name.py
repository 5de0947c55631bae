#!/usr/bin/env python3
"""Stores the program name of a signed PE file's Authenticode signature in its Unicode form.

  signature_program_name.py SIGNED_EXE NAME PFX [PASSWORD_FILE]
  signature_program_name.py --show SIGNED_EXE     prints the program name and the form it is stored in

Windows shows the program name of the signature (the SpcSpOpusInfo attribute) in its elevation
prompt. osslsigncode stores it in the ASCII choice of SpcString (an IA5String), so any other
character arrives as UTF-8 bytes that Windows shows one by one. This tool writes NAME as the
Unicode choice (a BMPString, UTF-16 big-endian), signs the signed attributes again with the key
of the PKCS#12 file PFX (its password in PASSWORD_FILE, less its trailing line breaks, as
osslsigncode reads it), puts the signature back in the file's certificate table and makes the
header checksum again. The message digest of the file does not change. The key goes from openssl
to openssl through a pipe, never into a file or onto a command line. A signature that carries a
time stamp already is refused: its time stamp covers the old signature (add it afterwards).
The file is written beside itself and renamed into place.
"""
import os
import struct
import subprocess
import sys
import tempfile

from pe_sum import CHECKSUM_BITS, pe_checksum, residue_of_stream

OPUS_INFO = bytes.fromhex("060a2b0601040182370201 0c".replace(" ", ""))  # OID 1.3.6.1.4.1.311.2.1.12
NAME_LIMIT = 0x7FFF  # UTF-16 units a DER length of this tool's sizes comfortably holds


class SignatureError(Exception):
    pass


# ---- DER, as much as a PKCS#7 SignedData needs ----
def read_tlv(data, at):
    """(tag, start of content, end of content) of the element at `at`."""
    if at + 2 > len(data):
        raise SignatureError("the signature ends inside an element")
    tag, n = data[at], data[at + 1]
    at += 2
    if n & 0x80:
        size = n & 0x7F
        if not 1 <= size <= 4:
            raise SignatureError("the signature has a length DER does not allow")
        n, at = int.from_bytes(data[at:at + size], "big"), at + size
    if at + n > len(data):
        raise SignatureError("the signature ends inside an element")
    return tag, at, at + n


def children(data, start, end):
    """[(tag, element start, content start, element end)] of the elements between start and end."""
    found = []
    while start < end:
        tag, content, stop = read_tlv(data, start)
        found.append((tag, start, content, stop))
        start = stop
    return found


def encode(tag, content):
    n = len(content)
    if n < 0x80:
        return bytes([tag, n]) + content
    size = (n.bit_length() + 7) // 8
    return bytes([tag, 0x80 | size]) + n.to_bytes(size, "big") + content


def only(items, tag, what):
    match = [i for i in items if i[0] == tag]
    if not match:
        raise SignatureError(f"the signature has no {what}")
    return match[0]


# ---- the PE certificate table ----
def certificate_table(image):
    """(offset of the directory entry, file offset, size) of the certificate table."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    entry = optional + (96 if magic == 0x10B else 112) + 8 * 4
    offset, size = struct.unpack_from("<II", image, entry)
    if not offset or not size or offset + size > len(image):
        raise SignatureError("the file carries no signature")
    return entry, optional + 64, offset, size


def signed_data(image):
    entry, checksum_at, offset, size = certificate_table(image)
    length, revision, kind = struct.unpack_from("<IHH", image, offset)
    if kind != 2 or length > size:
        raise SignatureError("the certificate table holds no PKCS#7 signature")
    pkcs7 = image[offset + 8:offset + length]
    return entry, checksum_at, offset, pkcs7[:read_tlv(pkcs7, 0)[2]]  # less the padding some signers count


def signer_parts(pkcs7):
    """The parts of the one SignerInfo: (path of (tag, element start, content start, end) from the
    ContentInfo down to it, its children)."""
    outer = children(pkcs7, 0, len(pkcs7))[0]                       # ContentInfo
    content = only(children(pkcs7, outer[2], outer[3]), 0xA0, "content")
    signed = children(pkcs7, content[2], content[3])[0]             # SignedData
    infos = only(children(pkcs7, signed[2], signed[3])[::-1], 0x31, "signer")  # the last SET
    signer = children(pkcs7, infos[2], infos[3])
    if len(signer) != 1:
        raise SignatureError("the signature has more than one signer")
    signer = signer[0]
    return [outer, content, signed, infos, signer], children(pkcs7, signer[2], signer[3])


def opus_name(pkcs7):
    """(stored form, name) of the program name: "unicode" or "ascii"; None when there is none."""
    _, parts = signer_parts(pkcs7)
    attributes = only(parts, 0xA0, "signed attributes")
    for _, start, body, end in children(pkcs7, attributes[2], attributes[3]):
        oid, values = children(pkcs7, body, end)[:2]
        if pkcs7[oid[1]:oid[3]] != OPUS_INFO:
            continue
        info = children(pkcs7, values[2], values[3])[0]
        for tag, _, inner, stop in children(pkcs7, info[2], info[3]):
            if tag == 0xA0:
                choice = children(pkcs7, inner, stop)[0]
                text = pkcs7[choice[2]:choice[3]]
                if choice[0] == 0x80:
                    return "unicode", text.decode("utf-16-be")
                return "ascii", text.decode("latin-1")
    return None


def with_unicode_name(pkcs7, name, sign):
    """The PKCS#7 with the program name NAME stored as a BMPString and its signed attributes signed
    again with sign(bytes) -> signature."""
    path, parts = signer_parts(pkcs7)
    if any(tag == 0xA1 for tag, *_ in parts):
        raise SignatureError("the signature carries unsigned attributes (a time stamp?): add them after the name")
    attributes = only(parts, 0xA0, "signed attributes")
    program_name = encode(0xA0, encode(0x80, name.encode("utf-16-be")))
    rebuilt, found = [], False
    for _, start, body, end in children(pkcs7, attributes[2], attributes[3]):
        element = pkcs7[start:end]
        oid, values = children(pkcs7, body, end)[:2]
        if pkcs7[oid[1]:oid[3]] == OPUS_INFO:
            info = children(pkcs7, values[2], values[3])[0]
            kept = b"".join(pkcs7[s:e] for tag, s, _, e in children(pkcs7, info[2], info[3]) if tag != 0xA0)
            element = encode(0x30, pkcs7[oid[1]:oid[3]] + encode(0x31, encode(0x30, program_name + kept)))
            found = True
        rebuilt.append(element)
    if not found:
        raise SignatureError("the signature has no program name attribute")
    body = b"".join(sorted(rebuilt))  # a DER SET OF is sorted by its elements' bytes
    signature = sign(encode(0x31, body))  # signed as a SET, stored as [0]
    signer = b""
    for tag, start, _, end in parts:
        if tag == 0xA0:
            signer += encode(0xA0, body)
        elif tag == 0x04:
            signer += encode(0x04, signature)
        else:
            signer += pkcs7[start:end]
    # Every enclosing element again, inside out.
    rebuilt_element = encode(0x30, signer)
    for tag, start, content, end in reversed(path[:-1]):
        inner = path[path.index((tag, start, content, end)) + 1]
        rebuilt_element = encode(tag, pkcs7[content:inner[1]] + rebuilt_element + pkcs7[inner[3]:end])
    return rebuilt_element


# ---- the key, kept in pipes ----
def openssl_signer(pfx, password_file):
    password = b""
    if password_file:
        with open(password_file, "rb") as f:
            password = f.read().rstrip(b"\r\n")

    def private_key(legacy):
        command = ["openssl", "pkcs12", "-in", pfx, "-nocerts", "-nodes", "-passin", "stdin"] + (["-legacy"] if legacy else [])
        return subprocess.run(command, input=password + b"\n", capture_output=True)

    result = private_key(False)
    if result.returncode != 0 and b"unsupported" in result.stderr.lower():
        result = private_key(True)  # RC2 or 3DES files of older Windows
    if result.returncode != 0 or b"PRIVATE KEY" not in result.stdout:
        raise SignatureError(f"{pfx}: no private key could be read ({result.stderr.decode('utf-8', 'replace').strip()})")
    key = result.stdout

    def sign(data):
        read, write = os.pipe()
        try:
            with subprocess.Popen(["openssl", "dgst", "-sha256", "-sign", f"/dev/fd/{read}"], pass_fds=(read,),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as p:
                os.close(read)
                read = None
                os.write(write, key)  # a key is a few kB: the pipe holds it whole
                os.close(write)
                write = None
                out, err = p.communicate(data)
            if p.returncode != 0:
                raise SignatureError(f"openssl could not sign: {err.decode('utf-8', 'replace').strip()}")
            return out
        finally:
            for fd in (read, write):
                if fd is not None:
                    os.close(fd)
    return sign


def rewrite(exe, name, sign):
    with open(exe, "rb") as f:
        image = bytearray(f.read())
    entry, checksum_at, offset, pkcs7 = signed_data(image)
    pkcs7 = with_unicode_name(bytes(pkcs7), name, sign)
    # The entry's length counts its padding to 8 bytes, as the signing tool writes it: a verifier that
    # reads the signature by that length and the table's size (osslsigncode 2.5) finds them equal.
    padded = 8 + len(pkcs7) + (-(8 + len(pkcs7)) % 8)
    table = struct.pack("<IHH", padded, 0x0200, 2) + pkcs7
    table += bytes(padded - len(table))
    del image[offset:]
    image += table
    struct.pack_into("<I", image, entry + 4, len(table))
    struct.pack_into("<I", image, checksum_at, 0)
    view = memoryview(image)
    position = [0]

    def read(n):
        chunk = view[position[0]:position[0] + n]
        position[0] += len(chunk)
        return bytes(chunk)
    residue, length = residue_of_stream(read, CHECKSUM_BITS)
    struct.pack_into("<I", image, checksum_at, pe_checksum(residue, length))
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(exe)), prefix=".signature.", suffix=".tmp")
    try:
        with open(fd, "wb") as out:
            out.write(image)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, os.stat(exe).st_mode & 0o777)
        os.replace(temporary, exe)
        temporary = None
    finally:
        if temporary:
            os.remove(temporary)


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--show":
            with open(argv[2], "rb") as f:
                found = opus_name(signed_data(f.read())[3])
            if found is None:
                raise SignatureError("the signature has no program name")
            print(f"{found[0]} {found[1]}")
            return 0
        if len(argv) not in (4, 5):
            sys.exit(__doc__)
        exe, name, pfx = argv[1:4]
        if len(name.encode("utf-16-be")) // 2 > NAME_LIMIT:
            raise SignatureError(f"the program name is longer than {NAME_LIMIT} characters")
        rewrite(exe, name, openssl_signer(pfx, argv[4] if len(argv) == 5 else ""))
        return 0
    except (SignatureError, OSError) as e:
        print(f"{argv[-1] if argv[1:2] == ['--show'] else argv[1]}: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
