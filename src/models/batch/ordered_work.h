// Work on a stream of items on every core, with the results taken in the
// items' order: the caller's thread reads the items and takes the results,
// `jobs` threads do the work between, in chunks, with a bounded number of
// chunks under way, so memory does not grow with the stream and the
// results come out exactly as one thread would make them.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestra {

// Items in one hand-over to a worker.
inline constexpr size_t WorkChunkItems = 16;
// Chunks under way per worker.
inline constexpr size_t ChunksPerJob = 2;

// Reads items with `next` (false at the end), makes each a result with
// `work` (on `jobs` threads; on this one for 1) and hands the results to
// `take` in item order (false stops: no further items are read and the
// results under way are dropped). An exception of `work` reaches the
// caller where its result would have been taken; one of `next` or `take`
// at once. Every thread is joined before the call returns.
// `chunkItems` items go to a worker at a time.
template <class Item, class Result>
void orderedWork(size_t jobs, const std::function<bool(Item&)>& next,
                 const std::function<Result(Item&)>& work, const std::function<bool(Result&)>& take,
                 size_t chunkItems = WorkChunkItems) {
    if (jobs <= 1) {
        Item item{};
        while (next(item)) {
            Result r = work(item);
            if (!take(r)) return;
        }
        return;
    }
    struct Chunk {
        std::vector<Item> items;
        std::vector<Result> results;
        std::exception_ptr failure;
        bool done = false;
    };
    std::mutex mutex;
    // Two conditions, each told to the threads that wait for it only: a
    // chunk to work on wakes one worker, the oldest chunk done wakes the
    // caller (waking every thread for each change costs more than the
    // work of a chunk when its items are small).
    std::condition_variable workToDo, oldestDone;
    std::deque<Chunk> chunks;  // under way, oldest first; stable addresses
    size_t nextToWork = 0;     // index into chunks of the first not handed out
    bool stopping = false;
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            workToDo.wait(lock, [&] { return stopping || nextToWork < chunks.size(); });
            if (stopping) return;
            Chunk& chunk = chunks[nextToWork++];
            lock.unlock();
            try {
                chunk.results.reserve(chunk.items.size());
                for (Item& item : chunk.items) chunk.results.push_back(work(item));
            } catch (...) {
                chunk.failure = std::current_exception();
            }
            lock.lock();
            chunk.done = true;
            if (&chunk == &chunks.front()) oldestDone.notify_one();
        }
    };
    std::vector<std::thread> threads;
    const auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        workToDo.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
    };
    try {
        for (size_t i = 0; i < jobs; ++i) threads.emplace_back(worker);
        bool more = true;
        for (;;) {
            // Fill up the chunks under way.
            for (;;) {
                {
                    std::lock_guard lock(mutex);
                    if (!more || chunks.size() >= jobs * ChunksPerJob) break;
                }
                std::vector<Item> items;
                Item item{};
                while (items.size() < chunkItems && (more = next(item)))
                    items.push_back(std::move(item));
                if (items.empty()) break;
                std::lock_guard lock(mutex);
                chunks.push_back(Chunk{std::move(items), {}, nullptr, false});
                workToDo.notify_one();
            }
            std::unique_lock lock(mutex);
            if (chunks.empty()) break;
            oldestDone.wait(lock, [&] { return chunks.front().done; });
            Chunk chunk = std::move(chunks.front());
            chunks.pop_front();
            --nextToWork;
            lock.unlock();
            if (chunk.failure) std::rethrow_exception(chunk.failure);
            for (Result& r : chunk.results) {
                if (!take(r)) {
                    stop();
                    return;
                }
            }
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

}  // namespace kestra
