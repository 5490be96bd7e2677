// Saving a master over an existing file: the directory never holds any name
// but the form and its ".BAK", and files the user keeps there are never
// touched, whichever step of the save fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "models/form/form_file.h"
#include "models/form/tests/form_scratch.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Drive C is mapped straight to the scratch directory, so write() and contents() work on the host
// files directly while listed() goes through the DOS layer. The test needs both views: contents()
// would find a stray name even if the DOS search left it out, and listed() gives what a user would
// see.
class SaveDirectory : public test::FormScratchTest {
  protected:
    void SetUp() override {
        makeScratch("kestra-formconf-");
        DriveMap drives;
        drives.map('C', root_);
        dos_ = std::make_unique<DosFileSystem>(drives, "C:\\");
    }

    void write(const std::string& name, const Bytes& b) {
        std::ofstream(root_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Every file of the directory with its content.
    std::map<std::string, Bytes> contents() {
        std::map<std::string, Bytes> out;
        for (auto& e : fs::directory_iterator(root_)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename()] = Bytes(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    // The names the all-files list would show.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        FindState state;
        std::string name;
        // A return code of 0 means a name was found; the first other code ends the listing.
        for (int rc = dos_->findFirst("C:\\*.*", state, name); rc == 0;
             rc = dos_->findNext(state, name))
            names.push_back(name);
        // Sorted so that the result can be compared with the keys of a std::map, whatever order
        // the search returns the names in.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Names a user could give files of their own: they fit 8.3 like any form.
const std::map<std::string, Bytes> UserFiles{
    {"~KSSAVE.TMP", Bytes{'m', 'i', 'n', 'e', '1'}},
    {"~KSBACK.TMP", Bytes{'m', 'i', 'n', 'e', '2'}},
    {"NOTES.TXT", Bytes{'n'}},
};

// Runs 72 saves (six operations, six values of after, with and without an older backup), 12 of
// them with no fault, and compares the whole directory with what the outcome of each save calls
// for.
TEST_F(SaveDirectory, BackupSaveLeavesOnlyTheFormAndItsBackupBeside) {
    const Bytes oldForm = encoded('O');
    const Bytes olderBackup{0xFD, 9, 9};
    for (DosOp op :
         {DosOp::Create, DosOp::Write, DosOp::Rename, DosOp::Remove, DosOp::Open, DosOp::Read}) {
        for (int after = -1; after < 5; ++after) {
            for (bool hadBackup : {true, false}) {
                // The directory is made again at the same path, so the drive mapping from SetUp
                // still holds and no file carries over from the round before.
                fs::remove_all(root_);
                fs::create_directories(root_);
                for (const auto& [name, bytes] : UserFiles) write(name, bytes);
                write("FORM1.FM_", oldForm);
                if (hadBackup) write("FORM1.BAK", olderBackup);
                FormDocument doc = letter('N');
                FormMode mode = FormMode::EditMaster;
                if (after >= 0) dos_->injectFault({op, after, ErrorCodes::DiskFull});
                const SaveResult r = saveForm(*dos_, doc, mode, "C:\\FORM1.FM_");
                // A fault that was not reached must not stay armed: after the last round of one
                // operation comes the round with after -1 of the next, which injects nothing and
                // has to succeed.
                dos_->clearFault();
                const std::string where = "op " + std::to_string(int(op)) + " after " +
                                          std::to_string(after) + " bak " +
                                          std::to_string(hadBackup);
                if (after < 0) {
                    ASSERT_TRUE(r.ok()) << where;
                }

                std::map<std::string, Bytes> want = UserFiles;
                // Whether a fault was hit is read from the result, since a save may finish before
                // reaching it. Success replaces an older backup with the old form; failure must
                // leave both as they were, and no backup where there was none.
                if (r.ok()) {
                    want["FORM1.FM_"] = encoded('N');
                    want["FORM1.BAK"] = oldForm;
                } else {
                    EXPECT_EQ(r.errorCode, ErrorCodes::DiskFull) << where;
                    want["FORM1.FM_"] = oldForm;
                    if (hadBackup) want["FORM1.BAK"] = olderBackup;
                }
                EXPECT_EQ(contents(), want) << where;
                std::vector<std::string> names;
                for (const auto& entry : want) names.push_back(entry.first);
                EXPECT_EQ(listed(), names) << where;
            }
        }
    }
}

}  // namespace
}  // namespace kestra
