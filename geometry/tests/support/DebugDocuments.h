#pragma once
// Reading back the debug documents that tests write: whole files, their lines, and whether an XML
// reader accepts them.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Velk::test {

/// The text of the file, empty when it cannot be read. It is read in text mode, as the documents
/// are written, so a line end is "\n" whatever the platform writes for it.
inline std::string readText(std::string const& path) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> splitLines(std::string const& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool exists(std::string const& path) {
    return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())));
}

/// Whether xmllint can be run here; tests of well-formedness skip without it.
inline bool hasXmllint() {
#ifdef _WIN32
    return false;
#else
    static bool const found = std::system("xmllint --version > /dev/null 2>&1") == 0;
    return found;
#endif
}

/// Whether xmllint reads the file as well-formed XML without a complaint.
inline bool isWellFormed(std::string const& path) {
    std::string const command = "xmllint --noout '" + path + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace Velk::test
