// The scenario fixture of the drawing tools.
#include "screens/drawing/tests/tool_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "models/form/form_file.h"
#include "platform/terminal/cp437.h"

namespace kestra::test {

namespace {

// The help file the build made (the test runs in its folder of the build
// tree unless told where the build is), or nothing when it is not there.
std::string builtHelpFile() {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    const fs::path build = dir && *dir ? fs::path(dir) : fs::current_path().parent_path();
    std::ifstream in(build / "help" / "KSHELP.HLP", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width dialog lists 80, 110, 132 and 136 from the top, 80 highlighted.
std::string widthKeys(int width) {
    std::string keys;
    for (int w : FormWidths) {
        if (w == width) break;
        keys += "Down ";
    }
    return keys + "Enter";
}

}  // namespace

void ToolSession::session(const std::string& script) {
    tp.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    const std::string help = builtHelpFile();
    if (!help.empty()) tp.writeFile("KSHELP.HLP", help);
    tp.keys("Space " + script);
    ASSERT_TRUE(tp.runProgram().waiting) << script;
}

void ToolSession::design(const std::string& script, int width) {
    session("Down Enter " + widthKeys(width) + " " + script);
}

void ToolSession::fillIn(const FormDocument& form, const std::string& script) {
    const std::vector<uint8_t> bytes = encodeForm(form);
    tp.writeFile("FORM.FM_", std::string(bytes.begin(), bytes.end()));
    session("Enter Enter " + script);
}

std::string to(int row, int col) {
    return times("Down", row - 1) + times("Right", col - 1);
}

std::string times(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key + " ";
    return keys;
}

int glyphCount(const std::string& utf8) {
    int n = 0;
    for (unsigned char byte : utf8) n += (byte & 0xC0) != 0x80;  // not a continuation byte
    return n;
}

std::string ToolSession::cells(int row, int col, int len) const {
    std::string bytes;
    for (int c = col; c < col + len; ++c) bytes += static_cast<char>(doc.ch(row, c));
    return cp437ToUtf8(bytes);
}

std::string ToolSession::screenText(int row, int col, int len) const {
    return cp437ToUtf8(tp.text(row, col, len));
}

}  // namespace kestra::test
