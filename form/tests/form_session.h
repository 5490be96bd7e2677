// A headless program sitting in the main menu of C:\FORMS, whose Enter
// starts the three form entries, for scenario tests of opening, editing,
// saving and quitting. Files are written and read in the forms directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_browser.h"
#include "form/open_form.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace kestra::test {

struct FormSession {
    TestProgram tp;
    Program& p = tp.program();
    FormDocument& doc = p.doc;

    // The menu loop with the three form entries behind its Enter, started
    // once; `script` is fed to it. The test ends with the program waiting.
    void session(const std::string& script) {
        p.paths.currentPath = "C:\\FORMS";
        p.paths.separator = "\\";
        tp.keys(script);
        const RunEnd end = tp.run([this] {
            drawMainMenu(p);
            drawAltBar(p);
            listFiles(p, ListingKind::Initial);
            for (;;) {
                p.workPage = 0;
                p.screen.setPages(0, 0);
                p.doc.width = 80;
                p.flags.cancelRequested = 0;
                menuKeyLoop(p);
                if (p.menuChoice == 2)
                    newMasterForm(p);
                else if (p.menuChoice == 1)
                    fillInForm(p);
                else if (p.menuChoice == 3)
                    editMasterForm(p);
            }
        });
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
