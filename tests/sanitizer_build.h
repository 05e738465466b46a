#pragma once
// Whether the test program is built with AddressSanitizer or
// ThreadSanitizer (GCC defines a macro for each; Clang names them through
// __has_feature only): a test of many or long cases takes a smaller share
// there, where each case costs several times as much.

namespace zova::test {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZOVA_SANITIZER_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZOVA_SANITIZER_BUILD 1
#endif

#if defined(ZOVA_SANITIZER_BUILD)
inline constexpr bool SanitizerBuild = true;
#else
inline constexpr bool SanitizerBuild = false;
#endif

}  // namespace zova::test
