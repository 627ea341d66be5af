#!/usr/bin/env python3
"""Checks the relative links of the documentation: checklinks.py FILE.md...

Every link and image of each Markdown file that names no scheme (http:,
mailto: ...) must lead to a file that exists, relative to the file that
holds it, and an anchor (#name) to a heading of the page it names, spelt
as GitHub spells a heading's anchor. Code, fenced or indented, and code
spans are not read: a path shown there is an example, not a link. Prints
each broken link as FILE:LINE: TARGET: REASON and exits 1 if there is one.
"""

import os
import re
import sys

LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose(path):
    """The lines of a Markdown file that are not code, with their numbers;
    code spans are blanked out."""
    fenced = False
    indented = False
    blank = True
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if re.match(r'^\s*(```|~~~)', line):
                fenced = not fenced
                continue
            if fenced:
                continue
            # An indented block begins after a blank line and goes on while
            # its lines stay indented or blank.
            if re.match(r'^( {4}|\t)', line) and (blank or indented):
                indented = True
                blank = False
                continue
            blank = line.strip() == ''
            if not blank:
                indented = False
                yield number, re.sub(r'(`+)(.+?)\1', '', line)


def anchors(path, cache={}):
    """The anchors GitHub gives the headings of a Markdown file."""
    if path not in cache:
        seen = {}
        found = set()
        fenced = False
        with open(path, encoding='utf-8') as f:
            for line in f:
                if re.match(r'^\s*(```|~~~)', line):
                    fenced = not fenced
                    continue
                heading = None if fenced else re.match(r'^#{1,6}\s+(.*?)\s*#*\s*$', line)
                if not heading:
                    continue
                slug = heading.group(1).lower()
                slug = re.sub(r'[^\w\- ]', '', slug)
                slug = slug.replace(' ', '-')
                count = seen.get(slug, 0)
                seen[slug] = count + 1
                found.add(slug if count == 0 else f'{slug}-{count}')
        cache[path] = found
    return cache[path]


def check(path):
    broken = []
    for number, line in prose(path):
        for match in LINK.finditer(line):
            target = match.group(1)
            if SCHEME.match(target):
                continue
            name, _, anchor = target.partition('#')
            dest = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            if not os.path.exists(dest):
                broken.append((number, target, 'no such file'))
            elif anchor and dest.endswith('.md') and anchor not in anchors(dest):
                broken.append((number, target, 'no such heading'))
    return broken


def main(files):
    if not files:
        print('usage: checklinks.py FILE.md...', file=sys.stderr)
        return 2
    failed = False
    for path in files:
        for number, target, reason in check(path):
            print(f'{path}:{number}: {target}: {reason}')
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
