// Worker processes: each request answered by a child of its own process,
// from many threads at once; a child that dies is an error for its call
// only, and the others go on answering.
#include "models/batch/worker_processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

namespace kestra {
namespace {

// The request read back, the answering process, the request's text. Each
// answer takes a millisecond, so that calls from several threads overlap.
std::vector<uint8_t> answer(const std::vector<uint8_t>& request) {
    ByteReader in(request);
    const std::string text = in.text();
    if (text == "die") throw std::runtime_error("asked to");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ByteWriter out;
    out.number(static_cast<uint64_t>(::getpid()));
    out.text(text + " answered");
    return std::move(out.bytes());
}

std::vector<uint8_t> requestOf(const std::string& text) {
    ByteWriter out;
    out.text(text);
    return std::move(out.bytes());
}

TEST(WorkerProcesses, EveryCallIsAnsweredByAChildFromManyThreads) {
    WorkerProcesses workers(4, answer);
    ASSERT_EQ(workers.size(), 4u);
    std::vector<std::set<uint64_t>> pids(8);
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string text(static_cast<size_t>(i) * 1000, static_cast<char>('a' + t));
                const std::vector<uint8_t> reply = workers.call(requestOf(text));
                ByteReader in(reply);
                pids[t].insert(in.number());
                if (in.text() != text + " answered" || !in.atEnd()) ++wrong[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::set<uint64_t> all;
    for (size_t t = 0; t < 8; ++t) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        all.insert(pids[t].begin(), pids[t].end());
    }
    EXPECT_EQ(all.count(static_cast<uint64_t>(::getpid())), 0u);
    EXPECT_GT(all.size(), 1u);
    EXPECT_LE(all.size(), 4u);
}

TEST(WorkerProcesses, AChildThatDiesFailsItsCallOnly) {
    WorkerProcesses workers(2, answer);
    EXPECT_THROW(workers.call(requestOf("die")), WorkerLost);
    for (int i = 0; i < 5; ++i) {
        const std::vector<uint8_t> reply = workers.call(requestOf("still"));
        ByteReader in(reply);
        in.number();
        EXPECT_EQ(in.text(), "still answered");
    }
    EXPECT_THROW(workers.call(requestOf("die")), WorkerLost);
    // No child is left to answer: an error at once, not a wait.
    EXPECT_THROW(workers.call(requestOf("still")), WorkerLost);
}

}  // namespace
}  // namespace kestra
