/*
 * Keeps one process-wide map of named values behind a mutex; storing and reading both go through
 * the same instance and hold its lock throughout.
 */
#include <platform/system/ApplicationRegistry.h>

#include <map>
#include <mutex>

namespace Velk {
namespace {

struct Values {
    std::mutex lock;
    std::map<std::string, Variant> map;
};

Values& getValues() {
    // Built on the first call, which C++ makes thread-safe, so static initialisers may already use
    // it.
    static Values values;
    return values;
}

}  // namespace

void ApplicationRegistry::setValue(std::string const& key, Variant const& value) {
    Values& values = getValues();
    std::lock_guard<std::mutex> const guard(values.lock);
    values.map[key] = value;
}

Variant ApplicationRegistry::getValue(std::string const& key) {
    Values& values = getValues();
    std::lock_guard<std::mutex> const guard(values.lock);
    auto const found = values.map.find(key);
    // The result is constructed before the guard releases the lock.
    return found != values.map.end() ? found->second : Variant();
}

}  // namespace Velk
