#!/usr/bin/env python3
"""Writes the seed corpus of the archivediz fuzz target: one tiny archive of each format the
FILE_ID.DIZ reader takes, each holding a FILE_ID.DIZ beside another file. zip and tar come from
Python's modules; lha, cab, rar and 7z are laid out here byte by byte, stored (uncompressed).
Run from anywhere; writes fuzz/corpus/archivediz/. Inputs the fuzzer once failed on are kept
there beside these seeds (declares-huge-*.7z: 7z headers whose sizes ask for more memory than
there is, or for gigabytes)."""
import gzip
import io
import os
import struct
import tarfile
import zipfile
import zlib

DIZ = b"GARVELIN 1.00 - FidoNet tick file processor\r\n"
README = b"read me\r\n"
FILES = [("README.TXT", README), ("FILE_ID.DIZ", DIZ)]
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "archivediz")
DOSTIME = (5 << 11) | (4 << 5) | 3  # 05:04:06
DOSDATE = (46 << 9) | (12 << 5) | 22  # 2026-12-22


def zipped(method):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in FILES:
            info = zipfile.ZipInfo(name, (2026, 12, 22, 5, 4, 6))
            info.compress_type = method
            z.writestr(info, data)
    return out.getvalue()


def tarred(mode, prefix=""):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode=mode, format=tarfile.USTAR_FORMAT) as t:
        for name, data in FILES:
            info = tarfile.TarInfo(prefix + name)
            info.size = len(data)
            info.mtime = 1797923046
            t.addfile(info, io.BytesIO(data))
    if mode != "w":
        return out.getvalue()
    # Without the padding of the last record: the members and the two zero blocks of the end.
    end = sum(512 + (len(data) + 511) // 512 * 512 for _, data in FILES) + 1024
    return out.getvalue()[:end]


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lha():
    """LHA level 0 headers, method -lh0- (stored)."""
    out = b""
    for name, data in FILES:
        body = (b"-lh0-" + struct.pack("<IIHHBB", len(data), len(data), DOSTIME, DOSDATE, 0x20, 0)
                + bytes([len(name)]) + name.encode() + struct.pack("<H", crc16(data)))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return out + b"\0"


def cab():
    """A cabinet of one uncompressed folder holding both files in one data block."""
    names = [name.encode() + b"\0" for name, _ in FILES]
    files_at = 36 + 8
    data_at = files_at + sum(16 + len(n) for n in names)
    content = b"".join(data for _, data in FILES)
    total = data_at + 8 + len(content)
    out = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_at, 0, 3, 1, 1, len(FILES),
                                0, 0x1234, 0)
    out += struct.pack("<IHH", data_at, 1, 0)
    offset = 0
    for (name, data), encoded in zip(FILES, names):
        out += struct.pack("<IIHHHH", len(data), offset, 0, DOSDATE, DOSTIME, 0x20) + encoded
        offset += len(data)
    return out + struct.pack("<IHH", 0, len(content), len(content)) + content


def rar():
    """RAR 4 with stored files (method 0x30)."""
    def block(kind, flags, rest):
        head = struct.pack("<BHH", kind, flags, 7 + len(rest)) + rest
        return struct.pack("<H", zlib.crc32(head) & 0xFFFF) + head
    out = b"Rar!\x1a\x07\x00" + block(0x73, 0, b"\0" * 6)
    for name, data in FILES:
        rest = struct.pack("<IIBIIBBHI", len(data), len(data), 0, zlib.crc32(data),
                           (DOSDATE << 16) | DOSTIME, 20, 0x30, len(name), 0x20) + name.encode()
        head = struct.pack("<BHH", 0x74, 0x8000, 7 + len(rest)) + rest
        out += struct.pack("<H", zlib.crc32(head) & 0xFFFF) + head + data
    return out + block(0x7B, 0x4000, b"")


def sevenzip():
    """7z with both files in one folder of the Copy coder."""
    content = b"".join(data for _, data in FILES)
    sizes = [len(data) for _, data in FILES]
    names = b"".join(name.encode("utf-16-le") + b"\0\0" for name, _ in FILES)
    header = bytes([0x01, 0x04,  # Header, MainStreamsInfo
                    0x06, 0x00, 0x01, 0x09, len(content), 0x00,  # PackInfo: 1 stream
                    0x07, 0x0B, 0x01, 0x00, 0x01, 0x01, 0x00,  # one folder: the Copy coder
                    0x0C, len(content), 0x00,  # its unpacked size
                    0x08, 0x0D, len(FILES), 0x09, sizes[0],  # SubStreamsInfo: 2 files
                    0x0A, 0x01]) + b"".join(struct.pack("<I", zlib.crc32(d)) for _, d in FILES)
    header += bytes([0x00, 0x00,  # end of SubStreamsInfo, of MainStreamsInfo
                     0x05, len(FILES),  # FilesInfo
                     0x11, len(names) + 1, 0x00]) + names + bytes([0x00, 0x00])
    start = struct.pack("<QQI", len(content), len(header), zlib.crc32(header))
    return (b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(start)) + start
            + content + header)


SEEDS = {
    "stored.zip": zipped(zipfile.ZIP_STORED),
    "deflated.zip": zipped(zipfile.ZIP_DEFLATED),
    "plain.tar": tarred("w"),
    "dotslash.tar.gz": gzip.compress(tarred("w", "./"), mtime=0),  # no time: same bytes each run
    "archive.tar.bz2": tarred("w:bz2"),
    "archive.tar.xz": tarred("w:xz"),
    "stored.lzh": lha(),
    "stored.cab": cab(),
    "stored.rar": rar(),
    "copy.7z": sevenzip(),
}

os.makedirs(OUT, exist_ok=True)
for filename, data in SEEDS.items():
    with open(os.path.join(OUT, filename), "wb") as f:
        f.write(data)
