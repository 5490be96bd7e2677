// The print plug-in's loader: where it looks, what a missing or foreign
// plug-in gives (a printer error naming it, the whole story kept for the
// program's end), and the real plug-in of the build behind the two ports
// that use it: the preview into a PDF and the CUPS client.
#include "platform/printer/print_plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/tests/scratch_dir.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

class PrintPluginTest : public test::ScratchDir {
  protected:
    // The plug-in the build made beside the programs.
    static fs::path builtPlugin() {
        const char* build = std::getenv("KESTRA_BINARY_DIR");
        return fs::path(build != nullptr ? build : ".") / "app" / KESTRA_PRINT_PLUGIN_FILE;
    }
    // The detail of the DosError 25 that `f` throws, or "" when it throws
    // none.
    template <typename F>
    static std::string faultOf(F f) {
        try {
            f();
        } catch (const DosError& e) {
            EXPECT_EQ(e.code, ErrorCodes::DeviceFault);
            return e.detail;
        }
        return {};
    }
};

TEST(PrintPluginCandidates, InstalledFirstThenBesideTheProgram) {
    EXPECT_EQ(printPluginCandidates("/opt/k/bin/kestra", "../lib/kestra"),
              (std::vector<fs::path>{"/opt/k/lib/kestra/libkestra-print.so",
                                     "/opt/k/bin/libkestra-print.so"}));
    EXPECT_EQ(printPluginCandidates("/b/app/kestra", ""),
              (std::vector<fs::path>{"/b/app/libkestra-print.so"}));
}

TEST_F(PrintPluginTest, MissingOrForeignPluginIsAPrinterErrorNamingIt) {
    PrintPlugin missing({dir / "lib" / KESTRA_PRINT_PLUGIN_FILE});
    EXPECT_EQ(faultOf([&] { missing.table(); }), "libkestra-print.so missing");
    // Asked again, the same answer, without looking again.
    EXPECT_EQ(faultOf([&] { missing.table(); }), "libkestra-print.so missing");
    EXPECT_FALSE(missing.loaded());
    ASSERT_TRUE(missing.problem().has_value());
    EXPECT_NE(missing.problem()->find((dir / "lib" / KESTRA_PRINT_PLUGIN_FILE).string()),
              std::string::npos)
        << *missing.problem();

    // A file that is no shared object, and a shared object that is no
    // plug-in (the C library has no entry point of ours).
    put(dir / "junk.so", "not an ELF file");
    PrintPlugin junk({dir / "absent.so", dir / "junk.so"});
    EXPECT_EQ(faultOf([&] { junk.table(); }), "libkestra-print.so unusable");
    PrintPlugin foreign({"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"});
    EXPECT_EQ(faultOf([&] { foreign.table(); }), "libkestra-print.so unusable");

    // The ports that need it fail with the same printer error at the end
    // of a job, and not before.
    auto shared = std::make_shared<PrintPlugin>(std::vector<fs::path>{dir / "none.so"});
    auto pdf = makePluginPdfPrinterPort((dir / "out.pdf").string(), {}, shared);
    pdf->send('A');
    EXPECT_EQ(faultOf([&] { pdf->endJob(); }), "libkestra-print.so missing");
    const uint8_t job[] = {'A'};
    EXPECT_EQ(faultOf([&] {
                  pluginCupsSubmit(shared)({job, "title", {}});
              }),
              "libkestra-print.so missing");
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST_F(PrintPluginTest, TheBuiltPluginPrintsIntoAPdfAndReachesCups) {
    ASSERT_TRUE(fs::exists(builtPlugin())) << builtPlugin();
    auto plugin = std::make_shared<PrintPlugin>(std::vector<fs::path>{builtPlugin()});
    EXPECT_FALSE(plugin->loaded());
    auto pdf = makePluginPdfPrinterPort((dir / "out.pdf").string(), {}, plugin);
    for (char c : std::string("HELLO\r\n\f")) pdf->send(static_cast<uint8_t>(c));
    EXPECT_FALSE(plugin->loaded()) << "opened before a job ended";
    pdf->endJob();
    EXPECT_TRUE(plugin->loaded());
    EXPECT_EQ(get(dir / "out.pdf").rfind("%PDF-", 0), 0u);
    EXPECT_EQ(plugin->table().abi, static_cast<uint32_t>(KESTRA_PRINT_PLUGIN_ABI));

    // The CUPS client inside it, with no server to reach: the cause comes
    // back as the printer error's detail.
    const char* old = std::getenv("CUPS_SERVER");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("CUPS_SERVER", (dir / "no-cupsd.sock").c_str(), 1);
    const uint8_t job[] = {'J', 'O', 'B', '\f'};
    EXPECT_EQ(faultOf([&] {
                  pluginCupsSubmit(plugin)({job, "title", {}});
              }),
              "CUPS server not running");
    old != nullptr ? ::setenv("CUPS_SERVER", saved.c_str(), 1) : ::unsetenv("CUPS_SERVER");
    EXPECT_FALSE(plugin->problem().has_value()) << *plugin->problem();
}

}  // namespace
}  // namespace kestra
