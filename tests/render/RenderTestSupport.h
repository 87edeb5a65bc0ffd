#pragma once
// The browser engine does not start under the sanitizers (its own
// allocator and sandbox processes): the tests that need it say so and skip.

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRAWLEX_RENDER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TRAWLEX_RENDER_SANITIZED 1
#endif
#endif

#ifdef TRAWLEX_RENDER_SANITIZED
#define RENDER_TEST_GUARD() GTEST_SKIP() << "Qt WebEngine does not run under the sanitizers; rendering is not tested here"
#else
#define RENDER_TEST_GUARD() (void)0
#endif
