// A headless program started in C:\FORMS and driven from its main menu,
// for scenario tests of opening, editing, saving and quitting. Files are
// written and read in the forms directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_object.h"

namespace kestra::test {

struct FormSession {
    TestProgram tp;
    Program& p = tp.program();
    FormDocument& doc = p.doc;

    // The whole program from start-up (a settings file is written, the
    // About screen is passed), then `script` from the main menu. The test
    // goes on with the program waiting for a key.
    void session(const std::string& script) {
        tp.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
        tp.keys("Space " + script);
        const RunEnd end = tp.runProgram();
        ASSERT_TRUE(end.waiting) << script;
    }

    std::vector<uint8_t> bytesOf(const std::string& name) const {
        const std::string s = tp.readFile(name);
        return {s.begin(), s.end()};
    }
    std::string row25(int page = -1) const { return tp.text(25, 1, 80, page); }

    // A binary form file: header, marker, `rows` (cell words, each row ended
    // by 13 here), the remaining rows empty, the width.
    static std::string formFile(const std::vector<std::vector<uint16_t>>& rows, int width = 80) {
        std::vector<uint16_t> words{255};
        for (int r = 0; r < 63; ++r) {
            if (r < static_cast<int>(rows.size()))
                words.insert(words.end(), rows[r].begin(), rows[r].end());
            words.push_back(13);
        }
        words.push_back(static_cast<uint16_t>(width));
        const size_t n = words.size() * 2;
        std::string out{'\xFD', 0, 0, 0, 0, static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
        for (uint16_t w : words) {
            out.push_back(static_cast<char>(w & 0xFF));
            out.push_back(static_cast<char>(w >> 8));
        }
        return out;
    }
    // The data part of a form file (everything after the 5 bytes whose
    // middle words readers ignore).
    static std::string dataOf(const std::string& file) {
        return file.size() < 5 ? "" : file.substr(5);
    }
};

}  // namespace kestra::test
