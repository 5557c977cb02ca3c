/*
 * Builds the message texts of the exception family. The base class stores its message as UTF-8 and
 * converts to wide text on request; derived classes only compose a text and hand it up, and
 * ParseException also keeps the line number.
 */
#include <platform/system/Exception.h>
#include <platform/text/Messages.h>

#include <utility>

namespace Velk {

Exception::Exception() = default;
Exception::Exception(std::string message_) : message(std::move(message_)) {}
Exception::Exception(std::wstring const& message_) : message(Messages::getAsUTF8String(message_)) {}

// The pointer refers to the stored message, so it is valid only while this exception lives
// unchanged.
char const* Exception::what() const noexcept { return message.empty() ? "Velk::Exception" : message.c_str(); }
std::wstring Exception::getMessage() const { return Messages::getAsWideString(message); }
char const* Exception::getTypeName() const noexcept { return typeName.c_str(); }
// A null name is stored as empty, since a std::string cannot be assigned from null.
void Exception::setTypeName(char const* name) { typeName = name != nullptr ? name : ""; }

MemoryException::MemoryException() : Exception(std::string("Out of memory.")) {}
NullPointerException::NullPointerException() : Exception(std::string("Null pointer.")) {}
MemoryException::~MemoryException() = default;
NullPointerException::~NullPointerException() = default;

// The line keeps its initial 0, which stands for unknown.
ParseException::ParseException() : Exception(std::string("Parse error.")) {}
ParseException::ParseException(unsigned line_)
    : Exception("Parse error at line " + std::to_string(line_) + "."), line(line_) {}
ParseException::ParseException(unsigned line_, std::string const& cause)
    : Exception((line_ == 0 ? std::string("Parse error: ") : "Parse error at line " + std::to_string(line_) + ": ") +
                cause),
      line(line_) {}
unsigned ParseException::getLine() const noexcept { return line; }
ParseException::~ParseException() = default;

IOException::IOException(std::wstring const& message_) : Exception(message_) {}
IOException::IOException(std::string message_) : Exception(std::move(message_)) {}
IOException::~IOException() = default;

// Derives from IOException, so a handler for that type catches this too.
EndOfStreamException::EndOfStreamException() : IOException(std::string("End of stream.")) {}
InterruptedIOException::InterruptedIOException() : IOException(std::string("Interrupted.")) {}
EndOfStreamException::~EndOfStreamException() = default;
InterruptedIOException::~InterruptedIOException() = default;

}  // namespace Velk
