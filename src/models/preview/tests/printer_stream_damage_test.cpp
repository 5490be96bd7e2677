// Streams a fuzzing run found faults with, kept as fixtures.
#include <gtest/gtest.h>

#include "models/preview/interpreter.h"
#include "models/preview/tests/support/engine_rows.h"

namespace {

using namespace kestra;
using kestra::test::bytesOf;

// PCL allows a line spacing of 0 (ESC & l 0 C): lines then do not move. A
// top margin or a page size set after it must not divide by it.
TEST(PrinterStreamDamage, PclLineSpacingOfZero) {
    for (const char* input :
         {"ESC 'E' ESC '&l0C' ESC '&l1E' 'a' LF 'b'", "ESC 'E' ESC '&l0C' ESC '&l26A' 'a' LF 'b'",
          "ESC 'E' ESC '&l0c2E' 'a' LF LF 'b'"}) {
        const std::string bytes = bytesOf(input);
        const PrintedJob job = interpretStream(
            {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, PrinterLanguage::Pcl);
        ASSERT_EQ(job.pages.size(), 1u) << input;
        ASSERT_EQ(job.pages[0].chars.size(), 2u) << input;
        EXPECT_EQ(job.pages[0].chars[0].top, job.pages[0].chars[1].top) << input;
    }
}

// A page length shorter than the top of form (ESC C 1: one line) and a
// form feed: the next sheet's first line is still on that sheet.
TEST(PrinterStreamDamage, PageShorterThanTheTopOfForm) {
    const std::string bytes =
        bytesOf("ESC '@' 'e' ESC 'C' 1 'line' ESC 'C' 1 'line' CR LF 'a' LF FF 'cr' ESC '@' 'x'");
    const PrintedJob job = interpretStream(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, PrinterLanguage::EscP);
    ASSERT_FALSE(job.pages.empty());
    for (const PrintedPage& page : job.pages) {
        for (const PrintedChar& c : page.chars) {
            EXPECT_LT(c.top, page.paper.length) << c.code;
        }
    }
}

// A line wider than A4, printed below the eleventh inch of an A4 sheet: the
// job goes on 11-inch wide fanfold, laid out again for it, so the line
// lands on the second sheet instead of below the end of the first.
TEST(PrinterStreamDamage, WideLineLowOnALongSheet) {
    InterpreterOptions a4;
    a4.paper = A4Paper;
    const std::string bytes = bytesOf("ESC 'f' 1 66") + std::string(110, '\xe4');
    const PrintedJob job = interpretStream(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, PrinterLanguage::EscP, a4);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[1].paper, WideFanfold);
    for (const PrintedChar& c : job.pages[1].chars) EXPECT_LT(c.top, WideFanfold.length);
}

}  // namespace
