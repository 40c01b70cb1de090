# SPDX-License-Identifier: Apache-2.0
"""Writes a generated lookup table: comment lines, then 16 values a line."""


def write_u16_table(path, comment_lines, values):
    # The licence line first, as in every source file of the project.
    lines = ["// " + line
             for line in ["SPDX-License-Identifier: Apache-2.0"] + list(comment_lines)]
    for i in range(0, len(values), 16):
        lines.append(",".join("0x%04X" % v for v in values[i:i + 16]) + ",")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
