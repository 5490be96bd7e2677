// The base of the form file tests on disk: a fresh scratch directory for
// each test, removed when the test ends, a DOS file system over it made by
// the fixture, and one-letter forms to save into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "models/form/form_file.h"

namespace kestra::test {

class FormScratchTest : public ::testing::Test {
  protected:
    // Makes root_ an empty directory named by `prefix`, the process and the
    // running test.
    void makeScratch(const std::string& prefix) {
        root_ = std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // A document with one letter of master text in row 1.
    static FormDocument letter(char c) {
        FormDocument doc;
        doc.ch(1, 1) = static_cast<uint8_t>(c);
        doc.kind(1, 1) = FieldKind::MasterText;
        doc.markModified();
        return doc;
    }
    static std::vector<uint8_t> encoded(char c) {
        FormDocument doc = letter(c);
        doc.recomputeRowLengths();
        return encodeForm(doc);
    }

    std::filesystem::path root_;
    std::unique_ptr<DosFileSystem> dos_;
};

}  // namespace kestra::test
