// The sample forms meant for filling in carry a tab stop on the first cell
// of every field: opened with Fill in a Form, Tab from the start visits every
// field in reading order and stops on the last, and Shift+Tab walks the same
// fields back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "models/form/form_file.h"
#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using Cell = std::pair<int, int>;  // form row, form column

std::string sample(const std::string& name) {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
    std::ifstream in(std::filesystem::path(source ? source : "") / "data" / "samples" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isField(FieldKind k) {
    return k == FieldKind::FieldPosition || k == FieldKind::FieldTabStop;
}

// The first cell of every field (a run of field cells in a row), in reading
// order, as the form file holds them.
std::vector<Cell> fieldStarts(const std::string& file) {
    FormDocument doc;
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    EXPECT_EQ(decodeForm(doc, bytes), FormDamage::None);
    std::vector<Cell> starts;
    for (int r = 1; r <= FormRows; ++r)
        for (int c = 1; c <= doc.width; ++c)
            if (isField(doc.kind(r, c)) && (c == 1 || !isField(doc.kind(r, c - 1))))
                starts.push_back({r, c});
    return starts;
}

// Where the cursor stands after `keys`, pressed in the form just opened for
// filling in (the sample is the only form of the directory, so the file
// list's highlight starts on it).
Cell cursorAfter(const std::string& name, const std::string& file, const std::string& keys) {
    test::FormSession s;
    s.tp.writeFile(name, file);
    s.session("Enter Enter " + keys);
    return {s.p.editor.formRow(), s.p.editor.formCol()};
}

std::string repeat(const std::string& key, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += key + " ";
    return out;
}

TEST(SampleForms, TabVisitsEveryFieldInOrder) {
    for (const char* name :
         {"INVOICE.FM_", "INVOICE.FMS", "TIMESHT.FM_", "ORDER.FM_", "DELIVERY.FM_"}) {
        SCOPED_TRACE(name);
        const std::string file = sample(name);
        ASSERT_FALSE(file.empty());
        const std::vector<Cell> fields = fieldStarts(file);
        ASSERT_GT(fields.size(), 1u);
        EXPECT_EQ(cursorAfter(name, file, ""), Cell(1, 1));
        for (size_t k = 1; k <= fields.size(); ++k)
            EXPECT_EQ(cursorAfter(name, file, repeat("Tab", k)), fields[k - 1]) << "Tab " << k;
        // Past the last field Tab stays there; Shift+Tab walks back.
        const std::string toLast = repeat("Tab", fields.size());
        EXPECT_EQ(cursorAfter(name, file, toLast + "Tab"), fields.back());
        for (size_t k = 1; k < fields.size(); ++k)
            EXPECT_EQ(cursorAfter(name, file, toLast + repeat("BTab", k)),
                      fields[fields.size() - 1 - k])
                << "Shift+Tab " << k;
    }
}

}  // namespace
}  // namespace kestra
