#pragma once

#include <fstream>
#include <string>

// A field of /proc/self/status in MiB: "VmRSS:" (resident now) or "VmHWM:" (its peak).
inline double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
        }
    }
    return 0;
}
