// The settings file: what its first item is and what a write puts on disk.
#include "models/print/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

const std::string PlainIni = std::string("PLAIN   .PRT\r\n\x1A", 15);

TEST(SettingsFile, FirstItemRules) {
    struct Case {
        std::string bytes, item;
    } cases[] = {
        {PlainIni, "PLAIN   .PRT"},
        {"PLAIN   .PRT\r\n", "PLAIN   .PRT"},  // written by another editor, no 0x1A
        {"   EPSONFX .PRT\r\nIGNORED\r\n", "EPSONFX .PRT"},
        {"LASER   .PRT,MORE", "LASER   .PRT"},
        {"LASER   .PRT\x1A", "LASER   .PRT"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstSettingsItem(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())), c.item)
            << c.bytes;
    std::vector<uint8_t> written = settingsFileBytes("PLAIN   .PRT");
    EXPECT_EQ(std::string(written.begin(), written.end()), PlainIni);
}

}  // namespace
}  // namespace kestra
