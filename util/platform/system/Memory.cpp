#include <platform/system/Exception.h>
#include <platform/system/Memory.h>

#include <cstdlib>

namespace Velk {

void* BufferImpl::reallocate(void* data, std::size_t bytes) {
    if (bytes == 0) {
        std::free(data);
        return nullptr;
    }
    void* const result = std::realloc(data, bytes);
    if (result == nullptr) throw withTypeName(MemoryException(), "Velk::MemoryException");
    return result;
}

ReferenceCountable::~ReferenceCountable() = default;

}  // namespace Velk
