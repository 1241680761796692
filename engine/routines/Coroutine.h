// The one place that picks the coroutine header: <coroutine> where the standard library has it,
// <experimental/coroutine> for older libc++ (the web toolchain's).
#pragma once

#if __has_include(<coroutine>) && (!defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 14000)
#include <coroutine>
namespace fizz::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fizz::co
#else
#include <experimental/coroutine>
namespace fizz::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fizz::co
#endif
