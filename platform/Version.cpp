/*
 * Returns the version the build defines; compilation stops without one.
 */
#include "platform/Version.h"

#ifndef TESSARUNE_VERSION
#error "TESSARUNE_VERSION comes from the project's version in CMakeLists.txt"
#endif

const char* ProgramVersion()
{
    return TESSARUNE_VERSION;
}
