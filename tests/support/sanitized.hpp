// Whether the tests run under AddressSanitizer, whose bookkeeping makes the
// programs some 50 times slower and fills the memory they would be
// measured by.
#ifndef TESS_TESTS_SUPPORT_SANITIZED_HPP
#define TESS_TESTS_SUPPORT_SANITIZED_HPP

namespace tess::testing {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

}  // namespace tess::testing

#endif
