/*
 * Takes whole seconds from the system clock and turns such a count into UTC calendar text with the
 * chrono calendar types.
 */
#include <platform/system/Date.h>

#include <chrono>
#include <cstdio>

namespace Velk {

Date Date::getNow() {
    auto const now = std::chrono::system_clock::now();
    return Date(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::wstring Date::getTimeAsString() const {
    using namespace std::chrono;
    sys_seconds const moment{std::chrono::seconds(seconds)};
    // Rounds towards the past, so the time of day is not negative before 1970: -1 gives 1969-12-31
    // and 23:59:59.
    sys_days const day = floor<days>(moment);
    year_month_day const date(day);
    hh_mm_ss const time(moment - day);
    wchar_t text[40];
    std::swprintf(text, sizeof text / sizeof text[0], L"%04d-%02u-%02u %02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()));
    return text;
}

}  // namespace Velk
