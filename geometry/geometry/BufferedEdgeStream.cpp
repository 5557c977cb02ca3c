#include <geometry/BufferedEdgeStream.h>

namespace Velk {

// Out of line, so that the shared library holds the classes' virtual tables.
BufferedEdgeStream::~BufferedEdgeStream() = default;
BufferedColorEdgeStream::~BufferedColorEdgeStream() = default;

}  // namespace Velk
