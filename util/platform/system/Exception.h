#pragma once
// The library's exceptions. `what()` tells the cause, with the path or line where known.

#include <platform/Export.h>

#include <exception>
#include <string>

namespace Velk {

class VELK_UTILS_EXPORT Exception : public std::exception {
public:
    Exception();
    explicit Exception(std::string message);
    explicit Exception(std::wstring const& message);

    char const* what() const noexcept override;
    /// The message as wide text.
    std::wstring getMessage() const;

    /// The class name recorded by the thrower, or empty.
    char const* getTypeName() const noexcept;
    void setTypeName(char const* name);

private:
    std::string message;
    std::string typeName;
};

/// Storage could not be had.
class VELK_UTILS_EXPORT MemoryException : public Exception {
public:
    MemoryException();
    MemoryException(MemoryException const&) = default;
    MemoryException& operator=(MemoryException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~MemoryException() override;
};

/// An empty pointer was used.
class VELK_UTILS_EXPORT NullPointerException : public Exception {
public:
    NullPointerException();
    NullPointerException(NullPointerException const&) = default;
    NullPointerException& operator=(NullPointerException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~NullPointerException() override;
};

/// Malformed text or data; `getLine()` is the number of lines read, 0 when unknown.
class VELK_UTILS_EXPORT ParseException : public Exception {
public:
    ParseException();
    explicit ParseException(unsigned line);
    /// `what()` names the line, unless it is 0, and the cause: "Parse error at line 3: ...".
    ParseException(unsigned line, std::string const& cause);
    ParseException(ParseException const&) = default;
    ParseException& operator=(ParseException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~ParseException() override;

    unsigned getLine() const noexcept;

private:
    unsigned line = 0;
};

/// Reading or writing failed.
class VELK_UTILS_EXPORT IOException : public Exception {
public:
    explicit IOException(std::wstring const& message);
    explicit IOException(std::string message);
    IOException(IOException const&) = default;
    IOException& operator=(IOException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~IOException() override;
};

/// The data ended before what was asked for had come.
class VELK_UTILS_EXPORT EndOfStreamException : public IOException {
public:
    EndOfStreamException();
    EndOfStreamException(EndOfStreamException const&) = default;
    EndOfStreamException& operator=(EndOfStreamException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~EndOfStreamException() override;
};

/// A read was interrupted by the host.
class VELK_UTILS_EXPORT InterruptedIOException : public IOException {
public:
    InterruptedIOException();
    InterruptedIOException(InterruptedIOException const&) = default;
    InterruptedIOException& operator=(InterruptedIOException const&) = default;
    /// Out of line, so that the class's type and virtual table live in the library alone.
    ~InterruptedIOException() override;
};

/// Copies `exception` and records its class name on the copy, ready to be thrown.
template <class E>
E withTypeName(E const& exception, char const* typeName) {
    E copy(exception);
    copy.setTypeName(typeName);
    return copy;
}

inline NullPointerException withTypeName(NullPointerException const& e) {
    return withTypeName(e, "Velk::NullPointerException");
}
inline ParseException withTypeName(ParseException const& e) { return withTypeName(e, "Velk::ParseException"); }
inline IOException withTypeName(IOException const& e) { return withTypeName(e, "Velk::IOException"); }

}  // namespace Velk
