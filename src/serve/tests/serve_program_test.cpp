// kestra-serve run as a user runs it, on a free loopback port over a
// scratch copy of the sample forms: its pages against kestra-fill's view of
// the masters, copies saved through the API against kestra-fill's copies
// of the same values, every refusal, the token, many clerks at once, a
// print and a preview, and a stop that lets a request in flight finish.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/form/form_file.h"
#include "models/print/print_engine.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/cupsd/private_cupsd.h"
#include "platform/terminal/cp437.h"
#include "serve_harness.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::quote;

// Runs kestra-serve and checks its answers, saved files and print output against kestra-fill or
// against the form and print code linked into the tests. Each test copies the samples into a
// scratch directory of its own, starts a ServeProcess on it, sends requests, stops the server and
// removes the directory. A failed ASSERT returns early, so the directory then stays behind for a
// look. The order of this list matters: the forms from /api/forms are matched to it by index.
const std::vector<std::string> SampleMasters{"DELIVERY.FM_", "INVOICE.FM_", "ORDER.FM_",
                                             "TIMESHT.FM_"};

// Copies the files directly in the samples folder and leaves out its subfolders. Tests may change
// the copy freely, as the source tree is not touched.
fs::path formsDirectory(const std::string& tag) {
    const fs::path dir = test::scratchDirectory(tag);
    for (const auto& e : fs::directory_iterator(test::sourceDir() / "data" / "samples"))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    return dir;
}

// Names without contents: comparing two such sets shows files added or removed, not files
// rewritten.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string fill() {
    return quote((test::binaryDir() / "app" / "kestra-fill").string());
}

// Reads the master with the batch code linked into the test, so field names and lengths come from
// the file and not from the server under test.
BatchMaster masterIn(const fs::path& dir, const std::string& name) {
    const std::string bytes = test::slurp(dir / name);
    return masterFromFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
}

// A value for each field that fits it: a letter with an accent and the
// field's number, shorter for double-width fields, which take two
// positions a character.
std::vector<std::string> valuesFor(const BatchMaster& m) {
    std::vector<std::string> values;
    for (size_t f = 0; f < m.fields.size(); ++f) {
        const std::string full = "\u00c9" + std::to_string(f + 1) + "x";
        // Halving the length treats each field as double-width. Field 3 with length 8 has room 4
        // and gets "É3x", with length 4 it has room 2 and gets "3", and with length 1 it gets an
        // empty value. The remainder by 10 keeps the short form to one digit, so field 10 gets
        // "0".
        const size_t room = static_cast<size_t>(m.fields[f].length) / 2;
        values.push_back(room >= 3 ? full : room >= 1 ? std::to_string((f + 1) % 10) : "");
    }
    return values;
}

TEST(ServeProgram, PagesShowEveryFieldAsKestraFillListsIt) {
    const fs::path dir = formsDirectory("serve-pages");
    test::ServeProcess serve(dir);
    const LoopbackReply index = serve.get("/");
    ASSERT_EQ(index.status, 200) << index.error;
    for (const std::string& name : SampleMasters)
        EXPECT_NE(index.body.find("href=\"/forms/" + name + "\""), std::string::npos) << name;
    EXPECT_NE(index.body.find("href=\"/copies/INVOICE.FMS\""), std::string::npos);
    // A settings file is no form and must not show up in the index.
    EXPECT_EQ(index.body.find("KS.INI"), std::string::npos);

    const LoopbackReply api = serve.get("/api/forms");
    ASSERT_EQ(api.status, 200);
    const Json forms = Json::parse(api.body)["forms"];
    // This must hold before forms[i] is read below for each sample.
    ASSERT_EQ(forms.size(), SampleMasters.size());
    for (size_t i = 0; i < SampleMasters.size(); ++i) {
        const std::string& name = SampleMasters[i];
        SCOPED_TRACE(name);
        // kestra-fill --fields: "Field Row Col Len Label", one line a field.
        std::istringstream listed(test::run(fill() + " --fields " + quote((dir / name).string())));
        std::string line;
        // Drops the heading line, which would not parse as numbers.
        std::getline(listed, line);
        std::vector<std::array<int, 4>> expected;
        std::vector<std::string> labels;
        // Reads four numbers, then the rest of the line as the label. That rest begins with two
        // characters that stand before the label, which substr(2) drops. The loop ends when no
        // further number can be read.
        for (std::array<int, 4> f{}; listed >> f[0] >> f[1] >> f[2] >> f[3];) {
            std::getline(listed, line);
            expected.push_back(f);
            labels.push_back(line.substr(2));
        }
        // An empty list would let the comparisons below pass without having compared a field.
        ASSERT_FALSE(expected.empty());
        const LoopbackReply page = serve.get("/forms/" + name);
        ASSERT_EQ(page.status, 200);
        // Captures the field number, tab index, maximum length and label of each text input. The
        // attributes must come in this order; others may stand between maxlength and aria-label.
        const std::regex input(
            "<input type=\"text\" name=\"field-(\\d+)\" id=\"field-\\d+\" tabindex=\"(\\d+)\" "
            "maxlength=\"(\\d+)\"[^>]* aria-label=\"([^\"]*)\"");
        size_t n = 0;
        for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), input);
             it != std::sregex_iterator(); ++it, ++n) {
            // More inputs on the page than listed fields must stop the test here, before expected
            // is read past its end.
            ASSERT_LT(n, expected.size());
            EXPECT_EQ(std::stoi((*it)[1]), expected[n][0]);
            EXPECT_EQ(std::stoi((*it)[2]), expected[n][0]);  // Tab order is field order
            EXPECT_EQ(std::stoi((*it)[3]), expected[n][3]);
        }
        // The loop alone would not notice inputs missing at the end of the page.
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(forms[i]["name"], name);
        ASSERT_EQ(forms[i]["fields"].size(), expected.size());
        for (size_t f = 0; f < expected.size(); ++f) {
            const Json& field = forms[i]["fields"][f];
            EXPECT_EQ(field["row"], expected[f][1]);
            EXPECT_EQ(field["col"], expected[f][2]);
            EXPECT_EQ(field["length"], expected[f][3]);
            EXPECT_EQ(field["label"], labels[f]);
        }
    }
    // The master text in code page 437's glyphs: the invoice's heading,
    // and a line-drawing character of the delivery note.
    EXPECT_NE(serve.get("/forms/INVOICE.FM_").body.find("Invoice No."), std::string::npos);
    // Stopped by hand because the destructor drops the exit status. It also makes sure the server
    // is gone before its directory is removed.
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, CopiesSavedThroughTheApiAreKestraFillsCopies) {
    const fs::path dir = formsDirectory("serve-same");
    // kestra-fill works in a directory of its own, so both programs start numbering at 0001 and
    // their copies can be compared under the same name.
    const fs::path byFill = test::scratchDirectory("serve-same-fill");
    test::ServeProcess serve(dir);
    for (const std::string& name : SampleMasters) {
        SCOPED_TRACE(name);
        const BatchMaster m = masterIn(dir, name);
        const std::vector<std::string> values = valuesFor(m);
        // kestra-fill's copy, from a CSV of one record.
        const fs::path out = byFill / name.substr(0, name.find('.'));
        fs::create_directories(out);
        fs::copy_file(dir / name, out / name);
        // The temporary stream is closed at the end of this statement, so kestra-fill finds the
        // whole record on disk.
        std::ofstream(out / "data.csv", std::ios::binary) << csvRecordText(values);
        int status = -1;
        test::run(fill() + " " + quote((out / name).string()) + " " +
                      quote((out / "data.csv").string()) + " --out " + quote(out.string()),
                  &status);
        ASSERT_EQ(status, 0);
        // A copy is named by the first four letters of its master and a number: INVOICE.FM_ gives
        // INVO0001.FMS. The four samples differ in those letters, so each has a numbering of its
        // own.
        const std::string copyName = name.substr(0, 4) + "0001.FMS";
        const std::string expected = test::slurp(out / copyName);
        // slurp gives "" for a file it cannot read, so without this check two missing copies would
        // count as equal.
        ASSERT_FALSE(expected.empty());

        // By position, then by name: the second copy is numbered on.
        const LoopbackReply byValues = serve.post(
            "/api/forms/" + name + "/copies", "application/json", Json{{"values", values}}.dump());
        ASSERT_EQ(byValues.status, 201) << byValues.body;
        EXPECT_EQ(Json::parse(byValues.body)["name"], copyName);
        // A plain comparison inside EXPECT_TRUE keeps the binary contents of both files out of the
        // failure message.
        EXPECT_TRUE(test::slurp(dir / copyName) == expected) << "the copies differ";
        // Empty values are left out here, while the request by position sends them. Both must give
        // the same bytes, so a field not named has to end up like one sent empty.
        Json named = Json::object();
        for (size_t f = 0; f < values.size(); ++f)
            if (!values[f].empty()) named[m.names[f]] = values[f];
        const LoopbackReply byNames = serve.post(
            "/api/forms/" + name + "/copies", "application/json", Json{{"fields", named}}.dump());
        ASSERT_EQ(byNames.status, 201) << byNames.body;
        // The first request took 0001, so this one must get the next number and leave the earlier
        // copy alone.
        const std::string second = name.substr(0, 4) + "0002.FMS";
        EXPECT_EQ(Json::parse(byNames.body)["name"], second);
        EXPECT_TRUE(test::slurp(dir / second) == expected) << "the copies differ";
    }
    // A copy's page shows its values.
    const LoopbackReply page = serve.get("/copies/INVO0001.FMS");
    ASSERT_EQ(page.status, 200);
    // This is the value valuesFor made for field 1.
    EXPECT_NE(page.body.find("\u00c91x"), std::string::npos);
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
    fs::remove_all(byFill);
}

TEST(ServeProgram, RefusesWhatItMustAndWritesNothing) {
    const fs::path dir = formsDirectory("serve-refuse");
    // Both entries carry the extension of a copy, so their names alone do not give them away: one
    // is a link leading out of the directory, the other a directory.
    fs::create_symlink("/etc/passwd", dir / "PASSWD.FMS");
    fs::create_directory(dir / "SUB.FMS");
    test::ServeProcess serve(dir);
    const std::string page = serve.get("/forms/INVOICE.FM_").body;
    std::smatch m;
    // The page carries the CSRF token in a hidden field. It is read from there because the form
    // posts below need the token of this very server.
    ASSERT_TRUE(std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
    const std::string csrf = m[1];
    // Taken after the link and the directory are made, so that a later difference can come only
    // from the requests.
    const std::set<std::string> before = filesIn(dir);
    const std::string form = "application/x-www-form-urlencoded";
    const std::string api = "/api/forms/INVOICE.FM_/copies";
    // One refused request: send is run later by the loop, and status and says are what must come
    // back. An empty says matches whatever the body holds, since find gives 0 for it.
    struct Case {
        const char* what;
        std::function<LoopbackReply()> send;
        int status;
        const char* says;  // in the answer
    };
    // The lambdas capture by reference, so serve, csrf, form and api must outlive this list.
    const std::vector<Case> cases{
        {"a value too long",
         [&] { return serve.post(api, "application/json", R"({"values":["123456789"]})"); }, 422,
         ""},
        {"too long by name",
         [&] {
             return serve.post(api, "application/json", R"({"fields":{"Invoice No":"123456789"}})");
         },
         422, "\"field\":1"},
        {"outside code page 437",
         [&] {
             return serve.post(api, "application/json", R"({"fields":{"Customer":"\u20ac 5"}})");
         },
         422, "code page 437 has no"},
        {"an underscore",
         [&] { return serve.post(api, "application/json", R"({"fields":{"Customer":"a_b"}})"); },
         422, "underscore"},
        {"a line end",
         [&] { return serve.post(api, "application/json", R"({"fields":{"Customer":"a\nb"}})"); },
         422, "line end"},
        {"no such field",
         [&] { return serve.post(api, "application/json", R"({"fields":{"Colour":"red"}})"); }, 422,
         "no field named"},
        {"not JSON", [&] { return serve.post(api, "application/json", "{\"values\":"); }, 400, ""},
        {"nested too deep",
         [&] {
             // The 10000 bytes stay below the default body limit of 65536, so the refusal must
             // come from the depth and not from the size.
             return serve.post(api, "application/json",
                               std::string(5000, '[') + std::string(5000, ']'));
         },
         400, "nested"},
        {"JSON as text/plain", [&] { return serve.post(api, "text/plain", R"({"values":[]})"); },
         415, ""},
        {"the page's field too long",
         [&] {
             // The token is right here, so the nine characters in field 1 are what gets refused.
             return serve.post("/forms/INVOICE.FM_", form,
                               "csrf=" + csrf + "&action=save&field-1=123456789");
         },
         422, "field 1 \u201cInvoice No.\u201d: the value has 9 characters"},
        {"outside code page 437 on the page",
         [&] {
             // %E2%82%AC is the euro sign in UTF-8, percent-encoded as a browser would send it.
             return serve.post("/forms/INVOICE.FM_", form, "csrf=" + csrf + "&field-3=%E2%82%AC");
         },
         422, "code page 437 has no \u20ac"},
        {"no CSRF token",
         [&] { return serve.post("/forms/INVOICE.FM_", form, "action=save&field-1=1"); }, 403,
         "CSRF"},
        {"a wrong CSRF token",
         [&] { return serve.post("/forms/INVOICE.FM_", form, "csrf=0" + csrf + "&field-1=1"); },
         403, "CSRF"},
        {"a print without CSRF token",
         [&] { return serve.post("/copies/INVOICE.FMS", form, "action=print"); }, 403, "CSRF"},
        {"a form post from another site",
         [&] {
             // The CSRF token is valid, so the foreign Origin header alone must lead to the
             // refusal.
             return serve.post("/forms/INVOICE.FM_", form, "csrf=" + csrf + "&field-1=1",
                               {"Origin: http://elsewhere.example"});
         },
         403, "another site"},
        {"a name not listed", [&] { return serve.get("/forms/NOSUCH.FM_"); }, 404, ""},
        {"a copy as a master", [&] { return serve.get("/forms/INVOICE.FMS"); }, 404, ""},
        {"a file that is no form", [&] { return serve.get("/copies/KS.INI"); }, 404, ""},
        {"..", [&] { return serve.get("/forms/../INVOICE.FM_"); }, 404, ""},
        {"an escaped ..", [&] { return serve.get("/forms/..%2F..%2Fetc%2Fpasswd"); }, 404, ""},
        {"a link out of the directory", [&] { return serve.get("/copies/PASSWD.FMS"); }, 404, ""},
        {"a directory", [&] { return serve.get("/copies/SUB.FMS"); }, 404, ""},
        {"a wildcard", [&] { return serve.get("/forms/*.FM_"); }, 404, ""},
        {"a long name", [&] { return serve.get("/forms/INVOICE12.FM_"); }, 404, ""},
        {"a huge body",
         [&] { return serve.post(api, "application/json", std::string(2 << 20, ' ')); }, 413, ""},
        {"a huge body, length unsaid",
         [&] {
             // Written by hand because loopbackRequest would state a Content-Length. Without one
             // the server learns the size only while the body arrives.
             std::string chunked =
                 "POST " + api +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Transfer-Encoding: chunked\r\n\r\n";
             // Chunk sizes are hexadecimal: 1000 stands for 4096 bytes. A hundred chunks make
             // 409600 bytes, well over the default limit of 65536.
             for (int i = 0; i < 100; ++i) chunked += "1000\r\n" + std::string(4096, ' ') + "\r\n";
             return loopbackRaw(serve.port(), chunked + "0\r\n\r\n");
         },
         413, ""},
        {"a huge header",
         [&] { return serve.get("/", {"X-Filler: " + std::string(64 << 10, 'x')}); }, 431, ""},
        {"another host name",
         [&] {
             return loopbackRaw(serve.port(), "GET / HTTP/1.1\r\nHost: rebound.example\r\n\r\n");
         },
         421, ""},
        {"a method not served",
         [&] { return loopbackRequest(serve.port(), "DELETE", "/forms/INVOICE.FM_"); }, 405, ""},
    };
    for (const Case& c : cases) {
        const LoopbackReply r = c.send();
        // When no answer came, the status is 0 and r.error tells why.
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error << r.body.substr(0, 300);
        EXPECT_NE(r.body.find(c.says), std::string::npos)
            << c.what << ": " << r.body.substr(0, 2000);
    }
    // Checked once after the whole list: had a refused request still saved a copy, its name would
    // show up here.
    EXPECT_EQ(filesIn(dir), before);
    // The page of a refusal keeps what was typed and marks the field.
    const LoopbackReply refused =
        serve.post("/forms/INVOICE.FM_", form, "csrf=" + csrf + "&field-1=123456789&field-3=Ann");
    // Field 3 was fine, yet its text must come back too, or the clerk would have to type it again.
    EXPECT_NE(refused.body.find("value=\"Ann\""), std::string::npos);
    EXPECT_NE(refused.body.find("class=\"bad\" aria-invalid=\"true\""), std::string::npos);
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, TokenByBearerOrByCookieAfterTheFirstVisit) {
    const fs::path dir = formsDirectory("serve-token");
    const std::string token = "s3cret-token-0123456789";
    // The line end is part of the file but not of the token: the requests below send the token
    // without it and are let in.
    std::ofstream(dir / "token") << token << "\n";
    fs::permissions(dir / "token", fs::perms::owner_read | fs::perms::owner_write);
    test::ServeProcess serve(dir, {"--token-file", (dir / "token").string()});
    EXPECT_EQ(serve.get("/").status, 401);
    EXPECT_EQ(serve.get("/api/forms").status, 401);
    // The right token with one more letter. A comparison that looked only at the beginning would
    // let it pass.
    EXPECT_EQ(serve.get("/api/forms", {"Authorization: Bearer " + token + "x"}).status, 401);
    EXPECT_EQ(serve.get("/api/forms", {"Authorization: Bearer " + token}).status, 200);
    EXPECT_EQ(serve.get("/?token=" + token + "x").status, 401);
    EXPECT_EQ(serve.get("/", {"Cookie: kestra_token=" + token + "x"}).status, 401);
    // The client does not follow redirects, so the 303 itself can be examined.
    const LoopbackReply first = serve.get("/forms/INVOICE.FM_?token=" + token);
    EXPECT_EQ(first.status, 303);
    EXPECT_EQ(first.header("location"), "/forms/INVOICE.FM_");  // the address loses the token
    const std::string cookie = first.header("set-cookie");
    // HttpOnly keeps the cookie from the page's scripts, SameSite=Strict keeps browsers from
    // sending it along with requests that other sites start, and Path=/ makes it hold for the
    // pages and the API alike.
    EXPECT_EQ(cookie, "kestra_token=" + token + "; HttpOnly; SameSite=Strict; Path=/");
    const LoopbackReply again = serve.get("/forms/INVOICE.FM_", {"Cookie: kestra_token=" + token});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(serve.stop(), 0);
    // A token file that is no token: the server does not start.
    std::ofstream(dir / "short") << "abc\n";
    // Run through the shell and not as a ServeProcess, whose constructor throws when no address is
    // printed and would hide the exit status wanted here.
    int status = -1;
    test::run(quote((test::binaryDir() / "app" / "kestra-serve").string()) +
                  " --listen 127.0.0.1:0 --token-file " + quote((dir / "short").string()) + " " +
                  quote(dir.string()) + " 2>&1",
              &status);
    EXPECT_EQ(status, 1);
    fs::remove_all(dir);
}

TEST(ServeProgram, TwoHundredClerksAtOnceGetTwoHundredWholeCopies) {
    const fs::path dir = formsDirectory("serve-many");
    test::ServeProcess serve(dir);
    // The clerks share one address, so their number must stay below the connection limit for one
    // client, 256 by default.
    constexpr int Clerks = 200;
    // Both vectors have their full size before the threads start, and each thread writes only its
    // own element, so no lock is needed. Growing them meanwhile would move the elements away.
    std::vector<std::string> names(Clerks);
    std::vector<int> statuses(Clerks);
    std::vector<std::thread> clerks;
    for (int i = 0; i < Clerks; ++i) {
        clerks.emplace_back([&, i] {
            const Json body{
                {"fields",
                 {{"Invoice No", std::to_string(i)}, {"Customer", "Clerk " + std::to_string(i)}}}};
            const LoopbackReply r =
                serve.post("/api/forms/INVOICE.FM_/copies", "application/json", body.dump());
            statuses[i] = r.status;
            // A refusal may have no name in its body, or no JSON at all, and an exception leaving
            // a thread would end the whole test program.
            if (r.status == 201) names[i] = Json::parse(r.body)["name"];
        });
    }
    // The results may be read only after every thread has finished.
    for (std::thread& t : clerks) t.join();
    const BatchMaster master = masterIn(dir, "INVOICE.FM_");
    std::set<std::string> distinct;
    for (int i = 0; i < Clerks; ++i) {
        ASSERT_EQ(statuses[i], 201) << "clerk " << i;
        distinct.insert(names[i]);
        const std::string bytes = test::slurp(dir / names[i]);
        FormDocument doc;
        // A copy that decodes without damage was written whole, even with many others being saved
        // at the same time.
        ASSERT_EQ(decodeForm(doc, std::vector<uint8_t>(bytes.begin(), bytes.end())),
                  FormDamage::None)
            << names[i];
        // Invoice No is field 1 and Customer field 3, so their indexes are 0 and 2. Both values
        // must belong to the same clerk, which shows that no two requests were mixed up.
        EXPECT_EQ(fieldText(doc, master.fields[0]), std::to_string(i));
        EXPECT_EQ(fieldText(doc, master.fields[2]), "Clerk " + std::to_string(i));
    }
    // Two clerks given the same name would make the set smaller than 200.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(Clerks));
    // The first and the last number both occur, so the numbering began at 1 and reached 200.
    EXPECT_TRUE(distinct.count("INVO0001.FMS") && distinct.count("INVO0200.FMS"));
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, PrintsWhereTheProgramPrintsAndPreviewsAsThePrinterWould) {
    const fs::path dir = formsDirectory("serve-print");
    fs::copy_file(test::sourceDir() / "data" / "printers" / "EPSONLQ.PRT", dir / "EPSONLQ.PRT");
    // Replaces whatever KS.INI holds. The printer name is padded with a blank to eight characters,
    // and the text closes with Ctrl-Z, the DOS mark for the end of a text.
    std::ofstream(dir / "KS.INI", std::ios::binary | std::ios::trunc) << "EPSONLQ .PRT\r\n\x1A";
    // The server and kestra-fill print into separate files, so that the two jobs can be compared
    // byte for byte.
    const fs::path jobs = dir / "served.prn", fillJobs = dir / "filled.prn";
    test::ServeProcess serve(dir, {}, {"KESTRA_LPT1=" + jobs.string()});
    const LoopbackReply r = serve.post("/api/forms/INVOICE.FM_/copies?print=1", "application/json",
                                       R"({"fields":{"Invoice No":"77","Customer":"Åsa Öberg"}})");
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(Json::parse(r.body)["printed"], true);
    // The first record names the columns, which is why kestra-fill is run with --header; the
    // second holds the values the server was sent.
    std::ofstream(dir / "data.csv", std::ios::binary)
        << csvRecordText({"Invoice No", "Customer"}) << csvRecordText({"77", "Åsa Öberg"});
    int status = -1;
    // Set in front of the command, the variable holds for this one run and leaves the test's own
    // environment as it was.
    test::run("KESTRA_LPT1=" + quote(fillJobs.string()) + " " + fill() + " " +
                  quote((dir / "INVOICE.FM_").string()) + " " + quote((dir / "data.csv").string()) +
                  " --header --print",
              &status);
    ASSERT_EQ(status, 0);
    const std::string printed = test::slurp(jobs);
    // If neither program had printed, both files would read as "" and the comparison below would
    // pass.
    EXPECT_FALSE(printed.empty());
    EXPECT_TRUE(printed == test::slurp(fillJobs)) << "the print jobs differ";

    // A copy printed again from its page, and its preview.
    const std::string page = serve.get("/copies/INVO0001.FMS").body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
    const LoopbackReply again =
        serve.post("/copies/INVO0001.FMS", "application/x-www-form-urlencoded",
                   "csrf=" + std::string(m[1]) + "&action=print");
    EXPECT_EQ(again.status, 200);
    // The second job is added after the first in the same file. As the copy has not changed, the
    // file must hold the same bytes twice.
    EXPECT_TRUE(test::slurp(jobs) == printed + printed);
    const LoopbackReply pdf = serve.get("/api/copies/INVO0001.FMS.pdf");
    ASSERT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.header("content-type"), "application/pdf");
    std::ofstream(dir / "preview.pdf", std::ios::binary) << pdf.body;
    // The last "-" sends the text to standard output, where run collects it. Finding the accented
    // name shows that the PDF holds real text and not just a picture of it.
    const std::string text = test::run("pdftotext " + quote((dir / "preview.pdf").string()) + " -");
    EXPECT_NE(text.find("Åsa Öberg"), std::string::npos) << text;
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, ClerksPrintAtOnceThroughTheSpooler) {
    test::PrivateCupsd cupsd;
    // A missing cupsd fails the test, while one that is there but cannot start here only skips it.
    ASSERT_FALSE(cupsd.missing()) << cupsd.failure();
    if (!cupsd.running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd.failure();
    const fs::path output = cupsd.dir() / "forms.out";
    // addRawQueue answers with a text, and "" means that the queue was made.
    ASSERT_EQ(cupsd.addRawQueue("forms", output, true), "");
    // Must come before the server starts, since ServeProcess hands this process's environment on
    // to the child. With KESTRA_LPT1 set there, the prints could go to a file instead of the
    // spooler.
    test::ScopedEnv noDevice("KESTRA_LPT1", nullptr);
    const fs::path dir = formsDirectory("serve-cups");
    test::ServeProcess serve(dir);
    // Shows that the server has chosen the spooler before jobs are sent, so a wrong choice is not
    // mistaken for a lost job.
    EXPECT_NE(serve.banner().find("printing to CUPS"), std::string::npos) << serve.banner();
    constexpr int Clerks = 8;
    std::vector<std::thread> clerks;
    std::vector<int> statuses(Clerks);
    for (int i = 0; i < Clerks; ++i) {
        clerks.emplace_back([&, i] {
            statuses[i] = serve
                              .post("/api/forms/INVOICE.FM_/copies?print=1", "application/json",
                                    Json{{"fields", {{"Invoice No", std::to_string(i)}}}}.dump())
                              .status;
        });
    }
    for (std::thread& t : clerks) t.join();
    for (int i = 0; i < Clerks; ++i) EXPECT_EQ(statuses[i], 201) << "clerk " << i;
    // The spooler works on after the requests are answered, so the finished jobs are waited for,
    // up to 30 seconds.
    const auto done = cupsd.waitForJobs("forms", Clerks, 30000);
    ASSERT_TRUE(done) << cupsd.log();
    ASSERT_EQ(done->size(), static_cast<size_t>(Clerks));
    // Each job is the copy it is titled after, as the engine prints it on
    // the printer KS.INI names (PLAIN).
    for (const test::PrivateCupsd::Job& job : *done) {
        // Jobs may finish in another order than the clerks came, so each is matched to its copy by
        // the title, which is the copy's file name.
        const std::string bytes = test::slurp(dir / job.title);
        FormDocument copy;
        ASSERT_EQ(decodeForm(copy, std::vector<uint8_t>(bytes.begin(), bytes.end())),
                  FormDamage::None)
            << job.title;
        copy.recomputeRowLengths();
        MemoryPrinterPort port;
        // Prints the same copy into memory to get the expected bytes. The callback reports that no
        // key is waiting, as nobody sits at a keyboard here.
        printForm(copy, plainPrinterProfile(), port, [] { return PendingKey::None; });
        // The output of each job lies in a file of its own, named after the queue's output with
        // the job number added: job 3 is in forms.out.job3.
        EXPECT_TRUE(test::slurp(output.string() + ".job" + std::to_string(job.id)) ==
                    std::string(port.bytes.begin(), port.bytes.end()))
            << job.title;
    }
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, PrintsIntoThePdfKestraLpt1NamesOnePageAJob) {
    const fs::path dir = formsDirectory("serve-pdf");
    const fs::path pdf = dir / "jobs.pdf";
    // The file does not exist yet; the server takes the path as a PDF and says so in its banner.
    test::ServeProcess serve(dir, {}, {"KESTRA_LPT1=" + pdf.string()});
    EXPECT_NE(serve.banner().find("printing to the PDF " + pdf.string()), std::string::npos)
        << serve.banner();
    // Two requests one after the other, so the order of the pages is known.
    for (const char* customer : {"Ann", "Bo"}) {
        const LoopbackReply r =
            serve.post("/api/forms/INVOICE.FM_/copies?print=1", "application/json",
                       Json{{"fields", {{"Customer", customer}}}}.dump());
        ASSERT_EQ(r.status, 201) << r.body;
    }
    const std::string info = test::run("pdfinfo " + quote(pdf.string()));
    // The line end in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
    const std::string text = test::run("pdftotext -layout " + quote(pdf.string()) + " -");
    // [^]* also runs across line ends, which a dot would not do. The pattern wants Ann before Bo,
    // so it checks the order of the pages as well. The underscore after each name is the blank
    // part of the field, still printed as on the form.
    EXPECT_TRUE(std::regex_search(text, std::regex("Customer: +Ann_[^]*Customer: +Bo_"))) << text;
    EXPECT_EQ(serve.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServeProgram, StopsOnSigtermOnceTheRequestInFlightIsDone) {
    const fs::path dir = formsDirectory("serve-stop");
    test::ServeProcess serve(dir);
    const std::string body = R"({"fields":{"Invoice No":"42"}})";
    // Content-Length states the whole body although only part of it is sent at first. This is what
    // keeps the request in flight.
    const std::string head =
        "POST /api/forms/INVOICE.FM_/copies HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // A socket of its own is needed because loopbackRaw sends its whole request without a pause.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(serve.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string first = head + body.substr(0, 10);
    ASSERT_EQ(::send(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    // Gives the server time to take the connection and read the head before it is told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // stop waits until the program has ended, and the program waits for the rest of this request.
    // On the same thread the body could not be completed in time.
    std::thread stopper([&] { EXPECT_EQ(serve.stop(), 0); });
    // Gives SIGTERM time to take effect, so that the rest of the body reaches a server that is
    // already stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string rest = body.substr(10);
    ASSERT_EQ(::send(fd, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
    std::string reply;
    char buffer[4096];
    // Reads until the server closes the connection, which the request asked for.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    ::close(fd);
    // After the join the program has ended and stop no longer touches the ServeProcess, so it can
    // be used here again.
    stopper.join();
    // rfind with position 0 looks only at the beginning of the reply, so this tests what it starts
    // with.
    EXPECT_EQ(reply.rfind("HTTP/1.1 201", 0), 0u) << reply;
    EXPECT_TRUE(fs::exists(dir / "INVO0001.FMS"));
    // No new connection is taken once it stops.
    EXPECT_EQ(loopbackRequest(serve.port(), "GET", "/").status, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kestra
