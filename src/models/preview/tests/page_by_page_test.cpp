// The preview page by page: a stream read in pieces split anywhere lays
// out the pages it lays out read at once; pages are handed on as they end
// and a job over the page limit is refused before any is; the PDF file is
// written through a temporary file nothing planted can redirect, and no
// failure leaves that file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "models/preview/interpreter.h"
#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"
#include "models/preview/tests/scratch_test.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "platform/dos/dos.h"

namespace {

using namespace kestra;
namespace fs = std::filesystem;

// Takes the same quoted token text as the tables of cases, so plain text needs its own single
// quotes inside the string.
std::vector<uint8_t> bytes(const std::string& tokens) {
    const std::string s = kestra::test::bytesOf(tokens);
    return {s.begin(), s.end()};
}

// Hands the stream out in pieces of 1, 2, ... `largest` bytes, round and
// round, so every command is split somewhere.
class PieceSource : public JobSource {
  public:
    PieceSource(std::vector<uint8_t> bytes, size_t largest)
        : bytes_(std::move(bytes)), largest_(largest) {}
    // Gives the least of the room in the buffer, the bytes left and the current piece size. Seven
    // bytes with a largest of 3 come out as 1, 2, 3 and 1, and after that each read returns 0.
    size_t read(std::span<uint8_t> buffer) override {
        const size_t n = std::min({buffer.size(), bytes_.size() - done_, next_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(done_), n, buffer.begin());
        done_ += n;
        // Stays within 1 to largest_: with 3 it runs 1, 2, 3, 1. It is never 0, so a read into a
        // buffer with room returns 0 only when the stream is used up.
        next_ = next_ % largest_ + 1;
        return n;
    }
    // The piece size is not reset, so a second pass over the stream can be split at other places
    // than the first.
    void rewind() override { done_ = 0; }

  private:
    std::vector<uint8_t> bytes_;
    size_t largest_;
    size_t done_ = 0;
    size_t next_ = 1;
};

// Marks are compared in the order they were printed, so the same marks in another order count as a
// difference. Sizes are checked before any indexing.
bool samePages(const PrintedJob& a, const std::vector<PrintedPage>& b) {
    if (a.pages.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        const auto& x = a.pages[i];
        const auto& y = b[i];
        if (x.paper != y.paper || x.chars.size() != y.chars.size()) return false;
        for (size_t j = 0; j < x.chars.size(); ++j) {
            const PrintedChar& c = x.chars[j];
            const PrintedChar& d = y.chars[j];
            if (c.x != d.x || c.top != d.top || c.width != d.width || c.code != d.code ||
                c.attrs != d.attrs || c.em != d.em) {
                return false;
            }
        }
    }
    return true;
}

TEST(PageByPage, AStreamInPiecesIsLaidOutAsAtOnce) {
    struct Case {
        PrinterLanguage language;
        const char* tokens;
    };
    // Several streams hold commands that carry counted data, where a split can fall inside the
    // count or the data. The EscP2, Pcl and Plain streams end without a form feed, so their last
    // page has to come out at the end of the input.
    const Case cases[] = {
        {PrinterLanguage::EscP,
         "ESC '@' ESC 'E' 'bold' ESC 'F' CR LF ESC '3' 72 'x' CR LF "
         "ESC '*' 0 3 0 1 2 3 'after' FF 'two' CR LF"},
        {PrinterLanguage::EscP2, "ESC '(^' 3 0 'abc' ESC '$' 100 0 'at' CR LF ESC 'w' 1 'hi'"},
        {PrinterLanguage::Proprinter, "ESC 'A' 12 ESC '2' 'one' CR LF ESC '\\' 2 0 'de' FF"},
        {PrinterLanguage::Pcl,
         "ESC 'E' ESC '(s1b12H' 'pcl' CR LF ESC '&a10C' ESC '&p3X' 'abc' "
         "ESC '&l2A' 'letter' FF ESC '*p300x300Y' 'here'"},
        {PrinterLanguage::Plain, "'plain' CR LF HT 'tab' BS '_' FF FF 'last'"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> stream = bytes(c.tokens);
        const PrintedJob whole = interpretStream(stream, c.language);
        // A largest of 1 splits between every two bytes; 3 and 7 shift the splits and leave some
        // commands whole.
        for (size_t largest : {size_t{1}, size_t{3}, size_t{7}}) {
            PieceSource pieces(stream, largest);
            std::vector<PrintedPage> pages;
            const PrintedJob job = layOutJob(pieces, c.language, {}, [&](PrintedPage&& page) {
                pages.push_back(std::move(page));
            });
            EXPECT_TRUE(samePages(whole, pages))
                << languageName(c.language) << " in pieces of up to " << largest;
            // The job returned by layOutJob is checked for its totals only; the pages themselves
            // come through the callback.
            EXPECT_EQ(job.pageCount, whole.pages.size());
            EXPECT_EQ(job.skippedCommands, whole.skippedCommands);
            EXPECT_EQ(job.endedInCommand, whole.endedInCommand);
        }
    }
}

TEST(PageByPage, ACommandAsLongAsTheLongestIsReadWholeAcrossPieces) {
    // A raster band of 255 rows of 65,535 dots, then text: the band is
    // skipped whole, the text printed after it.
    std::vector<uint8_t> stream = bytes("ESC '.' 0 10 10 255 255 255");
    // The last two bytes give 255 + 255 * 256 = 65,535 dots a row, which take 8192 bytes, so 255
    // rows need 2,088,960 bytes of data.
    stream.resize(stream.size() + 255 * 8192, 0xAA);
    const std::vector<uint8_t> tail = bytes("'after'");
    stream.insert(stream.end(), tail.begin(), tail.end());
    // The tail is on both sides, so this holds the command itself, head and data, to
    // MaxCommandBytes. A band over that would no longer test the longest command.
    ASSERT_LE(stream.size(), MaxCommandBytes + tail.size());
    PieceSource pieces(stream, 4096);
    std::string printed;
    const PrintedJob job = layOutJob(pieces, PrinterLanguage::EscP2, {}, [&](PrintedPage&& page) {
        for (const PrintedChar& c : page.chars) printed += static_cast<char>(c.code);
    });
    // Any band byte taken for text would show up here as an extra character.
    EXPECT_EQ(printed, "after");
    EXPECT_EQ(job.skippedCommands, 1);
    EXPECT_FALSE(job.endedInCommand);
}

TEST(PageByPage, PagesAreHandedOnAsTheyEndAndAJobOverTheLimitIsRefusedFirst) {
    std::string tokens;
    for (int i = 0; i < 5; ++i) tokens += "'page' FF ";
    const std::vector<uint8_t> stream = bytes(tokens);
    SpanSource source(stream);
    size_t handed = 0;
    // Five pages pass a limit of 5, so the limit itself is allowed, and the form feed that ends
    // the stream adds no empty sixth page.
    EXPECT_EQ(layOutJob(
                  source, PrinterLanguage::Plain, {}, [&](PrintedPage&&) { ++handed; }, 5)
                  .pageCount,
              5u);
    EXPECT_EQ(handed, 5u);
    handed = 0;
    try {
        // The source is used again without a rewind here, so the test counts on layOutJob reading
        // from the start by itself.
        layOutJob(
            source, PrinterLanguage::Plain, {}, [&](PrintedPage&&) { ++handed; }, 4);
        ADD_FAILURE() << "a job of 5 pages passed a limit of 4";
    } catch (const PreviewError& e) {
        // The message gives the job's real page count, not the limit of 4.
        EXPECT_NE(std::string(e.what()).find("5 pages"), std::string::npos) << e.what();
    }
    // A page handed on before the refusal would already be in the caller's output, so the count
    // must still be 0.
    EXPECT_EQ(handed, 0u);
}

TEST(PageByPage, AWideJobGoesOnFanfoldWideEnoughForItsWidestLine) {
    // 150 characters at 10 cpi: 15 inches, wider than fanfold's 14 7/8.
    const std::vector<uint8_t> stream = bytes("'" + std::string(150, 'w') + "' CR LF FF 'narrow'");
    for (size_t largest : {size_t{1}, size_t{64}}) {
        PieceSource pieces(stream, largest);
        std::vector<PaperSize> sheets;
        const PrintedJob job = layOutJob(pieces, PrinterLanguage::EscP, {},
                                         [&](PrintedPage&& page) { sheets.push_back(page.paper); });
        EXPECT_TRUE(job.widerThanPaper);
        ASSERT_EQ(sheets.size(), 2u);
        for (const PaperSize& sheet : sheets) {
            // 150 * 2160 + 2 * 5400 = 334,800 units, the line plus a quarter inch at each side.
            // The second sheet has only a short word but is just as wide: the width is settled for
            // the whole job before the first page is handed on.
            EXPECT_EQ(sheet.width, 150 * inches(1, 10) + 2 * inches(1, 4));
            EXPECT_EQ(sheet.length, WideFanfold.length);
        }
    }
}

// GoogleTest builds a new fixture for each test, so every test loads its own fonts and starts from
// a default profile.
class PdfFile : public kestra::test::ScratchTest {
  protected:
    std::shared_ptr<const PreviewFonts> fonts_ = PreviewFonts::load();
    PrinterProfile plain_;
};

TEST_F(PdfFile, ThousandsOfPagesAreAllLaidOut) {
    std::string stream;
    constexpr size_t Pages = 2500;  // more than a preview once kept
    // These are raw bytes, not token text, and each page ends in a form feed, so the page count
    // equals the number of rounds.
    for (size_t i = 0; i < Pages; ++i) stream += "page " + std::to_string(i + 1) + "\r\n\f";
    SpanSource source(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    PdfWriter pdf(*fonts_, path("out.pdf"));
    EXPECT_EQ(previewJobInto(source, plain_, {}, pdf).pageCount, Pages);
    // The file takes its final name only on finish, so it has to come before the reads below.
    pdf.finish();
    const auto pages = kestra::test::pdfPages(read("out.pdf"));
    ASSERT_EQ(pages.size(), Pages);
    EXPECT_NE(kestra::test::pdfText(read("out.pdf")).find("page 2500"), std::string::npos);
}

TEST_F(PdfFile, APlantedLinkAtTheTemporaryNameIsNeitherFollowedNorKept) {
    write("victim", "not to be touched");
    // The links stand at the names the three ways of writing use for their temporary files: the
    // final name plus ".part". Opening one through the link would overwrite victim.
    fs::create_symlink(dir_ / "victim", dir_ / "out.pdf.part");
    fs::create_symlink(dir_ / "victim", dir_ / "port.pdf.part");
    fs::create_symlink(dir_ / "victim", dir_ / "bytes.pdf.part");

    PdfWriter pdf(*fonts_, path("out.pdf"));
    pdf.finish();
    auto port = makePdfPrinterPort(
        path("port.pdf"), [this] { return plain_; }, PaperKind::Letter, fonts_);
    // One character is enough to give the port a job, and endJob makes it write the file.
    port->send('x');
    port->endJob();
    writePdfFile(path("bytes.pdf"), {'%', 'P', 'D', 'F'});

    EXPECT_EQ(read("victim"), bytes("'not to be touched'"));
    for (const char* name : {"out.pdf", "port.pdf", "bytes.pdf"}) {
        // symlink_status looks at the entry itself. A plain status would follow a link to victim
        // and report a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / name))) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / (std::string(name) + ".part")))) << name;
    }
    // No page was added to this writer before finish, yet the file still has one page.
    EXPECT_EQ(kestra::test::pdfPages(read("out.pdf")).size(), 1u);
}

TEST_F(PdfFile, AWriterDroppedOrFailingLeavesTheOldFileAndNoTemporaryOne) {
    write("out.pdf", "the old file");
    {
        // The inner scope destroys the writer with a page added but finish never called, so the
        // old file must stay as it was.
        PdfWriter pdf(*fonts_, path("out.pdf"));
        pdf.addPage(PrintedPage{LetterPaper, {}});
    }  // dropped unfinished, as when a job is refused part-way
    EXPECT_EQ(read("out.pdf"), bytes("'the old file'"));

    // A directory that takes no file: the writer cannot start.
    EXPECT_THROW(PdfWriter(*fonts_, path("missing/out.pdf")), PreviewError);
    // With out.pdf as the only entry, neither the dropped writer nor the failed one has left a
    // temporary file.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename(), "out.pdf");
    }
}

TEST_F(PdfFile, StandardInputAndFilesOverTheLimitAreRefusedBeforeAnyLayout) {
    write("job.prn", "0123456789");
    // Ten bytes against a limit of 10 are accepted, and against 9 refused, so the limit is
    // inclusive.
    EXPECT_NO_THROW(FileSource(path("job.prn"), 10));
    try {
        FileSource(path("job.prn"), 9);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const PreviewError& e) {
        EXPECT_NE(std::string(e.what()).find("longer than the 9 bytes"), std::string::npos);
    }
    EXPECT_THROW(FileSource(path("none.prn"), 10), PreviewError);

    // A pipe as standard input is read once into a copy, which can be read
    // again from the start.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Five bytes fit in the pipe's buffer, so the write does not wait for a reader. The write end
    // is closed next, or reading to the end of the input would never finish.
    ASSERT_EQ(::write(pipeEnds[1], "piped", 5), 5);
    ::close(pipeEnds[1]);
    // Keeps the real standard input so that it can be put back for the tests that run later in
    // this process.
    const int savedStdin = ::dup(0);
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    std::string twice;
    {
        // The name "-" stands for standard input. The source lives in its own scope and is gone
        // before descriptor 0 is restored.
        FileSource in("-", 100);
        for (int round = 0; round < 2; ++round) {
            // A pipe cannot be rewound, so the second round gets its bytes only if the source kept
            // a copy. The buffer of 16 holds all five bytes in one read.
            in.rewind();
            uint8_t buffer[16];
            const size_t n = in.read(buffer);
            twice.append(reinterpret_cast<char*>(buffer), n);
        }
    }
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    EXPECT_EQ(twice, "pipedpiped");
}

}  // namespace
