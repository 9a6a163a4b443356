#pragma once

#include <functional>

// Runs the event loop until the condition holds, waking on every event (a network answer, a queued
// call, a deferred delete) instead of polling in fixed steps, so a loopback answer that comes in about
// a millisecond is seen about a millisecond later. False when timeoutMs passes first. The default is
// generous because a sanitizer build on a busy machine is slow; a wait that holds returns at once.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000);

// Test forms (files that include QTest): the check fails with the expression when the time is up.
#define WAIT_VERIFY(expr) QVERIFY2(waitFor([&] { return bool(expr); }), "timed out waiting for " #expr)
#define WAIT_COMPARE(actual, expected)                                                                       \
    do {                                                                                                     \
        waitFor([&] { return (actual) == (expected); });                                                     \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)
