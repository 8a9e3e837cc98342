#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/ (the build does not run it).

    fuzz/make_corpus.py <testsupport folder of a native build>

for one, build/native/testsupport: its party_layout prints the party-file
positions that the tests and fuzzers share, and its party_file writes party
files with the tests' builder (testsupport/party_bytes.h).

The input formats are described at the top of each harness; the seeds are a
few well-formed cases for the fuzzer to start from: a 2048-byte party file
with a roster, a file one byte short of the layout, faults of the file seam,
more names than the catalogue holds, and number texts.
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

if len(sys.argv) != 2:
    sys.exit("usage: make_corpus.py <testsupport folder of a native build>")
TOOLS = sys.argv[1]
AT = {name: int(value) for name, value in
      (line.split() for line in subprocess.run([os.path.join(TOOLS, "party_layout")], check=True,
                                               capture_output=True, text=True).stdout.splitlines())}


def party_file(size=2048, members=4, stage=5):
    options = ["--length", str(size)]
    characters = [31, 3, 5, 12, 4, 7, 9, 20, 30]
    for s in range(members):
        fields = (s, characters[s], s % 7, 1 + s % 6, 10 + s, 5, 4)
        options += ["--member", ",".join(map(str, fields)), "--name", str(s)]
        for k in range(5):
            options += ["--skill", "%d,%d,%d" % (s, k, (s * 8 + k) % 84)]
    options += ["--stage", str(stage), "--money", "300", "--search", "7"]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "party.dat")
        subprocess.run([os.path.join(TOOLS, "party_file"), path] + options, check=True)
        with open(path, "rb") as f:
            return f.read()


def setup(names, crowd=False, open_fails=0, in_use=0, refused=0, length=0, seek=0, read=0,
          short=0, write=0, missing=0):
    return (bytes([names | (0x80 if crowd else 0)]) + struct.pack("<I", open_fails) +
            bytes([in_use, refused, length, seek, read, short, write, missing]))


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


def member(entry, slot, rows, texts, skills, stage):
    return (bytes([5, entry]) + signed(slot, *rows) + b"".join(text(t) for t in texts) +
            signed(*skills) + signed(stage))


EDITS = [
    bytes([0, 0]),
    bytes([1, 0]),
    bytes([2, 0]) + signed(0),
    bytes([3, 0]) + text(b"25") + text(b"12345") + text(b"100"),
    bytes([4]) + signed(0, 25),
    member(0, 0, (31, 6, 5), (b"150", b"12", b"0"), (0, 5, 83, -1, 44, 82, 84, -1), 25),
    member(0, 3, (31, 0, 0), (b"5", b"5", b"5"), (1,) * 8, 2),
    member(0, 1, (4, -1, -1), (b"", b" +7x", b"-99999999999"), (-1,) * 8, -1),
    member(0, 1, (4, 2, 0), (b"1,500", b"\\5", b"\x81\x8f7"), (83,) * 8, 26),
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
        "group_marks": b" 1,500,0",
        "full_width_group_marks": "￥１，５００".encode("cp932"),
        "yen_sign": b"\\-1,,5",
    },
    "party_read": {
        "two_files": setup(2) + signed(0, 0) + names(b"party001.dat", b"PARTY002.DAT") +
        party_file(),
        "faults": setup(3, open_fails=0b10, in_use=0b10, seek=9, read=20, short=30) +
        signed(8, 2) + names(b"party001.dat", b"", b"party003.dat") + party_file(),
        "short_file": setup(1) + signed(3, 0) + names(b"party001.dat") +
        party_file(AT["size"] - 1),
        # Opens 1 to 4 fail: missing, read-only (a read still opens), refused,
        # the network.
        "refused": setup(2, open_fails=0b11110, in_use=0b1000, refused=0b1100,
                         missing=0b10) + signed(1, 1) +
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
        # Opens 1 to 5 fail: missing, in use, read-only, refused, the network.
        "refused": setup(1, open_fails=0b111110, in_use=0b10100, refused=0b11000,
                         missing=0b10) +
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
