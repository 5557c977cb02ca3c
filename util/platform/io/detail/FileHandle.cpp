/*
 * Implements the same file operations twice, over the Windows runtime's descriptors and over POSIX
 * ones, with the platform chosen at compile time. A descriptor of -1 means closed, and `open`
 * always closes the previous file first. Failures of `open`, `read`, `write` and `seek` store the
 * system's reason in `error`; `close`, `getSize` and `truncateHere` only return their failure.
 * Apart from `open` and `close`, the operations expect an open descriptor.
 */
#include "FileHandle.h"

#include <platform/text/Messages.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Velk::detail {
namespace {
// Largest count handed to one system call; both systems take this much at once.
constexpr std::uint64_t CHUNK = 1u << 30;
}  // namespace

FileHandle::~FileHandle() { close(); }

// `errno` is copied at once, since any later library call may change it.
void FileHandle::recordError() {
    int const code = errno;
    error = std::strerror(code);
}

#ifdef _WIN32

bool FileHandle::open(std::wstring const& path, Mode mode) {
    close();
    // Binary mode stops the runtime from turning LF into CR LF, which would upset byte counts and
    // offsets. The second flag keeps child processes from inheriting the file.
    int flags = _O_BINARY | _O_NOINHERIT;
    if (mode == Mode::Read) flags |= _O_RDONLY;
    if (mode == Mode::ReadWrite) flags |= _O_RDWR;
    if (mode == Mode::Create) flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
    descriptor = _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) recordError();
    return descriptor >= 0;
}

bool FileHandle::close() noexcept {
    bool const ok = descriptor < 0 || _close(descriptor) == 0;
    // Reset even after a failed close: the system may reuse the number, and closing it again could
    // hit another file.
    descriptor = -1;
    return ok;
}

std::int64_t FileHandle::read(void* buffer, std::uint64_t n) noexcept {
    // `_read` takes an unsigned count but returns an int, so the cap keeps a full result positive.
    // A request for 3 GiB yields at most 1 GiB here, and callers loop for the rest.
    unsigned const count = static_cast<unsigned>(n < CHUNK ? n : CHUNK);
    int const got = _read(descriptor, buffer, count);
    if (got < 0) recordError();
    return got;
}

std::uint64_t FileHandle::write(void const* bytes, std::uint64_t n) noexcept {
    std::uint64_t done = 0;
    while (done < n) {
        std::uint64_t const left = n - done;
        unsigned const count = static_cast<unsigned>(left < CHUNK ? left : CHUNK);
        int const put = _write(descriptor, static_cast<char const*>(bytes) + done, count);
        // Zero also ends the loop, which would otherwise spin without progress. The caller sees a
        // count below `n`.
        if (put <= 0) {
            recordError();
            break;
        }
        done += static_cast<std::uint64_t>(put);
    }
    return done;
}

std::int64_t FileHandle::seek(std::int64_t offset, int origin) noexcept {
    std::int64_t const at = _lseeki64(descriptor, offset, origin);
    if (at < 0) recordError();
    return at;
}

std::int64_t FileHandle::getSize() const noexcept {
    struct _stat64 info;
    if (_fstat64(descriptor, &info) != 0) return -1;
    return info.st_size;
}

// NOLINTNEXTLINE(readability-make-member-function-const): not const, since it changes the file.
bool FileHandle::truncateHere() noexcept {
    // Moving by 0 from the current position only asks where it is.
    std::int64_t const at = _lseeki64(descriptor, 0, SEEK_CUR);
    return at >= 0 && _chsize_s(descriptor, at) == 0;
}

// The mask isolates the file type from the permission bits, so pipes and devices answer false.
bool FileHandle::isRegular() const noexcept {
    struct _stat64 info;
    return _fstat64(descriptor, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

#else

bool FileHandle::open(std::wstring const& path, Mode mode) {
    close();
    int flags = O_CLOEXEC;
    if (mode == Mode::Read) flags |= O_RDONLY;
    if (mode == Mode::ReadWrite) flags |= O_RDWR;
    if (mode == Mode::Create) flags |= O_WRONLY | O_CREAT | O_TRUNC;
    std::string const name = Messages::getAsUTF8String(path);
    // A signal can interrupt the call before it opens anything; EINTR then means try again, not
    // failure.
    do {
        // The mode matters only when a file is created, and the process's umask reduces it.
        descriptor = ::open(name.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) recordError();
    return descriptor >= 0;
}

// Not repeated after EINTR, unlike the other calls, because the descriptor may already be
// released.
bool FileHandle::close() noexcept {
    bool const ok = descriptor < 0 || ::close(descriptor) == 0;
    descriptor = -1;
    return ok;
}

std::int64_t FileHandle::read(void* buffer, std::uint64_t n) noexcept {
    ssize_t got = 0;
    // Only an interrupted read that delivered nothing is repeated; a short count goes back to the
    // caller as it is.
    do {
        got = ::read(descriptor, buffer, static_cast<std::size_t>(n < CHUNK ? n : CHUNK));
    } while (got < 0 && errno == EINTR);
    if (got < 0) recordError();
    return got;
}

std::uint64_t FileHandle::write(void const* bytes, std::uint64_t n) noexcept {
    std::uint64_t done = 0;
    while (done < n) {
        std::uint64_t const left = n - done;
        ssize_t const put = ::write(descriptor, static_cast<char const*>(bytes) + done,
                                    static_cast<std::size_t>(left < CHUNK ? left : CHUNK));
        // `done` is unchanged here, so the same bytes are offered again.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            recordError();
            break;
        }
        done += static_cast<std::uint64_t>(put);
    }
    return done;
}

std::int64_t FileHandle::seek(std::int64_t offset, int origin) noexcept {
    // Pipes cannot be positioned, so the system refuses and the result is -1.
    off_t const at = ::lseek(descriptor, static_cast<off_t>(offset), origin);
    if (at < 0) recordError();
    return at;
}

std::int64_t FileHandle::getSize() const noexcept {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return -1;
    return info.st_size;
}

// NOLINTNEXTLINE(readability-make-member-function-const): not const, since it changes the file.
bool FileHandle::truncateHere() noexcept {
    // The position is where the new end goes, and truncating does not move it.
    off_t const at = ::lseek(descriptor, 0, SEEK_CUR);
    return at >= 0 && ::ftruncate(descriptor, at) == 0;
}

bool FileHandle::isRegular() const noexcept {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

#endif

}  // namespace Velk::detail
