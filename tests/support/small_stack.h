#pragma once
// Runs a function on a thread with a stack of the given size, as small as the
// threads some platforms give each call: a fault that depends on depth shows.
#include <pthread.h>

#include <functional>

namespace corvex::testing {

inline bool RunWithStack(size_t bytes, std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (pthread_attr_setstacksize(&attr, bytes) != 0) {
        pthread_attr_destroy(&attr);
        return false;
    }
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<std::function<void()>*>(f))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, &fn) == 0;
    pthread_attr_destroy(&attr);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace corvex::testing
