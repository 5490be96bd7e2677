// Form files: exact bytes, decoding bounds, damaged files, and saves on a
// real directory through the DOS drive layer, with injected failures, huge
// files beside the form under a memory limit, and processes killed while
// they save.
#include "models/form/form_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "models/form/tests/form_scratch.h"
#include "models/form/text_import.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void putWord(Bytes& b, uint16_t w) {
    b.push_back(w & 0xFF);
    b.push_back(w >> 8);
}

// A form file from its data words (marker included by the caller), with the
// stated length taken from the words unless given.
Bytes formFile(const std::vector<uint16_t>& words, int statedLength = -1) {
    Bytes b{0xFD, 0x34, 0x12, 0x78, 0x56};
    putWord(b, statedLength < 0 ? static_cast<uint16_t>(words.size() * 2) : statedLength);
    for (uint16_t w : words) putWord(b, w);
    return b;
}

// The data words of an empty form with `width`, with row 1 replaced by `row1`
// (cell words only; the row end is added).
std::vector<uint16_t> words(int width, const std::vector<uint16_t>& row1 = {}) {
    std::vector<uint16_t> w{255};
    w.insert(w.end(), row1.begin(), row1.end());
    w.push_back(13);
    for (int r = 2; r <= 63; ++r) w.push_back(13);
    w.push_back(static_cast<uint16_t>(width));
    return w;
}

// The bytes of row 1 in an encoded file: from after the marker up to and
// including its row end.
Bytes row1Bytes(const Bytes& file) {
    Bytes out;
    for (size_t i = 9; i + 1 < file.size(); i += 2) {
        out.push_back(file[i]);
        out.push_back(file[i + 1]);
        if (file[i] == 13 && file[i + 1] == 0) break;
    }
    return out;
}

TEST(FormFile, EmptyFormOfWidth80) {
    FormDocument doc;
    doc.recomputeRowLengths();
    const Bytes file = encodeForm(doc);
    ASSERT_EQ(file.size(), 137u);
    EXPECT_EQ(file[0], 0xFD);
    EXPECT_EQ(file[5], 130);
    EXPECT_EQ(file[6], 0);
    EXPECT_EQ(file[7], 0xFF);
    EXPECT_EQ(file[8], 0x00);
    for (int r = 0; r < 63; ++r) {
        EXPECT_EQ(file[9 + 2 * r], 0x0D) << r;
        EXPECT_EQ(file[10 + 2 * r], 0x00) << r;
    }
    EXPECT_EQ(file[135], 0x50);
    EXPECT_EQ(file[136], 0x00);
}

TEST(FormFile, CellWords) {
    struct Case {
        const char* what;
        void (*setup)(FormDocument&);
        Bytes row;
    };
    const Case cases[] = {
        {"master text A",
         [](FormDocument& d) {
             d.ch(1, 1) = 'A';
             d.kind(1, 1) = FieldKind::MasterText;
         },
         {0x41, 0x34, 0x0D, 0x00}},
        {"tab stop on a blank in column 5",
         [](FormDocument& d) { d.kind(1, 5) = FieldKind::TabStop; },
         {0x20, 0x02, 0x20, 0x02, 0x20, 0x02, 0x20, 0x02, 0x20, 0x98, 0x0D, 0x00}},
        {"three field underscores",
         [](FormDocument& d) {
             for (int c = 1; c <= 3; ++c) {
                 d.ch(1, c) = '_';
                 d.style(1, c) = 3;
                 d.kind(1, c) = FieldKind::FieldPosition;
             }
         },
         {0x5F, 0x67, 0x5F, 0x67, 0x5F, 0x67, 0x0D, 0x00}},
        {"field tab stop, filled-in text, bold blank",
         [](FormDocument& d) {
             d.ch(1, 1) = '_';
             d.style(1, 1) = 3;
             d.kind(1, 1) = FieldKind::FieldTabStop;
             d.ch(1, 2) = 'x';
             d.style(1, 2) = 20;
             d.kind(1, 2) = FieldKind::FilledIn;
             d.ch(1, 3) = BoldBlank;
             d.style(1, 3) = 18;
         },
         {0x5F, 0xCB, 0x78, 0x14, 0xFF, 0x12, 0x0D, 0x00}},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        c.setup(doc);
        doc.recomputeRowLengths();
        EXPECT_EQ(row1Bytes(encodeForm(doc)), c.row) << c.what;
    }
}

TEST(FormFile, CellsBeyondTheWidthAreNotSaved) {
    FormDocument doc;
    doc.ch(1, 81) = 'Q';
    doc.kind(1, 90) = FieldKind::TabStop;
    doc.recomputeRowLengths();
    EXPECT_EQ(encodeForm(doc).size(), 137u);
}

TEST(FormFile, KindDecodingHasStrictBounds) {
    struct Case {
        uint8_t high;
        uint16_t style;
        FieldKind kind;
    };
    using K = FieldKind;
    const Case cases[] = {
        {2, 2, K::Blank},           {49, 49, K::Blank},          {50, 50, K::Blank},
        {51, 1, K::MasterText},     {99, 49, K::MasterText},     {100, 100, K::Blank},
        {101, 1, K::FieldPosition}, {149, 49, K::FieldPosition}, {150, 150, K::Blank},
        {152, 2, K::TabStop},       {199, 49, K::TabStop},       {200, 200, K::Blank},
        {201, 1, K::FieldTabStop},  {231, 31, K::FieldTabStop},  {255, 55, K::FieldTabStop},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        const Bytes file = formFile(words(80, {static_cast<uint16_t>('K' | c.high << 8)}));
        ASSERT_EQ(decodeForm(doc, file), FormDamage::None) << int(c.high);
        EXPECT_EQ(doc.ch(1, 1), 'K');
        EXPECT_EQ(doc.style(1, 1), c.style) << int(c.high);
        EXPECT_EQ(doc.kind(1, 1), c.kind) << int(c.high);
        EXPECT_EQ(doc.rowLength[1], 1);
    }
}

TEST(FormFile, RoundTripKeepsFieldsAndTabStopsAndDropsFilledIn) {
    FormDocument doc;
    doc.setWidth(4);
    doc.ch(1, 1) = 'M';
    doc.kind(1, 1) = FieldKind::MasterText;
    doc.style(1, 1) = 31;
    doc.ch(1, 2) = 'f';
    doc.style(1, 2) = 3;
    doc.kind(1, 2) = FieldKind::FieldPosition;
    doc.kind(1, 10) = FieldKind::TabStop;
    doc.ch(63, 136) = 't';
    doc.style(63, 136) = 3;
    doc.kind(63, 136) = FieldKind::FieldTabStop;
    doc.ch(30, 5) = 'u';
    doc.style(30, 5) = 26;
    doc.kind(30, 5) = FieldKind::FilledIn;
    doc.ch(30, 6) = BoldBlank;
    doc.style(30, 6) = 18;
    doc.recomputeRowLengths();
    const Bytes file = encodeForm(doc);

    FormDocument back;
    back.ch(50, 50) = 'J';  // stale content is cleared by the load
    ASSERT_EQ(decodeForm(back, file), FormDamage::None);
    EXPECT_EQ(back.width, 136);
    EXPECT_EQ(back.widthChoice, 4);
    for (int r = 1; r <= 63; ++r) {
        EXPECT_EQ(back.rowLength[r], doc.rowLength[r]) << r;
        for (int c = 1; c <= 136; ++c) {
            ASSERT_EQ(back.ch(r, c), doc.ch(r, c)) << r << "," << c;
            ASSERT_EQ(back.style(r, c), doc.style(r, c)) << r << "," << c;
            const FieldKind want =
                doc.kind(r, c) == FieldKind::FilledIn ? FieldKind::Blank : doc.kind(r, c);
            ASSERT_EQ(back.kind(r, c), want) << r << "," << c;
        }
    }
    EXPECT_EQ(back.rowLength[63], 136);
    EXPECT_EQ(back.rowLength[30], 6);
    // The second save is byte for byte the first.
    EXPECT_EQ(encodeForm(back), file);
}

TEST(FormFile, DamagedFilesLeaveAResetDocument) {
    std::vector<uint16_t> longRow(137, 'x' | 2 << 8);
    std::vector<uint16_t> fullRow(136, 'x' | 2 << 8);
    std::vector<uint16_t> shortRows{255, 13, 13, 13, 80};
    std::vector<uint16_t> noWidth = words(80);
    noWidth.pop_back();
    Bytes cut = formFile(words(80));
    cut.resize(cut.size() - 1);
    Bytes odd = formFile(words(80), 131);
    odd.push_back(0);
    Bytes tooLong = formFile(words(80), 17394);
    tooLong.resize(7 + 17394, 0);
    Bytes noSig = formFile(words(80));
    noSig[0] = 0xFE;

    struct Case {
        const char* what;
        Bytes file;
        FormDamage damage;
    };
    const Case cases[] = {
        {"empty file", {}, FormDamage::NoSignature},
        {"header only", Bytes{0xFD, 0, 0, 0, 0, 0}, FormDamage::NoSignature},
        {"no signature", noSig, FormDamage::NoSignature},
        {"stated length above 17392", tooLong, FormDamage::TooLong},
        {"shorter than stated", cut, FormDamage::Truncated},
        {"odd length", odd, FormDamage::OddLength},
        {"rows end early", formFile(shortRows), FormDamage::Truncated},
        {"no width word", formFile(noWidth), FormDamage::Truncated},
        {"row of 137 cells", formFile(words(136, longRow)), FormDamage::RowTooLong},
        {"width 100", formFile(words(100)), FormDamage::BadWidth},
        {"width 0", formFile(words(0)), FormDamage::BadWidth},
        {"row of 136 cells", formFile(words(136, fullRow)), FormDamage::None},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        doc.setWidth(3);
        doc.ch(1, 1) = 'Z';
        doc.kind(2, 2) = FieldKind::TabStop;
        doc.rowLength[1] = 1;
        EXPECT_EQ(decodeForm(doc, c.file), c.damage) << c.what;
        if (c.damage == FormDamage::None) {
            EXPECT_EQ(doc.rowLength[1], 136) << c.what;
            continue;
        }
        EXPECT_FALSE(formDamageText(c.damage).empty());
        EXPECT_EQ(doc.width, 80) << c.what;
        EXPECT_EQ(doc.widthChoice, 1) << c.what;
        EXPECT_EQ(doc.ch(1, 1), BlankChar) << c.what;
        EXPECT_EQ(doc.kind(2, 2), FieldKind::Blank) << c.what;
        EXPECT_EQ(doc.rowLength[1], 0) << c.what;
    }
}

TEST(FormFile, DataUpToTheReaderBufferIsAccepted) {
    // Words after the width are never written, but a file that carries them
    // within the 17392-byte buffer still reads.
    std::vector<uint16_t> w = words(110);
    w.resize(17392 / 2, 0x4141);
    FormDocument doc;
    EXPECT_EQ(decodeForm(doc, formFile(w)), FormDamage::None);
    EXPECT_EQ(doc.width, 110);
    EXPECT_EQ(doc.widthChoice, 2);
}

TEST(FormFile, ExportBytes) {
    FormDocument doc;
    doc.ch(2, 1) = 'A';
    doc.ch(2, 2) = 'B';
    doc.ch(2, 3) = BoldBlank;
    doc.ch(5, 80) = 0xC4;
    doc.recomputeRowLengths();
    const Bytes text = encodeExport(doc);
    Bytes want;
    for (int r = 1; r <= 63; ++r) {
        if (r == 2) want.insert(want.end(), {0x41, 0x42, 0x20});
        if (r == 5) {
            want.insert(want.end(), 79, 0x20);
            want.push_back(0xC4);
        }
        want.insert(want.end(), {0x0D, 0x0A});
    }
    EXPECT_EQ(text, want);
}

// The Linux text export: UTF-8, LF line ends, up to the last row with text;
// read back by the text import it gives the same characters.
TEST(FormFile, Utf8ExportAndBack) {
    FormDocument doc;
    const uint8_t top[] = {0xDA, 0xC4, 0xC4, 0xBF};
    for (int c = 0; c < 4; ++c) doc.ch(1, c + 1) = top[c];
    doc.ch(2, 1) = 0xB3;
    doc.ch(2, 2) = 0x82;  // é
    doc.ch(2, 3) = 0xAB;  // ½
    doc.ch(2, 4) = BoldBlank;
    doc.ch(2, 5) = 0x9C;  // £
    doc.ch(4, 1) = '_';
    doc.recomputeRowLengths();
    const std::string text = encodeUtf8Export(doc);
    EXPECT_EQ(text, "\u250C\u2500\u2500\u2510\n\u2502\u00E9\u00BD \u00A3\n\n_\n");
    FormDocument back;
    ASSERT_EQ(importTextBytes(back, Bytes(text.begin(), text.end()), true), ImportResult::Ok);
    for (int r = 1; r <= 4; ++r) {
        ASSERT_EQ(back.rowLength[r], doc.rowLength[r]) << "row " << r;
        for (int c = 1; c <= doc.rowLength[r]; ++c)
            EXPECT_EQ(back.ch(r, c), doc.ch(r, c) == BoldBlank ? BlankChar : doc.ch(r, c))
                << r << "," << c;
    }
    EXPECT_EQ(encodeUtf8Export(FormDocument{}), "") << "an empty form is an empty file";
}

TEST(FormFile, FileNameSplitting) {
    std::string base, ext;
    splitFileName("C:\\HOME\\FORMS\\FORM1.FM_", base, ext);
    EXPECT_EQ(base, "FORM1");
    EXPECT_EQ(ext, ".FM_");
    splitFileName("A:INVOICE.FMS", base, ext);
    EXPECT_EQ(base, "INVOICE");
    EXPECT_EQ(ext, ".FMS");
    splitFileName("NOEXT", base, ext);
    EXPECT_EQ(base, "NOEXT");
    EXPECT_EQ(ext, "");
}

// Saves and loads through the drive layer, on drive C mapped to a fresh
// directory and drive A mapped read-only.
class FormFileOnDisk : public test::FormScratchTest {
  protected:
    void SetUp() override {
        makeScratch("kestra-form-");
        fs::create_directories(root_ / "c");
        fs::create_directories(root_ / "a");
        DriveMap drives;
        drives.map('C', root_ / "c");
        drives.map('A', root_ / "a", DriveState::ReadOnly);
        dos_ = std::make_unique<DosFileSystem>(drives, "C:\\");
    }

    Bytes read(const std::string& name) {
        std::ifstream in(root_ / "c" / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& name, const Bytes& b) {
        std::ofstream(root_ / "c" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    std::set<std::string> files() {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(root_ / "c")) names.insert(e.path().filename());
        return names;
    }
};

TEST_F(FormFileOnDisk, NewMasterSavedThenSavedAgainKeepsBackup) {
    FormDocument doc = letter('A');
    FormMode mode = FormMode::NewMaster;
    ASSERT_TRUE(saveForm(*dos_, doc, mode, "C:\\FORM1.FM_").ok());
    EXPECT_EQ(mode, FormMode::EditMaster);
    EXPECT_EQ(doc.title, "FORM1   .FM_");
    EXPECT_EQ(doc.lastFileName, "FORM1.FM_");
    EXPECT_EQ(doc.baseName, "FORM1");
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(read("FORM1.FM_"), encoded('A'));
    EXPECT_EQ(files(), (std::set<std::string>{"FORM1.FM_"}));

    write("FORM1.BAK", {1, 2, 3});  // an older backup is replaced
    doc.ch(1, 1) = 'B';
    doc.markModified();
    ASSERT_TRUE(saveForm(*dos_, doc, mode, "C:\\FORM1.FM_").ok());
    EXPECT_EQ(read("FORM1.FM_"), encoded('B'));
    EXPECT_EQ(read("FORM1.BAK"), encoded('A'));
    EXPECT_EQ(files(), (std::set<std::string>{"FORM1.FM_", "FORM1.BAK"}));

    FormDocument back;
    ASSERT_EQ(loadForm(*dos_, back, "C:\\FORM1.FM_"), FormDamage::None);
    EXPECT_EQ(back.ch(1, 1), 'B');
    EXPECT_EQ(back.kind(1, 1), FieldKind::MasterText);
}

TEST_F(FormFileOnDisk, FilledFormsAndSkipBackupOverwriteWithoutBackup) {
    write("FORM1.FMS", Bytes(500, 7));
    FormDocument doc = letter('C');
    FormMode mode = FormMode::FillIn;
    ASSERT_TRUE(saveForm(*dos_, doc, mode, "C:\\FORM1.FMS").ok());
    EXPECT_EQ(mode, FormMode::FillIn);
    EXPECT_EQ(read("FORM1.FMS"), encoded('C'));
    EXPECT_EQ(files(), (std::set<std::string>{"FORM1.FMS"}));

    write("FORM2.FM_", {9});
    doc.skipBackup = true;
    mode = FormMode::EditMaster;
    ASSERT_TRUE(saveForm(*dos_, doc, mode, "C:\\FORM2.FM_").ok());
    EXPECT_FALSE(doc.skipBackup);
    EXPECT_EQ(read("FORM2.FM_"), encoded('C'));
    EXPECT_EQ(files(), (std::set<std::string>{"FORM1.FMS", "FORM2.FM_"}));
}

TEST_F(FormFileOnDisk, ExportReplacesALongerFileAndBlanksBoldBlanks) {
    write("FORM1.FM@", Bytes(5000, 'x'));
    FormDocument doc;
    doc.ch(2, 1) = 'A';
    doc.ch(2, 2) = 'B';
    doc.ch(2, 3) = BoldBlank;
    doc.markModified();
    FormMode mode = FormMode::NewMaster;
    ASSERT_TRUE(exportText(*dos_, doc, mode, "C:\\FORM1.FM@").ok());
    const Bytes text = read("FORM1.FM@");
    ASSERT_EQ(text.size(), 63u * 2 + 3);
    EXPECT_EQ(Bytes(text.begin() + 2, text.begin() + 7), (Bytes{0x41, 0x42, 0x20, 0x0D, 0x0A}));
    EXPECT_EQ(doc.ch(2, 3), BlankChar);
    EXPECT_EQ(doc.title, "FORM1   .FM@");
    EXPECT_EQ(mode, FormMode::EditMaster);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(files(), (std::set<std::string>{"FORM1.FM@"}));
}

TEST_F(FormFileOnDisk, WriteProtectedSaveKeepsTheFormOpenAndModified) {
    FormDocument doc = letter('A');
    FormMode mode = FormMode::NewMaster;
    const SaveResult r = saveForm(*dos_, doc, mode, "A:FORM1.FM_");
    EXPECT_EQ(r.errorCode, ErrorCodes::PermissionDenied);
    EXPECT_TRUE(doc.modified());
    // The identity update comes before the write and stays.
    EXPECT_EQ(doc.title, "FORM1   .FM_");
    EXPECT_EQ(mode, FormMode::EditMaster);
    EXPECT_TRUE(fs::is_empty(root_ / "a"));

    doc.entryExtension = ".FMS";
    mode = FormMode::FillIn;
    const SaveResult e = exportText(*dos_, doc, mode, "A:FORM1.FM@");
    EXPECT_EQ(e.errorCode, ErrorCodes::PermissionDenied);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.extension, ".FMS");
    EXPECT_EQ(doc.lastFileName, "FORM1.FMS");
    EXPECT_EQ(doc.title, "FORM1   .FMS");
}

TEST_F(FormFileOnDisk, LoadErrors) {
    FormDocument doc;
    try {
        loadForm(*dos_, doc, "C:\\MISSING.FM_");
        FAIL() << "no error for a missing file";
    } catch (const DosError& e) {
        EXPECT_EQ(e.code, ErrorCodes::FileNotFound);
    }
    write("BAD.FM_", formFile(words(99)));
    doc.ch(1, 1) = 'x';
    EXPECT_EQ(loadForm(*dos_, doc, "C:\\BAD.FM_"), FormDamage::BadWidth);
    EXPECT_EQ(doc.ch(1, 1), BlankChar);
}

// Every failure the drive layer can inject, at every point of a save,
// leaves the old form and its backup exactly as they were, and no stray
// files; a save that succeeds leaves exactly the described result.
TEST_F(FormFileOnDisk, FailedSavesLeaveOldFileAndBackupUntouched) {
    const Bytes oldForm = encoded('O');
    const Bytes olderBackup{0xFD, 1, 2, 3};
    // With hard links first, then as on a file system without them.
    for (bool hardLinks : {true, false}) {
        if (!hardLinks) dos_->withoutHardLinks();
        for (DosOp op : {DosOp::Create, DosOp::Write, DosOp::Link, DosOp::Rename, DosOp::Remove,
                         DosOp::Open}) {
            int failures = 0;
            for (int after = 0; after < 6; ++after) {
                for (bool hadBackup : {true, false}) {
                    fs::remove_all(root_ / "c");
                    fs::create_directories(root_ / "c");
                    write("FORM1.FM_", oldForm);
                    if (hadBackup) write("FORM1.BAK", olderBackup);
                    FormDocument doc = letter('N');
                    FormMode mode = FormMode::EditMaster;
                    dos_->injectFault({op, after, ErrorCodes::DiskFull});
                    const SaveResult r = saveForm(*dos_, doc, mode, "C:\\FORM1.FM_");
                    dos_->clearFault();
                    const std::string where =
                        "op " + std::to_string(int(op)) + " after " + std::to_string(after) +
                        " bak " + std::to_string(hadBackup) + " links " + std::to_string(hardLinks);
                    const std::set<std::string> expected =
                        r.ok() || hadBackup ? std::set<std::string>{"FORM1.FM_", "FORM1.BAK"}
                                            : std::set<std::string>{"FORM1.FM_"};
                    EXPECT_EQ(files(), expected) << where;
                    if (r.ok()) {
                        EXPECT_EQ(read("FORM1.FM_"), encoded('N')) << where;
                        EXPECT_EQ(read("FORM1.BAK"), oldForm) << where;
                        EXPECT_FALSE(doc.modified()) << where;
                    } else {
                        ++failures;
                        EXPECT_EQ(r.errorCode, ErrorCodes::DiskFull) << where;
                        EXPECT_EQ(read("FORM1.FM_"), oldForm) << where;
                        if (hadBackup) {
                            EXPECT_EQ(read("FORM1.BAK"), olderBackup) << where;
                        }
                        EXPECT_TRUE(doc.modified()) << where;
                    }
                }
            }
            // The save creates, writes, links and renames files: a fault in
            // each of those must actually have been hit.
            if (op == DosOp::Create || op == DosOp::Write || op == DosOp::Rename ||
                (op == DosOp::Link && hardLinks)) {
                EXPECT_GT(failures, 0) << int(op) << " links " << hardLinks;
            }
        }
    }
}

TEST_F(FormFileOnDisk, FailedExportLeavesTheOldExport) {
    const Bytes old(3000, 'q');
    for (DosOp op : {DosOp::Create, DosOp::Write, DosOp::Rename}) {
        write("FORM1.FM@", old);
        FormDocument doc = letter('N');
        doc.ch(1, 2) = BoldBlank;
        FormMode mode = FormMode::EditMaster;
        dos_->injectFault({op, 0, ErrorCodes::DeviceIoError});
        const SaveResult r = exportText(*dos_, doc, mode, "C:\\FORM1.FM@");
        dos_->clearFault();
        EXPECT_EQ(r.errorCode, ErrorCodes::DeviceIoError) << int(op);
        EXPECT_EQ(read("FORM1.FM@"), old) << int(op);
        EXPECT_EQ(files(), std::set<std::string>{"FORM1.FM@"}) << int(op);
        EXPECT_EQ(doc.ch(1, 2), BoldBlank) << int(op);  // nothing lost from the grid
        EXPECT_TRUE(doc.modified());
    }
}

// A 1 GB form file and a 2 GB backup beside it (both sparse) are saved over
// in a process limited to 64 MB of address space: the backup is the old
// file itself, and the huge files are refused by the readers without being
// read.
TEST_F(FormFileOnDisk, HugeFilesBesideTheFormAreSavedOverUnderAMemoryLimit) {
    constexpr off_t OneGb = off_t(1) << 30;
    constexpr rlim_t AddressSpace = rlim_t(64) << 20;
    const fs::path target = root_ / "c" / "HUGE.FM_";
    const fs::path backup = root_ / "c" / "HUGE.BAK";
    {
        std::ofstream(target).put('\0');
        std::ofstream(backup).put('\0');
    }
    ASSERT_EQ(::truncate(target.c_str(), OneGb), 0);
    ASSERT_EQ(::truncate(backup.c_str(), 2 * OneGb), 0);
    struct stat old {};
    ASSERT_EQ(::stat(target.c_str(), &old), 0);

    // Exit codes of the child: 0, the save's error code, or one of these.
    constexpr int LoadNotRefused = 200, ImportNotRefused = 201;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{AddressSpace, AddressSpace};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(202);
        FormDocument doc = letter('N');
        FormMode mode = FormMode::EditMaster;
        const SaveResult r = saveForm(*dos_, doc, mode, "C:\\HUGE.FM_");
        if (!r.ok()) ::_exit(r.errorCode);
        FormDocument back;
        if (loadForm(*dos_, back, "C:\\HUGE.BAK") != FormDamage::NoSignature)
            ::_exit(LoadNotRefused);
        if (importText(*dos_, back, "C:\\HUGE.BAK", true) != ImportResult::TooBig)
            ::_exit(ImportNotRefused);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read("HUGE.FM_"), encoded('N'));
    struct stat now {};
    ASSERT_EQ(::stat(backup.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_size, OneGb);
    EXPECT_EQ(files(), (std::set<std::string>{"HUGE.BAK", "HUGE.FM_"}));
}

// A process saving a master again and again is killed (SIGKILL) at a random
// moment, many times over: the form file is always a whole version, the old
// or a new one, its backup the version before it (or, killed between the
// two renames, the same one), and after a later program's next write in the
// directory no hidden name is left.
TEST_F(FormFileOnDisk, KilledSavesLeaveAWholeVersionAndNothingForALaterRun) {
    constexpr int Runs = 60;
    constexpr char First = '0';  // the form before any save
    const Bytes olderBackup{0xFD, 1, 2, 3};
    // The letters the saves cycle through, and the version each follows.
    auto versionOf = [&](const Bytes& bytes) -> int {
        if (bytes == encoded(First)) return First;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (bytes == encoded(c)) return c;
        return bytes == olderBackup ? 1 : 0;
    };
    auto follows = [](int bak, int file) {
        if (file == First) return bak == 1;
        if (file == 'A') return bak == First || bak == 'Z';
        return bak == file - 1;
    };
    std::random_device rd;
    const unsigned seed = rd();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int leftNames = 0, oldKept = 0;
    for (int run = 0; run < Runs; ++run) {
        fs::remove_all(root_ / "c");
        fs::create_directories(root_ / "c");
        write("FORM1.FM_", encoded(First));
        write("FORM1.BAK", olderBackup);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            if (::write(ready[1], "r", 1) != 1) ::_exit(1);
            FormMode mode = FormMode::EditMaster;
            for (int i = 0;; ++i) {
                FormDocument doc = letter(static_cast<char>('A' + i % 26));
                saveForm(*dos_, doc, mode, "C:\\FORM1.FM_");
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const int file = versionOf(read("FORM1.FM_"));
        const int bak = versionOf(read("FORM1.BAK"));
        ASSERT_GT(file, 1) << "run " << run;
        EXPECT_TRUE(follows(bak, file) || bak == file)
            << "run " << run << ": " << char(file) << " " << char(bak);
        oldKept += file == First;
        // The directory search never shows a hidden name.
        FindState search;
        std::string name;
        std::set<std::string> listed;
        for (int rc = dos_->findFirst("C:\\*.*", search, name); rc == 0;
             rc = dos_->findNext(search, name))
            listed.insert(name);
        EXPECT_EQ(listed, (std::set<std::string>{"FORM1.BAK", "FORM1.FM_"}));
        leftNames += files().size() > 2;

        // A later program writes in the directory: what the killed one left
        // goes, and the form is still whole.
        DriveMap drives;
        drives.map('C', root_ / "c");
        DosFileSystem later(drives, "C:\\");
        later.writeFileAtomic("C:\\KS.INI", {'P'});
        EXPECT_EQ(files(), (std::set<std::string>{"FORM1.BAK", "FORM1.FM_", "KS.INI"}))
            << "run " << run;
        EXPECT_EQ(versionOf(read("FORM1.FM_")), file);
    }
    std::printf("killed saves: %d runs, %d kept the first version, %d left hidden names\n", Runs,
                oldKept, leftNames);
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// The encoding for a recovery gives what a save gives, whatever the editor
// shows for a while: highlights down, grid markers left out.
TEST(StorableForm, EncodesWhatASaveWouldWrite) {
    FormDocument doc;
    doc.setWidth(3);
    doc.ch(1, 1) = 'A';
    doc.kind(1, 1) = FieldKind::MasterText;
    doc.ch(2, 5) = '_';
    doc.style(2, 5) = LineStyle;
    doc.kind(2, 5) = FieldKind::FieldTabStop;
    doc.ch(3, 132) = 'Z';
    doc.style(3, 132) = 6;
    doc.kind(3, 132) = FieldKind::MasterText;
    doc.kind(4, 9) = FieldKind::TabStop;  // a blank tab stop counts for the row length
    FormDocument saved = doc;
    saved.recomputeRowLengths();
    const std::vector<uint8_t> want = encodeForm(saved);

    // The same form with the tab stops highlighted, an area highlighted and
    // a grid marker at the end of a row.
    FormDocument shown = doc;
    shown.style(2, 5) += 96;
    shown.style(1, 1) += 96;
    shown.style(3, 132) = 96;  // a raised 6 shows as 0 + 96
    shown.ch(1, 70) = '*';
    shown.style(1, 70) = 15;
    shown.kind(1, 70) = FieldKind::GridMarker;
    std::vector<uint8_t> out(MaxFormFileBytes);
    out.resize(encodeStorableForm(shown, out));
    EXPECT_EQ(out, want);

    std::vector<uint8_t> small(MaxFormFileBytes - 1);
    EXPECT_EQ(encodeStorableForm(shown, small), 0u);

    // A full form: the marker, 63 rows of 136 cells and their row ends, the
    // width.
    FormDocument full;
    full.setWidth(4);
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col) full.ch(row, col) = 'x';
    full.recomputeRowLengths();
    std::vector<uint8_t> fullOut(MaxFormFileBytes);
    const size_t fullBytes = 7 + 2 * (1 + FormRows * (FormMaxColumns + 1) + 1);
    ASSERT_EQ(encodeStorableForm(full, fullOut), fullBytes);
    fullOut.resize(fullBytes);
    EXPECT_EQ(fullOut, encodeForm(full));
}

}  // namespace
}  // namespace kestra
