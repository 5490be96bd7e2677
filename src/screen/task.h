// Task<T>: a screen's flow as a coroutine. A screen that waits for input
// awaits the next key (Screen::nextKey) and is suspended until the one input
// loop (screen/input_loop.h) reads an event and hands it over; a screen that
// opens another awaits that screen's Task, which runs until it is done.
//
// A Task starts when it is awaited (or when the input loop starts it) and
// hands its result, or the exception it ended with, to its awaiter. Each
// Task owns its coroutine frame: destroying the outermost Task destroys the
// whole chain of suspended screens, as unwinding a stack would.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace kestra {

template <class T>
class Task;

namespace task_detail {

struct PromiseBase {
    // Who awaits this task: resumed when it ends (nothing for the outermost).
    std::coroutine_handle<> continuation = std::noop_coroutine();
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
            return done.promise().continuation;
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object();
    void return_value(T v) { value = std::move(v); }
    T take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object();
    void return_void() {}
    void take() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace task_detail

template <class T = void>
class [[nodiscard]] Task {
  public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a task runs it; the awaiter goes on when it is done.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) noexcept {
        handle_.promise().continuation = awaiter;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

    // For the input loop: runs the outermost task until it first waits.
    void start() { handle_.resume(); }
    bool done() const { return handle_.done(); }
    T result() { return handle_.promise().take(); }

  private:
    Handle handle_;
};

namespace task_detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail

}  // namespace kestra
