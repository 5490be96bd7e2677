// A fresh host directory per test, removed afterwards, with helpers to put
// files there and read them back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace kestra::test {

// SetUp makes the directory before each test body and TearDown removes it with everything in it,
// so a test finds no files left by another.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The process id and a random number keep test programs running at the same time out of
        // each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("kestra-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // With the error code passed in, a failed removal is ignored instead of throwing out of
        // the teardown.
        std::filesystem::remove_all(dir, ec);
    }
    static void put(const std::filesystem::path& p, const std::string& content) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    static std::string get(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
};

}  // namespace kestra::test
