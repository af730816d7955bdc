#!/usr/bin/env python3
"""The manual page against the program: every option `zirconia --help` lists
must be described under OPTIONS, and every key the help screen lists under
KEYS.

    check_man_page.py ZIRCONIA_BINARY MAN_PAGE HELP_SCREEN_ART

Exit 0 when all are there, 1 naming each one missing.
"""
import re
import subprocess
import sys


def man_sections(path):
    """The page's text by section name, with roff's escapes and font
    changes taken out and in lower case."""
    sections, name = {}, ''
    with open(path, encoding='utf-8') as page:
        for line in page:
            if line.startswith('.SH '):
                name = line[4:].strip().strip('"')
                continue
            text = re.sub(r'\\f[BIRP]|\\f\(..', '', line)
            text = text.replace('\\-', '-').replace('\\(aq', "'").replace('\\(dq', '"')
            text = re.sub(r'^\.[A-Z]+ ?', '', text)
            sections[name] = sections.get(name, '') + ' ' + text.lower()
    return sections


def help_options(binary):
    out = subprocess.run([binary, '--help'], capture_output=True, text=True, check=True).stdout
    return sorted(set(re.findall(r'^\s+(--[a-z][a-z-]*)', out, re.MULTILINE)))


# How the help screen writes a key, and how the manual page names it.
KEY_NAMES = {'<┘': 'enter'}


def help_screen_keys(art):
    keys = []
    with open(art, encoding='utf-8') as screen:
        for line in screen:
            for found in re.finditer(r'│\s*([^│=]*?)\s+==', line):
                key = found.group(1).lower()
                keys.append(KEY_NAMES.get(key, key.replace(' ', '-')))
    return keys


def mentioned(name, text):
    # A word of its own: "tab" is not "table", "f1" is not "f12".
    return re.search(r'(?<![\w-])' + re.escape(name) + r'(?![\w-])', text) is not None


def main(binary, man_page, art):
    sections = man_sections(man_page)
    options, keys = help_options(binary), help_screen_keys(art)
    if not options or not keys:
        print('found no options in --help or no keys on the help screen')
        return 1
    missing = [f'option {o} (OPTIONS)' for o in options if not mentioned(o, sections.get('OPTIONS', ''))]
    missing += [f'key {k} (KEYS)' for k in keys if not mentioned(k, sections.get('KEYS', ''))]
    for item in missing:
        print(f'{man_page}: no {item}')
    print(f'{len(options)} options, {len(keys)} keys checked')
    return 1 if missing else 0


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
