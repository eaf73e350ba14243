#!/usr/bin/env python3
"""The clang check (scripts/check-clang.py) takes the build's flags but not the build's own
precompiled header, which was made by the build's compiler and which clang cannot read."""
import runpy
import types
import unittest
from pathlib import Path

SCRIPTS = Path(__file__).resolve().parents[2] / "scripts"
check_clang = types.SimpleNamespace(**runpy.run_path(str(SCRIPTS / "check-clang.py")))

PCH = "/b/src/CMakeFiles/core.dir/cmake_pch.hxx"
BASE = "-DQT_CORE_LIB -I/b/src -isystem /usr/include/qt6 -g -std=gnu++20 -Wall -Werror"

# (name, compile command, the flags the check must parse the file with)
CASES = [
    ("g++ build with the header",
     f"/usr/bin/c++ {BASE} -Winvalid-pch -include {PCH} -o x.o -c /s/A.cpp", BASE),
    ("clang build with the header",
     f"/usr/bin/clang++ {BASE} -Xclang -include-pch -Xclang {PCH}.pch "
     f"-Xclang -include -Xclang {PCH} -o x.o -c /s/A.cpp", BASE),
    ("a file that skips the header",
     f"/usr/bin/c++ {BASE} -std=c++17 -o x.o -c /s/A.cpp", f"{BASE} -std=c++17"),
    ("an included file of the project's own stays",
     f"/usr/bin/c++ {BASE} -include /s/config.h -Xclang -fno-pch-timestamp -Winvalid-pch "
     f"-include {PCH} -o x.o -c /s/A.cpp",
     f"{BASE} -include /s/config.h -Xclang -fno-pch-timestamp"),
]


class BuildHeaderLeftOut(unittest.TestCase):
    def test_flags(self):
        for name, command, expected in CASES:
            with self.subTest(name):
                entry = {"directory": "/b", "file": "/s/A.cpp", "command": command}
                self.assertEqual(check_clang.flags_of(entry), tuple(expected.split()))

    def test_argument_lists_as_well_as_commands(self):
        entry = {"directory": "/b", "file": "/s/A.cpp",
                 "arguments": ["c++", "-I/b/src", "-include", PCH, "-c", "/s/A.cpp"]}
        self.assertEqual(check_clang.flags_of(entry), ("-I/b/src",))


if __name__ == "__main__":
    unittest.main()
