// Runs a piece of code and returns what it printed on standard output and error.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

struct Output {
    std::string out, err;
};

template <class Fn>
Output capture(Fn fn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    Output o;
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
    return o;
}
