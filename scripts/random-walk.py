#!/usr/bin/env python3
"""A seeded random walk through every screen: a key script of random keys
(list moves, Enter into files, directories and views, the settings, F1 and
Tab, letters, held keys, modifiers pressed and let go, pauses of random
length) played headless on a directory, which must end with exit code 0 and
nothing from a sanitizer on stderr.

    random-walk.py [--seed N] [--keys N] [--binary PATH] [--keep FILE] DIR

Esc is left out of the walk, since in the list it ends the run; the views
are left with Enter or any key. The walk ends with Esc presses far enough
apart to leave any screen and then the program. Exit 0 when the run did so,
1 otherwise (the script is kept with --keep to replay it).

Enter on ".." climbs, and the PC's drive C: is the host's root, so the walk
stays among the files given: it runs in a tree of links to DIR's files,
every Enter comes after two Downs (off the ".." entry at the top of a
list), each subdirectory has a link BACK to the top, and the tree lies
below --fences directories that lead only back into it.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

MOVES = ['Up', 'Down', 'PgUp', 'PgDn', 'Home', 'End', 'Left', 'Right']
SETTINGS = ['Alt-F2', 'Alt-F3', 'Alt-F4', 'Alt-F5']
OTHERS = ['F1', 'Tab', 'Space', 'Backspace', 'Ins', 'Del', 'F6', 'F10', 'F12', 'Keypad5',
          'KeypadPlus', 'CapsLock', 'NumLock', 'ScrollLock', 'PrintScreen',
          'Pause', 'Minus', 'Period', 'Slash', 'Semicolon']
LETTERS = [chr(c) for c in range(ord('A'), ord('Z') + 1)] + [str(d) for d in range(10)]
MODIFIERS = ['Shift', 'Ctrl', 'Alt', 'RightCtrl', 'RightAlt']
SANITIZER_MARKS = ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:',
                   'SUMMARY: UndefinedBehaviorSanitizer')


def walk(rng, count, end_dump):
    """count key tokens, with waits between some of them; the screen is
    dumped to end_dump when the walk is over."""
    tokens, held = [], []
    for _ in range(count):
        roll = rng.random()
        if roll < 0.30:
            key = rng.choice(MOVES)
            tokens.append(f'hold:{key}:{rng.randint(2, 90)}' if rng.random() < 0.3 else key)
        elif roll < 0.50:
            tokens += ['Down', 'Down', 'Enter', f'wait:{rng.randint(0, 120)}']
        elif roll < 0.58:
            tokens.append(rng.choice(SETTINGS))
        elif roll < 0.70:
            key = rng.choice(OTHERS)
            # Ctrl with ScrollLock or Pause is Ctrl-Break, which ends the run
            # by design.
            if key in ('ScrollLock', 'Pause') and any('Ctrl' in m for m in held):
                key = 'Space'
            tokens.append(key)
        elif roll < 0.85:
            letter = rng.choice(LETTERS)
            prefix = rng.choice(['', '', '', 'Shift-', 'Alt-', 'Ctrl-'])
            if prefix == 'Ctrl-' and letter == 'M':
                prefix = ''  # Ctrl-M is Enter
            tokens.append(prefix + letter)
        elif roll < 0.93:
            if held and rng.random() < 0.6:
                tokens.append('up:' + held.pop(rng.randrange(len(held))))
            else:
                modifier = rng.choice(MODIFIERS)
                if modifier not in held:
                    held.append(modifier)
                    tokens.append('down:' + modifier)
        else:
            tokens.append(f'wait:{rng.randint(1, 200)}')
    tokens += ['up:' + m for m in held]
    # Leave whatever screen the walk ends on (a fade drops keys typed during
    # it, so the presses are spaced), then the list.
    tokens += [f'dump:{end_dump}'] + ['wait:300', 'Esc'] * 4
    return tokens


def link_tree(source, target, top):
    """target as a tree of real directories holding links to source's files,
    each subdirectory with a link BACK to top: the walk's way back up."""
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        path = os.path.join(source, name)
        if os.path.isdir(path):
            link_tree(path, os.path.join(target, name), top)
            os.symlink(top, os.path.join(target, name, 'BACK'))
        else:
            os.symlink(os.path.abspath(path), os.path.join(target, name))


def walk_tree(scratch, directory, fences):
    """The walk's start: a tree of links to directory's files, below fences
    directories that only lead back into it."""
    top = os.path.join(scratch, *[f'FENCE{n}' for n in range(1, fences + 1)], 'WALK')
    link_tree(directory, top, top)
    for level in range(fences):
        os.symlink(top, os.path.join(os.path.dirname(top), *(['..'] * level), 'BACK'))
    return top


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--keys', type=int, default=100_000)
    parser.add_argument('--binary', default=os.path.join(os.path.dirname(__file__), '..', 'build',
                                                         'zirconia'))
    parser.add_argument('--keep', help='write the key script to this file')
    parser.add_argument('--fences', type=int, default=3)
    parser.add_argument('directory')
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix='zc-walk-') as scratch:
        # A kept script dumps beside itself, so that it can be played again.
        end_dump = (args.keep + '.end.txt') if args.keep else os.path.join(scratch, 'end.txt')
        if os.path.exists(end_dump):
            os.remove(end_dump)
        script = '\n'.join(walk(random.Random(args.seed), args.keys, end_dump)) + '\n'
        keys = args.keep or os.path.join(scratch, 'walk.keys')
        with open(keys, 'w', encoding='ascii') as out:
            out.write(script)
        start = walk_tree(scratch, args.directory, args.fences)
        # Held Ctrl and Alt with S or P are the save keys: their pictures
        # go to the scratch directory, never the user's.
        pictures = os.path.join(scratch, 'pictures')
        os.makedirs(pictures)
        run = subprocess.run([args.binary, '--headless', '--keys-file', keys, start],
                             capture_output=True, text=True, errors='replace', check=False,
                             env=dict(os.environ, XDG_PICTURES_DIR=pictures))
        walked = os.path.exists(end_dump)
    reports = [line for line in run.stderr.splitlines() if any(m in line for m in SANITIZER_MARKS)]
    print(f'seed {args.seed}, {args.keys} keys: exit {run.returncode}' +
          ('' if walked else ', ended before the walk did'))
    if run.returncode != 0 or reports or not walked:
        sys.stderr.write(run.stderr[-4000:])
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
