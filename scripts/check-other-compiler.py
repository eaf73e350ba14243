#!/usr/bin/env python3
"""Checks that the compiler the build did not use accepts every C++ file under src/: the dev
build compiles with clang, so each file is parsed with g++ -fsyntax-only (and with clang++
when the build used g++), with the flags of the build's compile commands (warnings are errors
there), in parallel. Without the other compiler on the machine the check is skipped.

clang parses the files that share their flags (one library) with a shared precompiled header
of the Qt and standard headers they include most; a group whose header does not build is
parsed without one. g++ parses each file alone: loading its precompiled header costs as much
as parsing the headers as text.

    scripts/check-other-compiler.py [SOURCE_DIR [BUILD_DIR]]   (default: this tree, build/dev)

CHECK_JOBS sets how many files are parsed at once (default: the number of processors).
Exit status 1 when a file does not compile, 2 when the compile commands are missing.
"""
import collections
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# Headers included by at least this many files of a group go into its precompiled header.
SHARED_BY = 3
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)
# Options of a clang build that g++ does not take.
CLANG_ONLY = {'-fpch-instantiate-templates'}


def without_build_pch(args):
    """The arguments without the build's own precompiled header (cmake_pch.hxx): the file
    precompiled beside it is the build compiler's and of no use to the other one, which would
    try to read it. Each file is then parsed with only what it includes itself."""
    out = []
    i = 0
    while i < len(args):
        arg = args[i]
        if arg == '-Winvalid-pch':
            i += 1
        elif arg == '-include' and i + 1 < len(args) and 'cmake_pch.' in args[i + 1]:
            i += 2
        elif (arg == '-Xclang' and i + 3 < len(args) and args[i + 2] == '-Xclang'
              and args[i + 1] in ('-include', '-include-pch') and 'cmake_pch.' in args[i + 3]):
            i += 4
        else:
            out.append(arg)
            i += 1
    return out


def arguments_of(entry):
    return entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])


def built_by_clang(entries):
    return bool(entries) and 'clang' in os.path.basename(arguments_of(entries[0])[0])


def without_clang_options(args):
    """The arguments without those only clang knows (-Xclang and the option it passes)."""
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg == '-Xclang':
            skip = True
        elif arg not in CLANG_ONLY:
            out.append(arg)
    return out


def flags_of(entry, for_gcc=False):
    """The entry's arguments without compiler, output, -c, the source file and the build's
    precompiled header; for g++ also without clang's own options."""
    args = without_build_pch(arguments_of(entry)[1:])
    if for_gcc:
        args = without_clang_options(args)
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
        elif arg in ('-c', '-MD', '-MMD') or arg == entry['file']:
            continue
        else:
            out.append(arg)
    return tuple(out)


def safe_for_pch(header):
    # Qt's class headers and the standard library: included the same way by every file, and
    # nothing of ours defines macros that change them.
    return header.startswith('Q') or ('.' not in header and '/' not in header)


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..'))
    build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(source, 'build/dev'))
    commands = os.path.join(build, 'compile_commands.json')
    if not os.path.exists(commands):
        print(f'{commands} is missing: configure the dev preset first', file=sys.stderr)
        return 2
    with open(commands) as f:
        entries = json.load(f)
    use_gcc = built_by_clang(entries)
    name = 'g++' if use_gcc else 'clang++'
    compiler = shutil.which(name)
    if not compiler:
        print(f'{name} not found: the check with the other compiler is skipped')
        return 0
    src = os.path.join(source, 'src') + os.sep
    groups = collections.defaultdict(list)
    for entry in entries:
        if entry['file'].startswith(src) and entry['file'].endswith('.cpp'):
            groups[flags_of(entry, use_gcc)].append(entry)
    jobs = int(os.environ.get('CHECK_JOBS', os.cpu_count() or 2))

    with tempfile.TemporaryDirectory(prefix='tarvo-check-') as temp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:

        def build_pch(index, flags, files):
            counts = collections.Counter()
            for entry in files:
                with open(entry['file'], encoding='utf-8', errors='replace') as f:
                    counts.update(set(ANGLE_INCLUDE.findall(f.read())))
            headers = sorted(h for h, n in counts.items() if n >= SHARED_BY and safe_for_pch(h))
            if use_gcc or len(files) < SHARED_BY or not headers:
                return None
            header = os.path.join(temp, f'group{index}.h')
            with open(header, 'w') as f:
                f.writelines(f'#include <{h}>\n' for h in headers)
            pch = header + '.pch'
            done = run([compiler, *flags, '-x', 'c++-header', header, '-o', pch],
                       files[0]['directory'])
            return pch if done.returncode == 0 else None

        pchs = list(pool.map(lambda item: build_pch(item[0], *item[1]),
                             enumerate(groups.items())))

        def check(flags, pch, entry):
            extra = ['-include-pch', pch] if pch else []
            done = run([compiler, *flags, *extra, '-fsyntax-only', entry['file']],
                       entry['directory'])
            if done.returncode != 0 and pch:
                # A file the shared header does not suit gets a second try on its own.
                done = run([compiler, *flags, '-fsyntax-only', entry['file']], entry['directory'])
            return entry['file'], done

        futures = [pool.submit(check, flags, pch, entry)
                   for (flags, files), pch in zip(groups.items(), pchs) for entry in files]
        failed = []
        for future in futures:
            path, done = future.result()
            if done.returncode != 0:
                failed.append(path)
                sys.stdout.write(done.stdout + done.stderr)
    checked = sum(len(files) for files in groups.values())
    print(f'{name} -fsyntax-only: {checked} files of src checked, {len(failed)} failed')
    for path in failed:
        print(f'  {os.path.relpath(path, source)}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
