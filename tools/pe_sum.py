"""Sums over file bytes read as one little-endian number, in chunks, for the PE header checksum.

A file read as a little-endian number N is Σ chunk · 2^(8·offset). Modulo a Mersenne number
2^k − 1, 2^(8·offset) is 2^(8·offset mod k), so a file's residue is the sum of its chunks'
residues, each shifted by its offset: no step ever holds more than one chunk, and a part's residue
can be computed once and moved to another place in a file by that shift alone.
"""

CHUNK = 1 << 20
CHECKSUM_BITS = 16   # the PE checksum: 16-bit words summed with end-around carry, N mod 0xFFFF


def fold(number, bits):
    """number modulo 2^bits − 1, by adding halves: a few big-number passes instead of a division."""
    modulus = (1 << bits) - 1
    length = number.bit_length()
    while length > 2 * bits:
        half = (length // 2) // bits * bits
        number = (number >> half) + (number & ((1 << half) - 1))
        length = number.bit_length()
    return number % modulus


def place(residue, offset, bits):
    """The residue of a part at file offset `offset`, from the residue it has at offset 0."""
    return fold(residue << (8 * offset % bits), bits)


def residue_of_bytes(data, offset, bits):
    return place(fold(int.from_bytes(data, "little"), bits), offset, bits)


def residue_of_stream(read, bits, chunk=CHUNK):
    """(residue, length) of everything read(chunk) returns until it returns nothing."""
    total, length = 0, 0
    while True:
        data = read(chunk)
        if not data:
            return fold(total, bits), length
        total += residue_of_bytes(data, length, bits)
        length += len(data)


def pe_checksum(residue, length):
    """The header checksum of a PE file of `length` bytes whose residue modulo 0xFFFF (the checksum
    field counted as zero) is `residue`: the folded word sum plus the length. The carried sum of a
    file that is not all zeros (a PE file starts "MZ") is never 0: a residue of 0 is 0xFFFF."""
    folded = residue % 0xFFFF or 0xFFFF
    return (folded + length) & 0xFFFFFFFF
