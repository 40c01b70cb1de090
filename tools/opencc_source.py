# SPDX-License-Identifier: Apache-2.0
"""What the simplified/traditional generators read: the code page 936 encode
table as committed, and OpenCC's dictionaries through opencc_dict."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPENCC_DIR = "/usr/share/opencc"
CP936_ENCODE = os.path.join(ROOT, "src", "tables", "generated", "cp936_encode.inc")


def read_cp936_encode():
    """Unit -> lead << 8 | trail for the double-byte characters of the code page."""
    values = []
    with open(CP936_ENCODE) as f:
        for line in f:
            if not line.startswith("//"):
                values.extend(int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{4})", line))
    if len(values) != 65536:
        sys.exit("unexpected size of %s" % CP936_ENCODE)
    return {unit: pair for unit, pair in enumerate(values) if pair >= 0x100}


def read_dictionary(name, work_dir):
    """OpenCC dictionary `name` as (source, [candidates]) rows, in file order."""
    text_path = os.path.join(work_dir, name + ".txt")
    subprocess.run(["opencc_dict", "-i", os.path.join(OPENCC_DIR, name + ".ocd2"),
                    "-o", text_path, "-f", "ocd2", "-t", "text"],
                   check=True, stdout=subprocess.DEVNULL)
    rows = []
    with open(text_path, encoding="utf-8") as f:
        for line in f:
            source, _, targets = line.rstrip("\n").partition("\t")
            if source and targets:
                rows.append((source, targets.split(" ")))
    return rows
