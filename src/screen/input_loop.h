// The one input loop: the program reads its input events here, and only
// here, and hands each to the screen that is up.
//
// Every screen is a coroutine (a Task, screen/task.h) that awaits the next
// key; a screen that opens another awaits that one's Task. runScreens starts
// the outermost task, then reads one event at a time and resumes the screen
// waiting for it, until the task is done. What the console throws (the end
// of a key script) and what the task ends with (the end of the program)
// come out of runScreens; the suspended screens are destroyed with the task.
#pragma once

#include <stdexcept>
#include <utility>

#include "screen/screen.h"
#include "screen/task.h"

namespace kestra {

template <class T>
T runScreens(Screen& s, Task<T> task) {
    struct ForgetWaiter {
        Screen& s;
        ~ForgetWaiter() { s.dropWaiter(); }
    } forget{s};
    task.start();
    while (!task.done()) {
        if (!s.screenWaiting()) throw std::logic_error("a screen is suspended without waiting");
        s.deliverNextEvent();
    }
    return task.result();
}

}  // namespace kestra
