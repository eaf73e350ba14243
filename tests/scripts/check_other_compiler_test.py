#!/usr/bin/env python3
"""The check with the other compiler (scripts/check-other-compiler.py) takes the build's flags
but not the build's own precompiled header, which was made by the build's compiler and which
the other one cannot read; g++ gets none of clang's own options."""
import runpy
import types
import unittest
from pathlib import Path

SCRIPTS = Path(__file__).resolve().parents[2] / "scripts"
check = types.SimpleNamespace(**runpy.run_path(str(SCRIPTS / "check-other-compiler.py")))

PCH = "/b/src/CMakeFiles/core.dir/cmake_pch.hxx"
BASE = "-DQT_CORE_LIB -I/b/src -isystem /usr/include/qt6 -g -std=gnu++20 -Wall -Werror"
CLANG_PCH = f"-Xclang -include-pch -Xclang {PCH}.pch -Xclang -include -Xclang {PCH}"

# (name, compile command, the flags clang++ parses the file with, the flags g++ parses it with)
CASES = [
    ("g++ build with the header",
     f"/usr/bin/c++ {BASE} -Winvalid-pch -include {PCH} -o x.o -c /s/A.cpp", BASE, BASE),
    ("clang build with the header",
     f"/usr/bin/clang++ {BASE} -Winvalid-pch {CLANG_PCH} -o x.o -c /s/A.cpp", BASE, BASE),
    ("a file that skips the header",
     f"/usr/bin/clang++ {BASE} -std=c++17 -o x.o -c /s/A.cpp",
     f"{BASE} -std=c++17", f"{BASE} -std=c++17"),
    ("an included file of the project's own stays, clang's own options only for clang",
     f"/usr/bin/clang++ {BASE} -include /s/config.h -Xclang -fno-pch-timestamp "
     f"-fpch-instantiate-templates -Winvalid-pch {CLANG_PCH} -o x.o -c /s/A.cpp",
     f"{BASE} -include /s/config.h -Xclang -fno-pch-timestamp -fpch-instantiate-templates",
     f"{BASE} -include /s/config.h"),
]


class BuildHeaderLeftOut(unittest.TestCase):
    def test_flags(self):
        for name, command, for_clang, for_gcc in CASES:
            with self.subTest(name):
                entry = {"directory": "/b", "file": "/s/A.cpp", "command": command}
                self.assertEqual(check.flags_of(entry), tuple(for_clang.split()))
                self.assertEqual(check.flags_of(entry, for_gcc=True), tuple(for_gcc.split()))

    def test_argument_lists_as_well_as_commands(self):
        entry = {"directory": "/b", "file": "/s/A.cpp",
                 "arguments": ["c++", "-I/b/src", "-include", PCH, "-c", "/s/A.cpp"]}
        self.assertEqual(check.flags_of(entry), ("-I/b/src",))

    def test_the_other_compiler_is_the_one_the_build_did_not_use(self):
        for first, by_clang in [("/usr/bin/clang++", True), ("/usr/bin/c++", False),
                                ("/usr/lib/ccache/g++", False), ("clang++-14", True)]:
            with self.subTest(first):
                entry = {"directory": "/b", "file": "/s/A.cpp", "command": f"{first} -c /s/A.cpp"}
                self.assertEqual(check.built_by_clang([entry]), by_clang)


if __name__ == "__main__":
    unittest.main()
