#pragma once

#include <cstdio>
#include <string>

namespace ZetorvinTest
{

// The X window id of the window with exactly this title on the test's private display (the
// first one xdotool lists), or an empty string.
inline std::string XWindowId(const std::string& title)
{
    const std::string command = "xdotool search --name '^" + title + "$' | head -n 1";
    std::string id;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[64] = {};
        if (fgets(line, sizeof(line), pipe))
            id = line;
        pclose(pipe);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

} // namespace ZetorvinTest
