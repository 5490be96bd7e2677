// The 8.3 names of saved copies: from a value, or numbered after the master.
#include "models/batch/names.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"

namespace kestra {
namespace {

TEST(CopyNames, FromAValue) {
    struct Case {
        std::string value;  // code page 437
        std::string name;
    } cases[] = {
        {"1042", "1042"},
        {"smith", "SMITH"},
        {"Harbour Supplies Ltd", "HARBOUR"},  // the "_" after it would end the name
        {"Jo Ann", "JO_ANN"},
        {"M\x81ller", "MULLER"},  // ü
        {"Stra\xE1"
         "e",
         "STRASSE"},
        {"a.b/c*d", "A_B_C_D"},
        {"inv-2024_07", "INV-2024"},
        {"  ...  ", ""},
        {"\xE3\xE4", ""},  // π Σ: nothing a name can hold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseNameFrom(c.value), c.name) << c.value;
        if (!c.name.empty()) {
            EXPECT_TRUE(dosname::fits83(c.name + ".FMS")) << c.name;
        }
    }
}

TEST(CopyNames, Numbered) {
    EXPECT_EQ(numberedBaseName("invoice", 1, 200), "INVO0001");
    EXPECT_EQ(numberedBaseName("invoice", 10000, 10000), "INV10000");
    EXPECT_EQ(numberedBaseName("a b", 7, 9), "A_B0007");
    EXPECT_EQ(numberedBaseName("X", 12, MaxNumberedCopies), "00000012");
}

}  // namespace
}  // namespace kestra
