#include <platform/io/TextFileStreams.h>

#include <filesystem>
#include <locale>

namespace Velk {
namespace {

// Through char8_t the bytes are taken as UTF-8 on every system, never through the host's code page.
std::filesystem::path toPath(std::string const& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

std::unique_ptr<std::ofstream> TextFileStreams::create(std::string const& path) {
    auto stream = std::make_unique<std::ofstream>();
    stream->imbue(std::locale::classic());
    stream->open(toPath(path), std::ios::out | std::ios::trunc);
    return stream;
}

std::unique_ptr<std::ifstream> TextFileStreams::openForReading(std::string const& path) {
    auto stream = std::make_unique<std::ifstream>();
    stream->imbue(std::locale::classic());
    stream->open(toPath(path), std::ios::in);
    return stream;
}

}  // namespace Velk
