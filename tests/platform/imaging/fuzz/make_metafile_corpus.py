#!/usr/bin/env python3
"""Writes the metafile seeds that hold records at the edges of their fields:
a RESTOREDC of the lowest int after a bare header, and every record kind of
both formats with its fields at the edges, each followed by records that use
what it made. The player must end every one of them cleanly.

Run from anywhere; the files land in metafile_corpus beside this script.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "metafile_corpus")

EDGES32 = [0x80000000, 0x7FFFFFFF, 0xFFFFFFFF, 0x7F800000]
EDGES16 = [0x8000, 0x7FFF, 0xFFFF, 0x4000]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def emf_record(kind, fields):
    return struct.pack("<II", kind, 8 + 4 * len(fields)) + struct.pack("<%dI" % len(fields), *fields)


def emf_file(records, with_end=True):
    if with_end:
        records = records + [emf_record(14, [0, 16, 16])]
    body = b"".join(records)
    size = 108 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiiiIIIii",
                         1, 108, 0, 0, 99, 99, 0, 0, 2646, 2646,
                         0x464D4520, 0x10000, size, len(records) + 1, 8, 0, 0, 0, 0,
                         960, 960, 254, 254, 0, 0, 0, 254000, 254000)
    return header + body


def emf_use():
    u = lambda *v: [x & 0xFFFFFFFF for x in v]
    return [
        emf_record(37, [1]), emf_record(37, [2]),
        emf_record(84, u(0, 0, 99, 99, 1, 0, 0, 5, 5, 2, 76, 4, 0, 0, 20, 20, 80, 0x00620041, 7, 7)),
        emf_record(43, [2, 2, 40, 40]),
        emf_record(34, u(-1)),
    ]


def hostile_emf():
    records = []
    for kind in range(2, 123):
        if kind == 14:
            continue
        records.append(emf_record(33, []))
        for edge in EDGES32:
            for count in (3, 19):
                for first in (edge, 1):
                    records.append(emf_record(kind, [first] + [edge] * (count - 1)))
        records.extend(emf_use())
    return emf_file(records)


def wmf_record(function, words):
    return struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dH" % len(words), *words)


WMF_FUNCTIONS = [
    0x001E, 0x0035, 0x0037, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0127, 0x012A,
    0x012B, 0x012C, 0x012D, 0x012E, 0x0139, 0x0142, 0x0149, 0x01F0, 0x01F9, 0x0201, 0x0209, 0x020A,
    0x020B, 0x020C, 0x020D, 0x020E, 0x020F, 0x0211, 0x0213, 0x0214, 0x0220, 0x0228, 0x0231, 0x0234,
    0x02FA, 0x02FB, 0x02FC, 0x0324, 0x0325, 0x0410, 0x0412, 0x0415, 0x0416, 0x0418, 0x0419, 0x0429,
    0x0436, 0x0521, 0x0538, 0x0548, 0x041B, 0x041F, 0x061C, 0x061D, 0x0626, 0x06FF, 0x0817, 0x081A,
    0x0830, 0x0922, 0x0940, 0x0A32, 0x0B23, 0x0B41, 0x0D33, 0x0F43, 0x00F7,
]


def hostile_wmf():
    records = [
        wmf_record(0x020B, [0, 0]), wmf_record(0x020C, [48, 48]),
        wmf_record(0x02FA, [0, 3, 0, 0, 0]),
        wmf_record(0x02FB, [12, 0, 0, 0, 400, 0, 0, 0, 0, 0x0041]),
    ]
    for function in WMF_FUNCTIONS:
        records.append(wmf_record(0x001E, []))
        for edge in EDGES16:
            for count in (3, 12):
                for first in (edge, 1):
                    records.append(wmf_record(function, [first] + [edge] * (count - 1)))
        records += [wmf_record(0x012D, [slot]) for slot in range(4)]
        records.append(wmf_record(0x0521, [2, 0x6241, 5, 5]))
        records.append(wmf_record(0x041B, [40, 40, 2, 2]))
        records.append(wmf_record(0x0127, [0xFFFF]))
    records.append(wmf_record(0, []))
    body = b"".join(records)
    longest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 4, longest, 0)
    return header + body


def main():
    # 120 bytes: the header and a RESTOREDC of -2147483648, no end record.
    write("restore_lowest_int.emf", emf_file([emf_record(34, [0x80000000])], with_end=False))
    write("hostile_records.emf", hostile_emf())
    write("hostile_records.wmf", hostile_wmf())


if __name__ == "__main__":
    main()
