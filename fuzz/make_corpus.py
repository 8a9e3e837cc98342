#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/ (the build does not run it).

    fuzz/make_corpus.py <party_layout>

party_layout is the program of testsupport/ in a native build (for one,
<build>/native/testsupport/party_layout): it prints the party-file positions
that the tests and fuzzers share.

The input formats are described at the top of each harness; the seeds are a
few well-formed cases for the fuzzer to start from: a 2048-byte party file
with a roster, a file one byte short of the layout, faults of the file seam,
more names than the catalogue holds, and number texts.
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

if len(sys.argv) != 2:
    sys.exit("usage: make_corpus.py <party_layout program>")
AT = {name: int(value) for name, value in
      (line.split() for line in subprocess.run([sys.argv[1]], check=True, capture_output=True,
                                               text=True).stdout.splitlines())}


def party_file(size=2048, members=4, stage=5):
    data = bytearray((i * 37 + 11) & 0xFF for i in range(size))
    characters = [31, 3, 5, 12, 4, 7, 9, 20, 30]
    for s in range(AT["slots"]):
        o = AT["first_slot"] + AT["slot_size"] * s
        if o >= size:
            break
        data[o + AT["character"]] = characters[s] if s < members else 255
        if s >= members:
            continue
        name = b"MEMBER%d" % s
        width = AT["name_width"]
        data[o + AT["name"]:o + AT["name"] + width] = name + bytes(width - len(name))
        data[o + AT["class"]] = s % 7
        data[o + AT["attribute"]] = 1 + s % 6
        data[o + AT["level"]] = 10 + s
        data[o + AT["movement"]] = 5
        data[o + AT["jump"]] = 4
        for k in range(AT["skill_count"]):
            skill = (s * 8 + k) % 84 if k < 5 else 255
            fill = 255 if skill == 255 else 0
            at = o + AT["skills"] + AT["skill_width"] * k
            data[at:at + AT["skill_width"]] = bytes([skill] + [fill] * (AT["skill_width"] - 1))
    for at, value in ((AT["stage"], stage), (AT["money"], 44), (AT["money"] + 1, 1),
                      (AT["search"], 7)):
        if at < size:
            data[at] = value
    return bytes(data)


def setup(names, crowd=False, open_fails=0, in_use=0, refused=0, length=0, seek=0, read=0,
          short=0, write=0):
    return (bytes([names | (0x80 if crowd else 0)]) + struct.pack("<I", open_fails) +
            bytes([in_use, refused, length, seek, read, short, write]))


def names(*listed):
    out = b""
    for name in listed:
        stretched = name.startswith(b"*")
        name = name.lstrip(b"*")
        out += bytes([len(name) | (0x80 if stretched else 0)]) + name
    return out


def text(t):
    return bytes([len(t)]) + t


def signed(*values):
    return bytes(v & 0xFF for v in values)


def member(entry, slot, rows, texts, skills, yes):
    return (bytes([5, entry]) + signed(slot, *rows) + b"".join(text(t) for t in texts) +
            signed(*skills) + bytes([1 if yes else 0]))


EDITS = [
    bytes([0, 0]),
    bytes([1, 0]),
    bytes([2, 0]) + signed(0),
    bytes([3, 0]) + text(b"25") + text(b"12345") + text(b"100"),
    bytes([4]) + signed(0, 25),
    member(0, 0, (31, 6, 5), (b"150", b"12", b"0"), (0, 5, 83, -1, 44, 82, 84, -1), True),
    member(0, 3, (31, 0, 0), (b"5", b"5", b"5"), (1,) * 8, True),
    member(0, 1, (4, -1, -1), (b"", b" +7x", b"-99999999999"), (-1,) * 8, False),
    bytes([6, 1]),
    bytes([1, 0]),
]

SEEDS = {
    "decimal": {
        "zero": b"0",
        "plain": b"42",
        "lowest": b"-2147483648",
        "blank_sign_zeros": b" \t+0007xyz",
        "beyond_32_bits": b"99999999999999999999",
        "full_width_utf8": "１５".encode("utf-8"),
        "full_width_sjis": "－１２3４".encode("cp932"),
        "lone_sign": b"-",
        "nul_inside": b"12\x0034",
    },
    "party_read": {
        "two_files": setup(2) + signed(0, 0) + names(b"party001.dat", b"PARTY002.DAT") +
        party_file(),
        "faults": setup(3, open_fails=0b10, in_use=0b10, seek=9, read=20, short=30) +
        signed(8, 2) + names(b"party001.dat", b"", b"party003.dat") + party_file(),
        "short_file": setup(1) + signed(3, 0) + names(b"party001.dat") +
        party_file(AT["size"] - 1),
        # Opens 1 to 3 fail: missing, read-only (a read still opens), refused.
        "refused": setup(2, open_fails=0b1110, in_use=0b1000, refused=0b1100) + signed(1, 1) +
        names(b"party001.dat", b"party002.dat") + party_file(),
        "crowd_long_name": setup(1, crowd=True, length=5) + signed(9, -1) + names(b"*abcd") +
        party_file(members=9, stage=30),
    },
    "party_write": {
        "edit_all": setup(1) + names(b"party001.dat") + bytes([len(EDITS)]) + b"".join(EDITS) +
        party_file(),
        "write_faults": setup(2, write=3, seek=12, open_fails=0b100) +
        names(b"party001.dat", b"party002.dat") + bytes([len(EDITS)]) + b"".join(EDITS) +
        party_file(),
        # Opens 1 to 4 fail: missing, in use, read-only, refused.
        "refused": setup(1, open_fails=0b11110, in_use=0b10100, refused=0b11000) +
        names(b"party001.dat") + bytes([len(EDITS)]) + b"".join(EDITS) + party_file(),
        "short_file": setup(1) + names(b"party001.dat") + bytes([3]) + EDITS[3] + EDITS[4] +
        EDITS[5] + party_file(1000),
    },
}

for harness, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
