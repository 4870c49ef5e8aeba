#pragma once

#include "platform/PlatformError.h"

#include <functional>
#include <string>

// The message of the error an action raises, or "(no error)".
inline std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "(no error)";
}
