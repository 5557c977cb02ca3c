/*
 * Three classes forward to a `detail::FileHandle` that each one creates in its default constructor
 * and keeps for life, so the pointer is valid even while no file is open. They differ mainly in
 * how failure reaches the caller. The path constructors and `FileInputStream::read` throw
 * IOException, the other stream calls answer false, a short count or -1, and `File` answers with a
 * status. Reads, writes, seeks and size queries test `isOpen` first, because the handle passes its
 * descriptor to the system untested.
 */
#include <platform/io/File.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <platform/text/Messages.h>

#include "detail/FileHandle.h"

namespace Velk {
namespace {

// Joins action, quoted path and the system's reason, as in: Cannot open "a.stl": No such file or
// directory. The reason arrives as narrow text and is widened here.
IOException openFailure(std::wstring const& what, std::wstring const& path, std::string const& reason) {
    return withTypeName(IOException(what + L" \"" + path + L"\": " + Messages::getAsWideString(reason)));
}

}  // namespace

FileInputStream::FileInputStream() : file(std::make_unique<detail::FileHandle>()) {}

// Delegating first makes `file` exist before `open` uses it, and it also means the destructor
// still runs when this body throws.
FileInputStream::FileInputStream(std::wstring const& path_, unsigned flags) : FileInputStream() {
    if (!open(path_, flags)) throw openFailure(L"Cannot open", path_, file->getError());
}

FileInputStream::~FileInputStream() = default;

// The path is kept even when opening fails, since later read errors quote it. The handle closes
// its earlier file first, so a failed open leaves none open.
bool FileInputStream::open(std::wstring const& path_, unsigned) {
    path = path_;
    return file->open(path_, detail::FileHandle::Mode::Read);
}

void FileInputStream::close() { (void)file->close(); }
bool FileInputStream::isOpen() const { return file->isOpen(); }

// Loops because one handle read may deliver less than asked, so a count below `n` means the end
// was reached. With 100 bytes left and `n` = 160 the handle gives 100, then 0, and the result is
// 100. An error midway throws, and the count read up to then is lost.
std::uint64_t FileInputStream::read(void* buffer, std::uint64_t n) {
    if (!file->isOpen()) throw withTypeName(IOException(L"Read from a file that is not open: \"" + path + L"\""));
    std::uint64_t done = 0;
    auto* const bytes = static_cast<unsigned char*>(buffer);
    while (done < n) {
        std::int64_t const got = file->read(bytes + done, n - done);
        if (got < 0) throw openFailure(L"Cannot read", path, file->getError());
        if (got == 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    return done;
}

bool FileInputStream::isSeekable() const { return file->isOpen() && file->isRegular(); }
std::int64_t FileInputStream::seek(std::int64_t offset, int origin) {
    return file->isOpen() ? file->seek(offset, origin) : -1;
}
// An empty file, a closed one and a pipe all give 0.
std::uint64_t FileInputStream::getSize() const {
    if (!file->isOpen() || !file->isRegular()) return 0;
    std::int64_t const size = file->getSize();
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

FileOutputStream::FileOutputStream() : file(std::make_unique<detail::FileHandle>()) {}

FileOutputStream::FileOutputStream(std::wstring const& path, unsigned flags) : FileOutputStream() {
    if (!open(path, flags)) throw openFailure(L"Cannot create", path, file->getError());
}

FileOutputStream::~FileOutputStream() = default;

bool FileOutputStream::open(std::wstring const& path, unsigned) {
    return file->open(path, detail::FileHandle::Mode::Create);
}

std::uint64_t FileOutputStream::write(void const* bytes, std::uint64_t n) {
    return file->isOpen() ? file->write(bytes, n) : 0;
}
bool FileOutputStream::isSeekable() const { return file->isOpen() && file->isRegular(); }
// The cast works because the values of `Relative` are the handle's origin numbers 0, 1 and 2.
std::int64_t FileOutputStream::seek(std::int64_t offset, Relative origin) {
    return file->isOpen() ? file->seek(offset, static_cast<int>(origin)) : -1;
}
bool FileOutputStream::close() { return file->close(); }
bool FileOutputStream::isOpen() const { return file->isOpen(); }

File::File() : handle(std::make_unique<detail::FileHandle>()) {}
File::~File() = default;

System::Status File::open(std::wstring const& path, unsigned access, unsigned) {
    // Only the write bit decides: 3 & 2 is 2, so access 3 opens for both, while 1 & 2 is 0 and
    // opens for reading. Access 2 alone also opens for both.
    auto const mode = (access & WRITE) ? detail::FileHandle::Mode::ReadWrite : detail::FileHandle::Mode::Read;
    return System::Status(handle->open(path, mode) ? 0 : FAILED);
}

void File::close() { (void)handle->close(); }
bool File::isOpen() const { return handle->isOpen(); }

// Reaching the end is a success with a short count; an error also reports the bytes read before
// it.
System::Result<unsigned> File::read(void* buffer, unsigned n) {
    if (!handle->isOpen()) return {0, System::Status(FAILED)};
    unsigned done = 0;
    auto* const bytes = static_cast<unsigned char*>(buffer);
    while (done < n) {
        std::int64_t const got = handle->read(bytes + done, n - done);
        if (got < 0) return {done, System::Status(FAILED)};
        if (got == 0) break;
        done += static_cast<unsigned>(got);
    }
    return {done, System::Status()};
}

System::Result<unsigned> File::write(void const* bytes, unsigned n) {
    if (!handle->isOpen()) return {0, System::Status(FAILED)};
    auto const done = static_cast<unsigned>(handle->write(bytes, n));
    return {done, System::Status(done == n ? 0 : FAILED)};
}

std::uint64_t File::getSize() const {
    std::int64_t const size = handle->isOpen() ? handle->getSize() : -1;
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

System::Status File::setPosition(std::int64_t offset, int origin) {
    return System::Status(handle->isOpen() && handle->seek(offset, origin) >= 0 ? 0 : FAILED);
}

System::Status File::setEndOfFile() { return System::Status(handle->isOpen() && handle->truncateHere() ? 0 : FAILED); }

}  // namespace Velk
