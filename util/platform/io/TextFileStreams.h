#pragma once
// Standard file streams on text files named by UTF-8 paths, for writers that talk through iostreams.

#include <platform/Export.h>

#include <fstream>
#include <memory>
#include <string>

namespace Velk {

class VELK_UTILS_EXPORT TextFileStreams {
public:
    /// Creates or empties the file at `path` (UTF-8; a relative path resolves against the current
    /// folder) for writing in text mode. A file that cannot be created gives a stream in its failed
    /// state, which drops every write silently. Numbers written to the stream use the C locale.
    static std::unique_ptr<std::ofstream> create(std::string const& path);
    /// Opens the file at `path` (UTF-8) for reading in text mode; a failed stream when it cannot.
    static std::unique_ptr<std::ifstream> openForReading(std::string const& path);
};

}  // namespace Velk
