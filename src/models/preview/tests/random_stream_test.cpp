// Random streams in every language: the virtual printer never crashes,
// never loops, and every character it lays out stands on its sheet; the
// renderer makes a PDF of whatever it laid out. (fuzz/printer_stream_fuzz.cpp
// goes on from here for as long as it is let run.)
#include <gtest/gtest.h>

#include <random>

#include "models/preview/interpreter.h"
#include "models/preview/pdf_renderer.h"

namespace {

using namespace kestra;

// Bytes that make commands often: escapes, command letters and small
// parameters, between random bytes.
std::vector<uint8_t> randomStream(std::mt19937& rng) {
    static const std::string Telling =
        "\x1b\x1b\x1b\r\n\x0c\x08\x09\x0e\x0f\x12\x14@PMgWwS-t!3AJC$\\(^.*&[:5EeFGHT0%&dlpsaXkBbf";
    std::vector<uint8_t> out(rng() % 700);
    for (uint8_t& b : out) {
        const unsigned pick = rng() % 8;
        if (pick < 3) {
            b = static_cast<uint8_t>(Telling[rng() % Telling.size()]);
        } else if (pick < 5) {
            b = static_cast<uint8_t>(rng() % 10 + '0');
        } else if (pick < 6) {
            b = static_cast<uint8_t>(rng() % 4);
        } else {
            b = static_cast<uint8_t>(rng());
        }
    }
    return out;
}

TEST(RandomStreams, LaidOutOnTheirSheetsInEveryLanguage) {
    const auto fonts = PreviewFonts::load();
    std::mt19937 rng(20260207);
    for (PrinterLanguage language :
         {PrinterLanguage::Plain, PrinterLanguage::EscP, PrinterLanguage::EscP2,
          PrinterLanguage::Proprinter, PrinterLanguage::Pcl}) {
        for (int i = 0; i < 300; ++i) {
            const auto stream = randomStream(rng);
            const PrintedJob job = interpretStream(stream, language);
            const std::string where =
                std::string(languageName(language)) + " stream " + std::to_string(i);
            ASSERT_EQ(job.pageCount, job.pages.size()) << where;
            EXPECT_LE(job.skippedCommands, static_cast<int>(stream.size())) << where;
            for (const PrintedPage& page : job.pages) {
                ASSERT_GT(page.paper.width, 0) << where;
                ASSERT_GT(page.paper.length, 0) << where;
                for (const PrintedChar& c : page.chars) {
                    ASSERT_GE(c.x, 0) << where;
                    ASSERT_GT(c.width, 0) << where;
                    ASSERT_LE(c.x + c.width, page.paper.width) << where;
                    ASSERT_GE(c.top, 0) << where;
                    ASSERT_LT(c.top, page.paper.length) << where;
                }
            }
            if (i % 25 == 0) {
                const auto pdf = renderPdf(job.pages, *fonts);
                ASSERT_GT(pdf.size(), 4u) << where;
                EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 4), "%PDF") << where;
            }
        }
    }
}

}  // namespace
