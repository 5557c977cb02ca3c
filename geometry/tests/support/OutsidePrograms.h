#pragma once
// Runs an installed program over a file the tests wrote, for checks against other readers.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Velk::test {

/// Whether `name` can be found on the search path.
inline bool hasProgram(std::string const& name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
#endif
}

/// The output (standard output and error) of `command`; `status` gets its exit status.
inline std::string runProgram(std::string const& command, int& status) {
    std::string output;
#ifdef _WIN32
    (void)command;
    status = -1;
#else
    FILE* const pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    status = pclose(pipe);
#endif
    return output;
}

}  // namespace Velk::test
