#!/usr/bin/python3
"""Checks that debian/copyright is machine-readable and tells the licence of LICENSE.

usage: check_copyright.py COPYRIGHT LICENSE

Machine-readable: the header names the 1.0 format, every other paragraph is a
Files or a License paragraph, every Files paragraph has a Copyright and a
licence whose text is given (in the paragraph, in a License paragraph or in
Debian's common licences), and the first covers every file. The licence of
"*" must be the one of LICENSE, word for word.
"""

import os
import sys

from debian.copyright import Copyright, Error
from debian.deb822 import Deb822

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def problems(copyright_path, license_path):
    with open(copyright_path, encoding="utf-8") as f:
        text = f.read()
    try:
        copyright = Copyright(text.splitlines(), strict=True)
    except Error as e:
        yield str(e)
        return
    files = list(copyright.all_files_paragraphs())
    licences = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
    if copyright.header.format != FORMAT:
        yield f"the header's Format is {copyright.header.format!r}, not {FORMAT!r}"
    paragraphs = sum(1 for _ in Deb822.iter_paragraphs(text.splitlines()))
    if paragraphs != 1 + len(files) + len(licences):
        yield "a paragraph is neither the header, nor a Files nor a License paragraph"
    if not files or files[0].files != ("*",):
        yield 'the first Files paragraph is not for "*"'
    for p in files:
        name = p.license.synopsis
        if not p.copyright:
            yield f"Files: {' '.join(p.files)} has no Copyright"
        if not (p.license.text or licences.get(name) or os.path.isfile(f"/usr/share/common-licenses/{name}")):
            yield f"Files: {' '.join(p.files)} has the licence {name!r}, whose text is nowhere"
    if files:
        name = files[0].license.synopsis
        given = " ".join((files[0].license.text or licences.get(name, "")).split())
        # LICENSE: the licence's name, its copyright line, then its text.
        with open(license_path, encoding="utf-8") as f:
            body = f.read().split("\n\n", 2)[-1]
        if given != " ".join(body.split()):
            yield f"the text of {name!r} is not the text of {license_path}"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_copyright.py COPYRIGHT LICENSE")
    found = list(problems(sys.argv[1], sys.argv[2]))
    for problem in found:
        print(f"{sys.argv[1]}: {problem}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
