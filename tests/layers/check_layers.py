#!/usr/bin/env python3
"""Checks that no source file under src/ includes across a layer it must not.

    check_layers.py SRC_DIR      check the tree, list every broken rule
    check_layers.py --self-test  check the checker on a small tree of its own

The layers, by the directory a file sits in (docs/architecture.md):

  src/platform/          the emulated PC: includes only platform/ headers of
                         the project (host headers are its business); no SDL.
  src/frontend/          the front ends: frontend/ and platform/ headers only;
                         SDL and frontend/window/ headers only inside
                         src/frontend/window/.
  src/main.cpp           joins the program, the test programs and a front end:
                         unchecked.
  src/testprograms/      the built-in test programs: as a program module, and
                         may include program modules too.
  every other directory  a program module (shell, sauce, ansi, images, ...):
                         of the platform only platform/pc.h; other program
                         modules; never frontend/ or testprograms/. Of the
                         system only standard C++ headers, and none of those
                         that reach the host behind the PC's back: files
                         (<filesystem>, <fstream>, <iostream>), threads
                         (<thread>, <mutex>, ...), time (<chrono>, <ctime>)
                         and signals (<csignal>). Anything else in <...>
                         (SDL, POSIX such as <unistd.h> or <sys/...>, C-style
                         <stdio.h>, libpng) is a host header. <cstdio> is
                         allowed for formatting.

Between program modules (the test programs are no module: nothing
includes them) the includes form the modules' graph, which must have no
cycle: a module that includes another is below it. Each module declares the
modules it uses in src/MODULE/module.cmake, zc_program_module(MODULE USES
...), which the build turns into the module's library; the declaration must
name exactly the modules its files include.

Exit 0 when every file keeps the rules, 1 when one does not.
"""

import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
DECLARATION = re.compile(r"zc_program_module\(\s*(\w+)((?:\s+USES)?[^)]*)\)")
MODULE_FILE = "module.cmake"

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex
concepts condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution
filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random
ranges ratio regex scoped_allocator semaphore set shared_mutex source_location
span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

HOST_REACHING = {
    "filesystem": "host files",
    "fstream": "host files",
    "iostream": "host files",
    "thread": "host threads",
    "mutex": "host threads",
    "shared_mutex": "host threads",
    "condition_variable": "host threads",
    "future": "host threads",
    "stop_token": "host threads",
    "semaphore": "host threads",
    "latch": "host threads",
    "barrier": "host threads",
    "chrono": "the host clock",
    "ctime": "the host clock",
    "csignal": "host signals",
}

SOURCE_SUFFIXES = (".cpp", ".h")


def layer_of(relative):
    """The layer of a file, from its path relative to src/."""
    parts = relative.split("/")
    if relative == "main.cpp":
        return "main"
    if parts[0] == "platform":
        return "platform"
    if parts[0] == "frontend":
        return "window" if len(parts) > 2 and parts[1] == "window" else "frontend"
    if parts[0] == "testprograms":
        return "testprograms"
    return "program"


def is_sdl(name):
    return name.startswith("SDL") or name.startswith("SDL2/")


def check_project_include(layer, name):
    """The broken rule for a quoted include of `name`, or None."""
    top = name.split("/")[0] if "/" in name else None
    if layer == "platform":
        if top != "platform":
            return "the platform includes nothing above it (only platform/ headers)"
    elif layer in ("frontend", "window"):
        if top not in ("frontend", "platform"):
            return "front ends include the platform only (frontend/ and platform/ headers)"
        if layer == "frontend" and name.startswith("frontend/window/"):
            return "only src/frontend/window/ includes the window front end's headers"
    elif layer in ("program", "testprograms"):
        if top == "platform" and name != "platform/pc.h":
            return "program modules see the platform only through platform/pc.h"
        if top == "frontend":
            return "program modules never include a front end"
        if top == "testprograms" and layer == "program":
            return "program modules never include the test programs"
    return None


def check_system_include(layer, name):
    """The broken rule for an angle-bracket include of `name`, or None."""
    if is_sdl(name) and layer != "window":
        return "SDL lives only in src/frontend/window/"
    if layer in ("program", "testprograms"):
        if name in HOST_REACHING:
            return ("program modules reach %s only through the PC (platform/pc.h)"
                    % HOST_REACHING[name])
        if name not in STANDARD_HEADERS:
            return "program modules include no host header, only standard C++ headers"
    return None


def module_of(relative):
    """The program module a file under src/ belongs to, or None."""
    return relative.split("/")[0] if layer_of(relative) == "program" else None


def read_declaration(src, module):
    """The modules src/MODULE/module.cmake says MODULE uses, or None without one."""
    path = os.path.join(src, module, MODULE_FILE)
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as declaration:
        match = DECLARATION.search(declaration.read())
    if not match or match.group(1) != module:
        return None
    return set(match.group(2).replace("USES", " ").split())


def find_cycle(graph):
    """One cycle of the module graph as a list of modules (first == last), or None."""
    state = {}

    def visit(module, path):
        state[module] = "open"
        path.append(module)
        for used in sorted(graph.get(module, {})):
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                cycle = visit(used, path)
                if cycle:
                    return cycle
        path.pop()
        state[module] = "done"
        return None

    for module in sorted(graph):
        if module not in state:
            cycle = visit(module, [])
            if cycle:
                return cycle
    return None


def check_modules(src, uses):
    """The module rules: no cycle, and every declaration names what is included."""
    problems = []
    graph = {module: set(edges) for module, edges in uses.items()}
    cycle = find_cycle(graph)
    if cycle:
        for module, used in zip(cycle, cycle[1:]):
            where, number, name = uses[module][used]
            problems.append('src/%s:%d: includes "%s": program modules form a cycle (%s); '
                            "move what the lower module needs down into it"
                            % (where, number, name, " -> ".join(cycle)))
    for module in sorted(uses):
        declared = read_declaration(src, module)
        if declared is None:
            problems.append("src/%s/%s: missing: a program module declares the modules it "
                            "uses, zc_program_module(%s USES ...)" % (module, MODULE_FILE, module))
            continue
        for used in sorted(set(uses[module]) - declared):
            where, number, name = uses[module][used]
            problems.append('src/%s:%d: includes "%s": %s is not among the modules src/%s/%s '
                            "says it uses" % (where, number, name, used, module, MODULE_FILE))
        for extra in sorted(declared - set(uses[module])):
            problems.append("src/%s/%s: %s uses %s, but no file of %s includes it"
                            % (module, MODULE_FILE, module, extra, module))
    return problems


def check_tree(src):
    """Every broken rule under `src`, as messages naming file, line and include."""
    problems = []
    # module -> used module -> (file, line, include) of its first include
    uses = {}
    for directory, _, files in sorted(os.walk(src)):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, file_name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            layer = layer_of(relative)
            if layer == "main":
                continue
            module = module_of(relative)
            if module:
                uses.setdefault(module, {})
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, name = match.group(1) == '"', match.group(2)
                    rule = (check_project_include(layer, name) if quoted
                            else check_system_include(layer, name))
                    if rule:
                        shown = '"%s"' % name if quoted else "<%s>" % name
                        problems.append("src/%s:%d: includes %s: %s"
                                        % (relative, number, shown, rule))
                    elif quoted and module and "/" in name:
                        used = module_of(name)
                        if used and used != module:
                            uses[module].setdefault(used, (relative, number, name))
    return problems + check_modules(src, uses)


# Each case: a file, its text (None: left out of the tree), and whether the
# check must reject it. The module.cmake files declare what the cases'
# modules use.
SELF_TEST_CASES = [
    ("shell/module.cmake", "zc_program_module(shell USES images)\n", False),
    ("textart/module.cmake", "zc_program_module(textart USES shell)\n", False),
    ("images/module.cmake", "zc_program_module(images)\n", False),
    ("ansi/module.cmake", "zc_program_module(ansi USES sauce xms)\n", True),  # uses no xms
    ("sauce/module.cmake", "zc_program_module(sauce)\n", False),
    ("graphics/module.cmake", "zc_program_module(graphics USES view)\n", False),
    ("view/module.cmake", "zc_program_module(view USES graphics)\n", False),
    ("shell/ok.cpp", '#include "platform/pc.h"\n#include "images/x.h"\n#include <vector>\n', False),
    ("textart/ok.cpp", '#include "shell/names.h"\n#include <cstdio>\n', False),
    ("ansi/ok.cpp", '#include "sauce/sauce.h"\n', False),
    ("sauce/bad_undeclared.cpp", '#include "images/picture_sink.h"\n', True),
    ("undeclared/ok.cpp", "#include <vector>\n", False),
    ("undeclared/module.cmake", None, True),  # not written: the module has no declaration
    # graphics -> view -> graphics: both includes are named.
    ("graphics/bad_cycle.cpp", '#include "view/view_contract.h"\n', True),
    ("view/bad_cycle.cpp", '#include "graphics/device_colour.h"\n', True),
    ("shell/bad_machine.cpp", '#include "platform/machine.h"\n', True),
    ("images/bad_frontend.cpp", '#include "frontend/options.h"\n', True),
    ("textart/bad_sdl.cpp", "#include <SDL.h>\n", True),
    ("ansi/bad_fstream.cpp", "#include <fstream>\n", True),
    ("ansi/bad_unistd.cpp", "  #  include <unistd.h>\n", True),
    ("sauce/bad_sys.h", "#include <sys/stat.h>\n", True),
    ("graphics/bad_testprograms.cpp", '#include "testprograms/test_programs.h"\n', True),
    ("testprograms/ok.cpp", '#include "graphics/graphics_device.h"\n', False),
    ("testprograms/bad_machine.cpp", '#include "platform/machine.h"\n', True),
    ("platform/ok.cpp", '#include "platform/machine.h"\n#include <unistd.h>\n', False),
    ("platform/bad_program.cpp", '#include "shell/program.h"\n', True),
    ("platform/bad_sdl.cpp", "#include <SDL.h>\n", True),
    ("frontend/ok.cpp", '#include "platform/vga/vga.h"\n#include <fstream>\n', False),
    ("frontend/bad_program.cpp", '#include "graphics/graphics_device.h"\n', True),
    ("frontend/bad_sdl.cpp", "#include <SDL.h>\n", True),
    ("frontend/bad_window.cpp", '#include "frontend/window/window_run.h"\n', True),
    ("frontend/window/ok.cpp", '#include <SDL.h>\n#include "frontend/options.h"\n', False),
    ("main.cpp", '#include "shell/program.h"\n#include "frontend/options.h"\n', False),
]


def self_test():
    failures = 0
    with tempfile.TemporaryDirectory() as src:
        for relative, text, _ in SELF_TEST_CASES:
            if text is None:
                continue
            path = os.path.join(src, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        flagged = {p.split(":")[0][len("src/"):] for p in check_tree(src)}
    for relative, _, rejected in SELF_TEST_CASES:
        if (relative in flagged) != rejected:
            print("self-test: %s was %s" % (relative, "accepted" if rejected else "rejected"))
            failures += 1
    print("self-test: %d cases, %d wrong" % (len(SELF_TEST_CASES), failures))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_layers.py SRC_DIR | --self-test", file=sys.stderr)
        return 2
    problems = check_tree(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print("%d include(s) cross a layer; the rules are in tests/layers/check_layers.py "
              "and docs/architecture.md" % len(problems))
        return 1
    print("every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
