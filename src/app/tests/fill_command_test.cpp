// kestra-fill's command line on real files in a scratch directory: the
// copies saved, printed (one job each, the engine's bytes) and exported
// again; bad input named with its line and field, with nothing written.
#include "app/fill_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "models/batch/copies.h"
#include "models/batch/fill.h"
#include "models/form/form_file.h"
#include "models/form/text_import.h"
#include "models/preview/print_preview.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/form_text.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/cupsd/private_ipp_printer.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// The values demo/INVOICE.FMS holds, as --export writes them.
const std::string InvoiceHeader =
    "Invoice No.,Date:,Customer:,Address:,Field 5,Description 1,Qty 1,Price 1,Amount 1,"
    "Description 2,Qty 2,Price 2,Amount 2,Description 3,Qty 3,Price 3,Amount 3,Total:\r\n";
const std::string InvoiceRecord =
    "1042,2026-12-18,Harbour Supplies Ltd,12 Quay Street,Port Ellen,\"Printed forms, 500 "
    "sheets\",2,14.50,29.00,Ruled ledger paper,1,22.00,22.00,,,,,51.00\r\n";

// A port the test keeps while the command owns its handle.
class SharedPort : public PrinterPort {
  public:
    explicit SharedPort(PrinterPort& to) : to_(to) {}
    void send(uint8_t b) override { to_.send(b); }
    void endJob() override { to_.endJob(); }
    void abandonJob() override { to_.abandonJob(); }
    void setJobTitle(const std::string& t) override { to_.setJobTitle(t); }

  private:
    PrinterPort& to_;
};

// A port that records each job on its own.
class JobsPort : public PrinterPort {
  public:
    void send(uint8_t b) override { current_ += static_cast<char>(b); }
    void endJob() override {
        jobs.push_back(current_);
        current_.clear();
    }
    void setJobTitle(const std::string& t) override { titles.push_back(t); }
    std::vector<std::string> jobs, titles;

  private:
    std::string current_;
};

struct Outcome {
    int code = -1;
    std::string out, err;
};

class FillCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kestra-fill-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::copy_file(test::sourceDir() / "data" / "samples" / "INVOICE.FM_", dir / "INVOICE.FM_");
        env.printerPort = [this](const PrinterProfile&, CupsSendChoice) {
            return std::make_unique<SharedPort>(*port);
        };
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& path) {
        const std::vector<uint8_t> b = test::readBytes(path);
        return {b.begin(), b.end()};
    }
    // The command with these arguments; "@name" stands for dir / name.
    Outcome run(std::vector<std::string> args) {
        for (std::string& a : args)
            if (a.size() > 1 && a[0] == '@') a = (dir / a.substr(1)).string();
        std::ostringstream out, err;
        Outcome r;
        r.code = runFillCommand(args, out, err, env);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::vector<std::string> outFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The printer of the master's directory: KS.INI names EPSONFX.PRT.
    PrinterProfile useEpson() {
        fs::copy_file(test::sourceDir() / "data" / "printers" / "EPSONFX.PRT", dir / "EPSONFX.PRT");
        write("KS.INI", "EPSONFX .PRT\r\n\x1A");
        return test::shippedProfile("EPSONFX.PRT");
    }

    fs::path dir;
    FillEnvironment env;
    MemoryPrinterPort memory;
    PrinterPort* port = &memory;
};

TEST_F(FillCommand, SavesTheCopyTheEditorSavesNumberedOrNamed) {
    write("data.csv", InvoiceHeader + InvoiceRecord);
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--header", "--out", "@out"});
    EXPECT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(r.err, "");  // quiet: no terminal
    EXPECT_EQ(outFiles(), std::vector<std::string>{"INVO0001.FMS"});
    // The filled copy of the demo, made by typing these values in the editor.
    EXPECT_EQ(read(dir / "out" / "INVO0001.FMS"),
              read(test::sourceDir() / "data" / "samples" / "INVOICE.FMS"));

    write("two.csv", InvoiceRecord + "1043" + InvoiceRecord.substr(4));
    r = run({"@INVOICE.FM_", "@two.csv", "--name", "1", "--out=" + (dir / "out").string()});
    EXPECT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"1042.FMS", "1043.FMS", "INVO0001.FMS"}));
}

TEST_F(FillCommand, NeverReplacesACopyWithoutForce) {
    write("data.csv", InvoiceRecord);
    write("out/INVO0001.FMS", "old");
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out"});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("INVO0001.FMS exists (--force replaces it)"), std::string::npos) << r.err;
    EXPECT_EQ(read(dir / "out" / "INVO0001.FMS"), "old");
    r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out", "--force"});
    EXPECT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(read(dir / "out" / "INVO0001.FMS"),
              read(test::sourceDir() / "data" / "samples" / "INVOICE.FMS"));
}

// 200 records with quotes, commas, accented letters and blanks inside
// values go into forms and come out again as the same CSV, from the files
// named and from their directory.
TEST_F(FillCommand, RoundTripOfTwoHundredRecords) {
    FormDocument master;
    const std::string text =
        "Name:    ______________________________\r\n"
        "Street:  ______________________________  No. _____\r\n"
        "Note:    ________________________________________\r\n";
    ASSERT_EQ(
        importTextBytes(master, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true),
        ImportResult::Ok);
    master.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(master);
    std::ofstream(dir / "ADDR.FM_", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    const char* const names[] = {"Zoë Ångström", "José Núñez", "\"Big\" Bob",
                                 "Åse, Ærö",     "Ça va",      " lead"};
    std::mt19937 rng(17);
    std::string csv = "Name:,Street:,No.,Note:\r\n";
    for (int i = 0; i < 200; ++i) {
        const std::string name = names[rng() % std::size(names)];
        const std::string street = "Straße " + std::to_string(rng() % 90) + ", Hof";
        const std::string no = std::to_string(i);
        const std::string note = i % 3 == 0 ? "" : "½ paid; \"urgent\", ñ";
        const auto q = [](const std::string& v) {
            if (v.find_first_of(",\"") == std::string::npos) return v;
            std::string o = "\"";
            for (char c : v) o += c == '"' ? std::string("\"\"") : std::string(1, c);
            return o + "\"";
        };
        csv += q(name) + "," + q(street) + "," + no + "," + q(note) + "\r\n";
    }
    write("data.csv", csv);
    Outcome r = run({"@ADDR.FM_", "@data.csv", "--header", "--out", "@out"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    ASSERT_EQ(outFiles().size(), 200u);

    r = run({"--export", "@ADDR.FM_", "@out"});
    EXPECT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(r.out, csv);
    std::vector<std::string> args{"--export", "@ADDR.FM_"};
    for (const std::string& f : outFiles()) args.push_back("@out/" + f);
    EXPECT_EQ(run(args).out, csv);
}

// The header's names may match the labels instead of the order: columns in
// any order, fields left out stay empty, a name column of its own.
TEST_F(FillCommand, HeaderNamesMatchTheLabels) {
    write("data.csv", "file,total,INVOICE NO\r\nacme,9.99,77\r\n");
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--header", "--name", "file", "--out", "@out"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(outFiles(), std::vector<std::string>{"ACME.FMS"});
    r = run({"--export", "@INVOICE.FM_", "@out/ACME.FMS"});
    EXPECT_EQ(r.out, InvoiceHeader + "77,,,,,,,,,,,,,,,,,9.99\r\n");

    write("bad.csv", "total,discount,tax\r\n1,2,3\r\n");
    r = run({"@INVOICE.FM_", "@bad.csv", "--header", "--out", "@out"});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("the header names no field \"discount\", \"tax\" (the fields: "
                         "\"Invoice No.\", \"Date:\""),
              std::string::npos)
        << r.err;
}

// Every kind of bad input: its message names the file, the line and the
// field, the exit status says nothing was done, and no file was written.
TEST_F(FillCommand, BadInputIsNamedAndNothingIsWritten) {
    const std::string fields17(17, ',');  // the empty values after the first of 18
    write("out/KEEP.TXT", "x");
    write("KS.INI", "MISSING .PRT\r\n\x1A");
    write("filled.fms", read(test::sourceDir() / "data" / "samples" / "INVOICE.FMS"));
    struct Case {
        const char* what;
        std::string csv;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a value too long",
         "1" + fields17 + "\r\n" + std::string(9, '9') + fields17 + "\r\n",
         {},
         "data.csv line 2, field 1 \"Invoice No.\": the value has 9 characters, the field 8 "
         "positions"},
        {"too few values",
         "1,2\r\n",
         {},
         "data.csv line 1: 2 values (separated by \",\"), the master has 18 fields"},
        {"too many values",
         "1" + fields17 + ",x\r\n",
         {},
         "data.csv line 1: 19 values (separated by \",\"), the master has 18 fields"},
        {"characters code page 437 lacks",
         "1,\"a\nb\"" + fields17.substr(1) + "\r\nŁódź €" + fields17 + "\r\n",
         {},
         "data.csv line 3, field 1 \"Invoice No.\": code page 437 has no Ł (U+0141), ź "
         "(U+017A), € (U+20AC)"},
        {"a line end in a value",
         "1,\"a\nb\"" + fields17.substr(1) + "\r\n",
         {},
         "data.csv line 1, field 2 \"Date:\": a line end in the value (a field is one line)"},
        {"a quote left open",
         "1" + fields17 + "\r\n\"2" + fields17 + "\r\n",
         {},
         "data.csv line 2: a quoted value is not closed"},
        {"not UTF-8",
         "\xE9t\xE9" + fields17 + "\r\n",
         {},
         "data.csv line 1, field 1 \"Invoice No.\": the value is not UTF-8 text"},
        {"a filled form for a master",
         "1" + fields17 + "\r\n",
         {"@filled.fms"},
         "filled.fms: a filled form, not a master (.FM_)"},
        {"a CSV that is not there",
         "",
         {"@INVOICE.FM_", "@none.csv"},
         "none.csv: No such file or directory"},
        {"a name column that gives no name",
         "..." + fields17 + "\r\n",
         {"--name", "1"},
         "data.csv line 1: the value \"...\" gives no file name"},
        {"two records of one name",
         "7" + fields17 + "\r\n7" + fields17 + "\r\n",
         {"--name", "1"},
         "data.csv line 2: the name 7.FMS is also that of line 1"},
        {"a definition that is missing",
         "1" + fields17 + "\r\n",
         {"--print"},
         "KS.INI names " + (dir / "MISSING.PRT").string() + ", which cannot be read (not found)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("data.csv", c.csv);
        std::vector<std::string> args = c.args;
        if (args.empty() || args[0][0] == '-')
            args.insert(args.begin(), {"@INVOICE.FM_", "@data.csv"});
        if (args.size() == 1) args.push_back("@data.csv");
        if (std::find(args.begin(), args.end(), "--print") == args.end())
            args.insert(args.end(), {"--out", "@out"});
        const Outcome r = run(args);
        EXPECT_EQ(r.code, FillExit::BadInput);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(outFiles(), std::vector<std::string>{"KEEP.TXT"});
        EXPECT_TRUE(memory.bytes.empty());
    }
    // --truncate cuts the value instead.
    write("data.csv", std::string(9, '9') + fields17 + "\r\n");
    const Outcome cut = run({"@INVOICE.FM_", "@data.csv", "--truncate", "--out", "@out"});
    EXPECT_EQ(cut.code, FillExit::Done) << cut.err;
    EXPECT_EQ(cut.err, "kestra-fill: 1 values were cut to their fields\n");
    EXPECT_EQ(run({"--export", "@INVOICE.FM_", "@out/INVO0001.FMS"}).out,
              InvoiceHeader + "99999999" + fields17 + "\r\n");
}

TEST_F(FillCommand, CommandLineMistakes) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "say where the copies go"},
        {{"@INVOICE.FM_", "@d.csv", "--out", "@out", "--print"}, "say where the copies go"},
        {{"@INVOICE.FM_", "@d.csv", "--out", "@out", "--uni"}, "go with --print or --pdf"},
        {{"@INVOICE.FM_", "--print"}, "give a master and a CSV file"},
        {{"@INVOICE.FM_", "@d.csv", "--print", "--pitch", "17"}, "--pitch is 10, 12, 15 or off"},
        {{"@INVOICE.FM_", "@d.csv", "--print", "--colour"}, "unknown option --colour"},
        {{"--fields"}, "--fields takes one master"},
        {{"--export", "@INVOICE.FM_"}, "--export takes a master and filled forms"},
        {{"--fields", "@INVOICE.FM_", "--header"}, "--fields takes no other options"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, FillExit::Usage) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, FillExit::Done);
    EXPECT_EQ(help.out.rfind("Usage: kestra-fill [OPTION...] MASTER.FM_ DATA.csv", 0), 0u);
    EXPECT_EQ(run({"--help", "--version"}).code, FillExit::Usage);
}

TEST_F(FillCommand, ListsTheFields) {
    const Outcome r = run({"--fields", "@INVOICE.FM_"});
    EXPECT_EQ(r.code, FillExit::Done);
    EXPECT_EQ(r.out.substr(0, r.out.find("    6   10")),
              "Field  Row  Col  Len  Label\n"
              "    1    3   13    8  Invoice No.\n"
              "    2    3   32   10  Date:\n"
              "    3    5   13   30  Customer:\n"
              "    4    6   13   30  Address:\n"
              "    5    7   13   30  Field 5\n");
}

// Progress goes to a terminal only: the count of records done, on one line.
TEST_F(FillCommand, ProgressOnATerminal) {
    write("data.csv", InvoiceRecord + InvoiceRecord + InvoiceRecord);
    env.progress = true;
    const Outcome r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out"});
    EXPECT_EQ(r.code, FillExit::Done);
    EXPECT_EQ(r.err,
              "\rkestra-fill: 1 / 3 copies saved\rkestra-fill: 2 / 3 copies saved"
              "\rkestra-fill: 3 / 3 copies saved\n");
    // A PDF's records are counted first, for the total; its parts are done
    // whole.
    useEpson();
    const Outcome pdf = run({"@INVOICE.FM_", "@data.csv", "--pdf", "@copies.pdf", "--jobs", "2"});
    EXPECT_EQ(pdf.code, FillExit::Done);
    EXPECT_EQ(pdf.err, "\rkestra-fill: 3 / 3 copies laid out\n");
}

TEST_F(FillCommand, PrintsOneJobPerCopyWithTheEnginesBytes) {
    const PrinterProfile epson = useEpson();
    JobsPort jobs;
    port = &jobs;
    write("data.csv", InvoiceRecord + "1043" + InvoiceRecord.substr(4));
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print", "--name", "1"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    ASSERT_EQ(jobs.jobs.size(), 2u);
    EXPECT_EQ(jobs.titles, (std::vector<std::string>{"1042.FMS", "1043.FMS"}));
    FormDocument filled = test::demoForm("INVOICE.FMS");
    EXPECT_EQ(jobs.jobs[0], test::printedBytes(filled, epson));
    filled.ch(3, 16) = '3';  // 1043
    EXPECT_EQ(jobs.jobs[1], test::printedBytes(filled, epson));

    // Stationery, with the alignment page first and a pitch of 12 CPI.
    jobs.jobs.clear();
    jobs.titles.clear();
    r = run({"@INVOICE.FM_", "@data.csv", "--print", "--fields-only", "--align", "--pitch", "12"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    ASSERT_EQ(jobs.jobs.size(), 3u);
    EXPECT_EQ(jobs.titles[0], "INVOICE.FM_ (alignment)");
    const BatchMaster master = masterFromFile(test::readBytes(dir / "INVOICE.FM_"), "INVOICE.FM_");
    PrinterProfile at12 = epson;
    ASSERT_EQ(choosePrintOptions(at12, PitchChoice::Cpi12, false), "");
    FormDocument align = alignmentPage(master.doc, master.fields);
    align.recomputeRowLengths();
    EXPECT_EQ(jobs.jobs[0], test::printedBytes(align, at12));
    FormDocument stationery = stationeryCopy(test::demoForm("INVOICE.FMS"), master.fields);
    stationery.recomputeRowLengths();
    EXPECT_EQ(jobs.jobs[1], test::printedBytes(stationery, at12));
    EXPECT_EQ(jobs.jobs[1].find("Customer"), std::string::npos);
    EXPECT_NE(jobs.jobs[1].find("Harbour Supplies Ltd"), std::string::npos);
}

TEST_F(FillCommand, APrinterErrorStopsTheRunAndSaysHowFar) {
    const PrinterProfile epson = useEpson();
    // The port runs out of paper within the second job.
    const size_t failAt = test::printedBytes(test::demoForm("INVOICE.FMS"), epson).size() + 10;
    auto failing = makeFilePrinterPort((dir / "lpt").string(), static_cast<long>(failAt),
                                       ErrorCodes::OutOfPaper);
    port = failing.get();
    write("data.csv", InvoiceRecord + InvoiceRecord + InvoiceRecord);
    const Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print"});
    EXPECT_EQ(r.code, FillExit::Incomplete);
    EXPECT_NE(r.err.find("INVO0002.FMS: the printer is out of paper; that job was dropped and no "
                         "more were sent; 1 printed before it\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fs::file_size(dir / "lpt"), failAt);
}

// Through a real CUPS: every copy is a job of its own in the queue, under
// its name, holding exactly the engine's bytes.
TEST_F(FillCommand, PrintsThroughARealCups) {
    test::PrivateCupsd cupsd;
    ASSERT_FALSE(cupsd.missing()) << cupsd.failure();
    if (!cupsd.running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd.failure();
    const fs::path output = cupsd.dir() / "forms.out";
    ASSERT_EQ(cupsd.addRawQueue("forms", output, true), "");
    const PrinterProfile epson = useEpson();
    test::ScopedEnv noDevice("KESTRA_LPT1", nullptr);
    env.printerPort = makeFillPrinterPort;

    write("data.csv",
          InvoiceRecord + "1043" + InvoiceRecord.substr(4) + "1044" + InvoiceRecord.substr(4));
    const Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print", "--name", "1"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    const auto done = cupsd.waitForJobs("forms", 3, 30000);
    ASSERT_TRUE(done) << cupsd.log();
    ASSERT_EQ(done->size(), 3u);
    FormDocument filled = test::demoForm("INVOICE.FMS");
    std::vector<std::string> titles;
    for (size_t i = 0; i < done->size(); ++i) {
        const test::PrivateCupsd::Job& job = (*done)[i];
        titles.push_back(job.title);
        filled.ch(3, 16) = static_cast<uint8_t>(job.title.at(3));  // 1042, 1043, 1044
        EXPECT_EQ(read(output.string() + ".job" + std::to_string(job.id)),
                  test::printedBytes(filled, epson))
            << job.title;
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"1042.FMS", "1043.FMS", "1044.FMS"}));
}

// A queue with a driver gets every copy as a PDF job of its own, the
// copy's words where the character printer puts them; --cups raw sends the
// engine's bytes instead.
TEST_F(FillCommand, PrintsPagesThroughCupsToAQueueWithADriver) {
    test::PrivateCupsd cupsd;
    ASSERT_FALSE(cupsd.missing()) << cupsd.failure();
    if (!cupsd.running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd.failure();
    const fs::path output = cupsd.dir() / "office.out";
    ASSERT_EQ(cupsd.addPdfQueue("office", output, true), "");
    const PrinterProfile epson = useEpson();
    test::ScopedEnv noDevice("KESTRA_LPT1", nullptr);
    env.printerPort = makeFillPrinterPort;

    write("data.csv", InvoiceRecord + "1043" + InvoiceRecord.substr(4));
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print", "--name", "1"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    auto done = cupsd.waitForJobs("office", 2, 30000);
    ASSERT_TRUE(done) << cupsd.log();
    ASSERT_EQ(done->size(), 2u);
    FormDocument filled = test::demoForm("INVOICE.FMS");
    for (const test::PrivateCupsd::Job& job : *done) {
        filled.ch(3, 16) = static_cast<uint8_t>(job.title.at(3));  // 1042, 1043
        const std::vector<uint8_t> pdf =
            test::pdfPart(test::readBytes(output.string() + ".job" + std::to_string(job.id)));
        ASSERT_EQ(test::pdfPages(pdf).size(), 1u) << job.title;
        EXPECT_EQ(test::pdfFormText(pdf), test::textGrid(test::formWords(filled, epson)))
            << job.title;
    }

    write("one.csv", InvoiceRecord);
    r = run({"@INVOICE.FM_", "@one.csv", "--print", "--cups", "raw"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    done = cupsd.waitForJobs("office", 3, 30000);
    ASSERT_TRUE(done) << cupsd.log();
    filled.ch(3, 16) = '2';
    EXPECT_EQ(read(output.string()), test::printedBytes(filled, epson));

    EXPECT_EQ(run({"@INVOICE.FM_", "@one.csv", "--print", "--cups", "pdf"}).code, FillExit::Usage);
    EXPECT_EQ(run({"@INVOICE.FM_", "@one.csv", "--out", "@copies", "--cups", "raw"}).code,
              FillExit::Usage);
}

// A document the printer refuses (a driverless printer that takes only PWG
// raster, sent the pages as a PDF through a queue that passes them on): the
// run stops at that copy with the printer's cause, never success; as it was
// the first copy, nothing was printed (exit status 1).
TEST_F(FillCommand, ADocumentRefusedThroughCupsIsAFailure) {
    test::PrivateCupsd cupsd;
    ASSERT_FALSE(cupsd.missing()) << cupsd.failure();
    if (!cupsd.running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd.failure();
    test::PrivateIppPrinter printer(cupsd.dir(), "image/pwg-raster");
    if (!printer.running())
        GTEST_SKIP() << "no driverless printer can run here, so this part is skipped: "
                     << printer.failure();
    ASSERT_EQ(cupsd.addIppQueue("direct", printer.uri(), "raw", true), "");
    useEpson();
    test::ScopedEnv noDevice("KESTRA_LPT1", nullptr);
    env.printerPort = makeFillPrinterPort;
    write("data.csv", InvoiceRecord + InvoiceRecord);
    const Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print", "--cups", "pages"});
    EXPECT_EQ(r.code, FillExit::BadInput) << r.err;
    EXPECT_NE(r.err.find("INVO0001.FMS: the printer does not take the job (CUPS: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was printed"), std::string::npos) << r.err;
    EXPECT_TRUE(printer.documents().empty());
}

// --pdf: a page per record, each showing the record's values in their
// fields where the printer puts them; in stationery mode no master text.
TEST_F(FillCommand, PreviewsAPagePerRecord) {
    const PrinterProfile epson = useEpson();
    std::string csv;
    for (int i = 1; i <= 100; ++i)
        csv += std::to_string(5000 + i) + InvoiceRecord.substr(4, InvoiceRecord.size() - 11) +
               std::to_string(i) + ".00\r\n";
    write("data.csv", csv);
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--pdf", "@copies.pdf", "--paper", "a4"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    const std::vector<uint8_t> pdf = test::readBytes(dir / "copies.pdf");
    const auto pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 100u);
    EXPECT_NEAR(pages[0].heightPt, 841.9, 0.1);  // A4
    FormDocument copy = test::demoForm("INVOICE.FMS");
    for (int page : {1, 42, 100}) {
        const std::string number = std::to_string(5000 + page);
        for (int i = 0; i < 4; ++i) copy.ch(3, 13 + i) = static_cast<uint8_t>(number[i]);
        const std::string total = std::to_string(page) + ".00";
        for (int col = 49; col < 57; ++col) copy.ch(14, col) = UnderscoreChar;
        for (size_t i = 0; i < total.size(); ++i)
            copy.ch(14, 49 + static_cast<int>(i)) = static_cast<uint8_t>(total[i]);
        EXPECT_EQ(test::pdfFormText(pdf, page), test::textGrid(test::formWords(copy, epson)))
            << "page " << page;
    }

    r = run({"@INVOICE.FM_", "@data.csv", "--pdf", "@stationery.pdf", "--fields-only"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    const std::vector<uint8_t> stationery = test::readBytes(dir / "stationery.pdf");
    EXPECT_EQ(test::pdfPages(stationery).size(), 100u);
    const std::string text = test::pdfText(stationery);
    for (const char* master : {"Invoice", "Date", "Customer", "Address", "Description", "Total"})
        EXPECT_EQ(text.find(master), std::string::npos) << master;
    EXPECT_NE(text.find("5042"), std::string::npos);
    EXPECT_NE(text.find("Harbour Supplies Ltd"), std::string::npos);
}

// Where KESTRA_LPT1 names a PDF, --print lays the copies out into it as
// kestra does; --align alone prints only the alignment page; a PDF that
// cannot be written is said so, with nothing left behind.
TEST_F(FillCommand, PrintIntoAPdfTheAlignmentPageAloneAndAnUnwritablePdf) {
    useEpson();
    write("data.csv", InvoiceRecord + InvoiceRecord);
    env.printerPdf = (dir / "lpt1.pdf").string();
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--print"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(test::pdfPages(test::readBytes(dir / "lpt1.pdf")).size(), 2u);
    EXPECT_TRUE(memory.bytes.empty());

    env.printerPdf.clear();
    r = run({"@INVOICE.FM_", "--print", "--align"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(memory.jobs, 1);
    EXPECT_EQ(memory.title, "INVOICE.FM_ (alignment)");

    r = run({"@INVOICE.FM_", "@data.csv", "--pdf", "@missing/copies.pdf"});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing/copies.pdf: "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A copy whose last field is on the form's last row still takes one page,
// on every shipped printer and both papers.
TEST_F(FillCommand, AFullLengthFormIsOnePageOnEveryPrinter) {
    FormDocument master;
    std::string text = "Top ____\r\n";
    for (int row = 2; row < FormRows; ++row) text += "\r\n";
    text += "Bottom ____\r\n";
    ASSERT_EQ(
        importTextBytes(master, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true),
        ImportResult::Ok);
    master.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(master);
    write("LONG.FM_", std::string(bytes.begin(), bytes.end()));
    write("data.csv", "a,b\r\nc,d\r\n");
    for (const std::string prt : {"EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT"}) {
        fs::copy_file(test::sourceDir() / "data" / "printers" / prt, dir / prt,
                      fs::copy_options::overwrite_existing);
        for (const char* paper : {"a4", "letter"}) {
            const Outcome r = run({"@LONG.FM_", "@data.csv", "--pdf", "@long.pdf", "--printer",
                                   "@" + prt, "--paper", paper});
            ASSERT_EQ(r.code, FillExit::Done) << r.err;
            EXPECT_EQ(r.err, "") << prt << " " << paper;
            EXPECT_EQ(test::pdfPages(test::readBytes(dir / "long.pdf")).size(), 2u)
                << prt << " " << paper;
        }
    }
}

// Records of the demo invoice, each its own, for runs that must agree.
std::string invoiceRecords(int count) {
    std::string csv;
    for (int i = 1; i <= count; ++i)
        csv += std::to_string(5000 + i) + ",2026-12-" + std::to_string(1 + i % 28) +
               ",\"Customer " + std::to_string(i) + ", Ltd\",12 Quay Street,Port Ellen,Forms," +
               std::to_string(i % 9) + ",14.50,,,,,,,,,," + std::to_string(i) + ".00\r\n";
    return csv;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::vector<uint8_t> b = test::readBytes(e.path());
        files[e.path().filename()] = std::string(b.begin(), b.end());
    }
    return files;
}

// Many cores make what one makes: the same files, the same jobs in record
// order, the same pages; and the shards of a run together make exactly its
// copies, named by their records' numbers in the whole file.
TEST_F(FillCommand, JobsAndShardsMakeWhatOneRunMakes) {
    useEpson();
    write("data.csv", invoiceRecords(300));
    for (const char* d : {"one", "many", "shards"}) fs::create_directories(dir / d);
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--out", "@one", "--jobs", "1"}).code,
              FillExit::Done);
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--out", "@many", "--jobs", "8"}).code,
              FillExit::Done);
    for (const char* shard : {"1/3", "2/3", "3/3"})
        ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--out", "@shards", "--shard", shard}).code,
                  FillExit::Done);
    const auto one = filesIn(dir / "one");
    EXPECT_EQ(one.size(), 300u);
    EXPECT_TRUE(one.count("INVO0300.FMS"));
    EXPECT_TRUE(filesIn(dir / "many") == one);
    EXPECT_TRUE(filesIn(dir / "shards") == one);

    JobsPort single, parallel, second;
    port = &single;
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--print", "--jobs", "1"}).code, FillExit::Done);
    port = &parallel;
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--print", "--jobs", "8"}).code, FillExit::Done);
    EXPECT_EQ(parallel.titles, single.titles);
    EXPECT_TRUE(parallel.jobs == single.jobs);
    port = &second;
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--print", "--shard", "2/3"}).code, FillExit::Done);
    ASSERT_EQ(second.jobs.size(), 100u);
    EXPECT_EQ(second.titles[0], "INVO0002.FMS");
    EXPECT_EQ(second.titles[1], "INVO0005.FMS");
    EXPECT_EQ(second.jobs[1], single.jobs[4]);

    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--pdf", "@one.pdf", "--jobs", "1"}).code,
              FillExit::Done);
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--pdf", "@many.pdf", "--jobs", "8"}).code,
              FillExit::Done);
    const std::vector<uint8_t> a = test::readBytes(dir / "one.pdf");
    const std::vector<uint8_t> b = test::readBytes(dir / "many.pdf");
    EXPECT_EQ(test::pdfPages(b).size(), 300u);
    EXPECT_EQ(test::pdfText(a), test::pdfText(b));
    EXPECT_TRUE(a == b) << "the PDFs differ in their bytes";
}

// A PDF is checked as it is drawn, in one reading of the data: a bad record
// anywhere, even after whole parts of the PDF were drawn, gives the messages
// a save gives and leaves the PDF as it was, on one core or many; values cut
// are said as for a save.
TEST_F(FillCommand, APdfIsWrittenOnlyWhenEveryRecordFits) {
    useEpson();
    const std::string fields17(17, ',');
    // Record 390 alone refused (after three whole parts of the PDF), then
    // records 3, 250 and 390.
    const std::pair<int, std::string> refused[] = {
        {390, "1,2"}, {250, std::string(9, '9') + fields17}, {3, "\xE9t\xE9" + fields17}};
    for (size_t bad : {1, 3}) {
        SCOPED_TRACE(bad);
        std::string csv = invoiceRecords(400);
        for (size_t k = 0; k < bad; ++k) {
            size_t at = 0;
            for (int line = 1; line < refused[k].first; ++line) at = csv.find("\r\n", at) + 2;
            csv.replace(at, csv.find("\r\n", at) - at, refused[k].second);
        }
        write("data.csv", csv);
        write("copies.pdf", "the PDF made before");
        const Outcome saved = run({"@INVOICE.FM_", "@data.csv", "--out", "@out"});
        ASSERT_EQ(saved.code, FillExit::BadInput);
        EXPECT_NE(saved.err.find("data.csv line 390: "), std::string::npos) << saved.err;
        EXPECT_EQ(saved.err.find("data.csv line 3, ") != std::string::npos, bad == 3) << saved.err;
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(jobs);
            const Outcome r =
                run({"@INVOICE.FM_", "@data.csv", "--pdf", "@copies.pdf", "--jobs", jobs});
            EXPECT_EQ(r.code, FillExit::BadInput);
            EXPECT_EQ(r.err, saved.err);
            EXPECT_EQ(read(dir / "copies.pdf"), "the PDF made before");
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"EPSONFX.PRT", "INVOICE.FM_", "KS.INI",
                                                       "copies.pdf", "data.csv", "out"}));
        }
    }

    write("data.csv", std::string(9, '9') + fields17 + "\r\n" + invoiceRecords(200));
    for (const char* jobs : {"1", "4"}) {
        const Outcome r = run(
            {"@INVOICE.FM_", "@data.csv", "--pdf", "@copies.pdf", "--truncate", "--jobs", jobs});
        ASSERT_EQ(r.code, FillExit::Done) << r.err;
        EXPECT_EQ(r.err, "kestra-fill: 1 values were cut to their fields\n");
        EXPECT_EQ(test::pdfPages(test::readBytes(dir / "copies.pdf")).size(), 201u);
    }
}

// A spreadsheet's CSV with semicolons and decimal commas is read as it is
// meant; a record that fits another delimiter says so.
TEST_F(FillCommand, TheDelimiterIsRecognisedOrNamed) {
    write("data.csv",
          "1042;2026-12-18;\"Harbour; Ltd\";12 Quay Street;Port Ellen;Forms;2;14,50;29,00;;;;;;;;;"
          "51,00\r\n");
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(
        run({"--export", "@INVOICE.FM_", "@out/INVO0001.FMS"}).out.substr(InvoiceHeader.size()),
        "1042,2026-12-18,Harbour; Ltd,12 Quay Street,Port Ellen,Forms,2,\"14,50\",\"29,00\","
        ",,,,,,,,\"51,00\"\r\n");
    fs::remove(dir / "out" / "INVO0001.FMS");
    write("data.csv",
          "1042;2026-12-18;Harbour;12 Quay;Port Ellen;Forms;2;14,50;29,00;;;;;;;;;51\r\n");
    r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out", "--delimiter", ","});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("data.csv line 1: 3 values (separated by \",\"), the master has 18 "
                         "fields; with --delimiter \";\" it has 18"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos);
    write("tabs.csv", "1\t2\t3\r\n");
    r = run({"@INVOICE.FM_", "@tabs.csv", "--out", "@out", "--delimiter", "tab"});
    EXPECT_NE(r.err.find("3 values (separated by tab)"), std::string::npos) << r.err;
}

// An export a spreadsheet opens shows values, never runs them: a value that
// begins like a formula gets a "'", unless it is a plain number; --raw
// writes the values as they are.
TEST_F(FillCommand, ExportsStayData) {
    write("data.csv", "=1+2,-3,\"+SUM(A1)\",@cmd" + std::string(14, ',') + "\r\n");
    ASSERT_EQ(run({"@INVOICE.FM_", "@data.csv", "--out", "@out"}).code, FillExit::Done);
    Outcome r = run({"--export", "@INVOICE.FM_", "@out"});
    EXPECT_EQ(r.out.substr(InvoiceHeader.size()),
              "'=1+2,-3,'+SUM(A1),'@cmd" + std::string(14, ',') + "\r\n");
    r = run({"--export", "--raw", "@INVOICE.FM_", "@out"});
    EXPECT_EQ(r.out.substr(InvoiceHeader.size()),
              "=1+2,-3,+SUM(A1),@cmd" + std::string(14, ',') + "\r\n");
}

// A link planted at a copy's name is never written through: without
// --force it is a name taken, with it the link itself is replaced; a
// directory given as a dangling link is no directory; nothing of a refused
// run is left behind.
TEST_F(FillCommand, PlantedLinksAreNeverWrittenThrough) {
    write("data.csv", InvoiceRecord);
    write("victim", "keep");
    fs::create_symlink(dir / "victim", dir / "out" / "INVO0001.FMS");
    Outcome r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out"});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("INVO0001.FMS exists (--force replaces it)"), std::string::npos) << r.err;
    r = run({"@INVOICE.FM_", "@data.csv", "--out", "@out", "--force"});
    ASSERT_EQ(r.code, FillExit::Done) << r.err;
    EXPECT_EQ(read(dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "out" / "INVO0001.FMS"));
    EXPECT_EQ(read(dir / "out" / "INVO0001.FMS"),
              read(test::sourceDir() / "data" / "samples" / "INVOICE.FMS"));

    fs::create_symlink(dir / "gone", dir / "dangling");
    r = run({"@INVOICE.FM_", "@data.csv", "--out", "@dangling"});
    EXPECT_EQ(r.code, FillExit::BadInput);
    EXPECT_NE(r.err.find("dangling: no such directory"), std::string::npos) << r.err;
    // Only the copy is in the directory: no hidden name of the runs.
    EXPECT_EQ(outFiles(), std::vector<std::string>{"INVO0001.FMS"});
}

}  // namespace
}  // namespace kestra
