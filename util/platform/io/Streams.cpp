/*
 * Gives streams that cannot seek their default: every seek fails with -1 and moves nothing.
 */
#include <platform/io/InputStream.h>
#include <platform/io/OutputStream.h>

namespace Velk {

InputStream::~InputStream() = default;
std::int64_t InputStream::seek(std::int64_t, int) { return -1; }

OutputStream::~OutputStream() = default;
std::int64_t OutputStream::seek(std::int64_t, Relative) { return -1; }

}  // namespace Velk
