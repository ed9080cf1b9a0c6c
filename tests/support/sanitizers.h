// DVX_UNDER_ASAN is defined when the tests are built with the address
// sanitizer, which keeps its own account of memory and threads.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DVX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DVX_UNDER_ASAN 1
#endif
#endif
