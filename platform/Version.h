#pragma once

// The program's version, "MAJOR.MINOR.PATCH", set once in the top CMakeLists.txt.
const char* ProgramVersion();
