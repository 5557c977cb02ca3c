#pragma once
// Tests run with the debug checks on. A check that fires outside an `ExpectedChecks` scope fails
// the running test; inside one, the reports are collected for the test to inspect.

#include <string>
#include <vector>

namespace Velk::test {

struct CheckReport {
    std::string condition;
    std::string sourcePath;
    unsigned line = 0;
};

/// Turns testing off for its lifetime, as a host that does not test would run.
class TestingOff {
public:
    TestingOff();
    ~TestingOff();
    TestingOff(TestingOff const&) = delete;
    TestingOff& operator=(TestingOff const&) = delete;
};

class ExpectedChecks {
public:
    ExpectedChecks();
    ~ExpectedChecks();
    ExpectedChecks(ExpectedChecks const&) = delete;
    ExpectedChecks& operator=(ExpectedChecks const&) = delete;

    std::vector<CheckReport> const& getReports() const;
    /// Whether a check with this condition text fired, optionally in this source.
    bool saw(std::string const& condition, std::string const& sourcePath = "") const;
};

}  // namespace Velk::test
