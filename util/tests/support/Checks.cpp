/*
 * Routes fired debug checks either into a shared list or into a failure of the running test. A
 * global test environment installs the receiver before the first test and removes it after the
 * last.
 */
#include "Checks.h"

#include <platform/system/Debug.h>

#include <gtest/gtest.h>

namespace Velk::test {
namespace {

// Number of live ExpectedChecks scopes; above zero, reports are collected.
int expecting = 0;
std::vector<CheckReport> reports;

void receive(char const* condition, char const* sourcePath, unsigned line) {
    if (expecting > 0) {
        reports.push_back({condition, sourcePath, line});
        return;
    }
    ADD_FAILURE() << "check failed: \"" << condition << "\" at " << sourcePath << ":" << line;
}

struct TurnTestingOn : ::testing::Environment {
    void SetUp() override { _debug::setTesting(&receive); }
    void TearDown() override { _debug::setTesting(nullptr); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new TurnTestingOn);

}  // namespace

TestingOff::TestingOff() { _debug::setTesting(nullptr); }
// Installs the receiver whatever was set before, so these scopes are not meant to nest.
TestingOff::~TestingOff() { _debug::setTesting(&receive); }

ExpectedChecks::ExpectedChecks() {
    // Only the outermost scope clears the list; a nested one adds to it.
    if (expecting++ == 0) reports.clear();
}
ExpectedChecks::~ExpectedChecks() { --expecting; }
std::vector<CheckReport> const& ExpectedChecks::getReports() const { return reports; }
bool ExpectedChecks::saw(std::string const& condition, std::string const& sourcePath) const {
    for (CheckReport const& report : reports) {
        if (report.condition == condition && (sourcePath.empty() || report.sourcePath == sourcePath)) return true;
    }
    return false;
}

}  // namespace Velk::test
