// The mouse and pasting through the replay tool: each click, wheel step,
// drag and paste does what the keys beside it would, and a click where a
// screen has no use for one is nothing (no tone).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "models/form/form_document.h"
#include "models/form/form_file.h"
#include "shell/replay.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

// The replay's visible page, cursor and tones.
struct Shown {
    std::vector<std::string> rows;  // 25 rows (UTF-8)
    std::string cursor;             // "ROW COL"
    std::string tones;
    std::string end;
};

Shown parse(const std::string& out) {
    Shown s;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== page", 0) == 0) {
            for (int r = 0; r < 25 && std::getline(in, line); ++r) s.rows.push_back(line);
        } else if (line.rfind("== cursor ", 0) == 0) {
            std::istringstream words(line.substr(10));
            std::string row, col;
            words >> row >> col;
            s.cursor = row + " " + col;
        } else if (line.rfind("== tones", 0) == 0) {
            s.tones = line.size() > 9 ? line.substr(9) : "";
        } else if (line.rfind("== end", 0) == 0) {
            s.end = line.substr(7);
        }
    }
    return s;
}

// A forms directory with one master: "Row N" on rows 1 to 40 (so that the
// view can scroll), a field on row 2.
struct MouseReplay : ::testing::Test {
    test::TestProgram t{"C:\\"};
    void SetUp() override {
        t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
        FormDocument doc;
        for (int row = 1; row <= 40; ++row) {
            const std::string text = "Row " + std::to_string(row) + " abcdefghij";
            for (size_t i = 0; i < text.size(); ++i) {
                doc.ch(row, static_cast<int>(i) + 1) = static_cast<uint8_t>(text[i]);
                doc.kind(row, static_cast<int>(i) + 1) = FieldKind::MasterText;
            }
        }
        doc.recomputeRowLengths();
        const std::vector<uint8_t> bytes = encodeForm(doc);
        t.writeFile("ROWS.FM_", std::string(bytes.begin(), bytes.end()));
    }
    Shown run(const std::string& script) {
        return parse(
            test::replay(t.root(), script, {"--drive", "C=" + t.root().string(), "--cd", "C:\\"}));
    }
    // The About screen, then Edit Master Form on ROWS.FM_ by the keys.
    static constexpr const char* Open = "Space Down Down Enter Enter ";
};

TEST_F(MouseReplay, AClickOnAMenuItemChoosesIt) {
    // Row 6 is " Edit Master Form": chosen, the file list takes over.
    const Shown byMouse = run("Space Click:6,35");
    const Shown byKeys = run("Space Down Down Enter");
    EXPECT_EQ(byMouse.rows, byKeys.rows);
    EXPECT_EQ(byMouse.tones, byKeys.tones);
    // A click beside the items, or on the title, is nothing.
    const Shown beside = run("Space Click:6,10 Click:1,33 Click:20,70");
    EXPECT_EQ(beside.rows, run("Space").rows);
    EXPECT_EQ(beside.tones, run("Space").tones);
}

TEST_F(MouseReplay, AClickOnAWidthChoosesIt) {
    // New Master Form by a click (row 5), then 132 columns (row 7).
    const Shown byMouse = run("Space Click:5,35 Click:7,65");
    const Shown byKeys = run("Space Down Enter Down Down Enter");
    EXPECT_EQ(byMouse.rows, byKeys.rows);
    EXPECT_EQ(byMouse.cursor, byKeys.cursor);
    EXPECT_EQ(run("Space Click:5,35 Click:7,75").rows, run("Space Down Enter").rows)
        << "beside the choices a click is nothing";
}

TEST_F(MouseReplay, AClickOnAFileOpensIt) {
    // The list's first cell (row 14, columns 1 to 16) holds KS.INI with all
    // files shown, ROWS.FM_ with the forms only.
    const Shown byMouse = run("Space Down Down Enter Click:14,5");
    const Shown byKeys = run(Open);
    EXPECT_EQ(byMouse.rows, byKeys.rows);
    EXPECT_EQ(byMouse.rows[0].substr(0, 5), "Row 1");
    // An empty cell is nothing.
    const Shown empty = run("Space Down Down Enter Click:15,5 Click:14,40");
    EXPECT_EQ(empty.rows, run("Space Down Down Enter").rows);
    EXPECT_EQ(empty.end, "waiting");
}

TEST_F(MouseReplay, TheAltKeyBarTakesClicks) {
    EXPECT_EQ(run("Space Click:25,45").rows, run("Space M-f").rows);  // All Files
    EXPECT_EQ(run("Space Click:25,3").rows, run("Space M-h").rows);   // help
    EXPECT_EQ(run("Space Click:25,15").rows, run("Space").rows);      // a separator
}

TEST_F(MouseReplay, AClickInTheFormPutsTheCursorOnTheCell) {
    const Shown clicked = run(std::string(Open) + "Click:5,12");
    EXPECT_EQ(clicked.cursor, "5 12");
    EXPECT_EQ(clicked.rows, run(std::string(Open) + "Down Down Down Down " +
                                "Right Right Right Right Right Right Right Right Right Right Right")
                                .rows);
    // Typing goes where the click put the cursor.
    const Shown typed = run(std::string(Open) + "Click:3,20 \"XY\"");
    EXPECT_EQ(typed.rows[2].substr(19, 2), "XY");
    // The status rows take no click.
    EXPECT_EQ(run(std::string(Open) + "Click:24,5 Click:25,40").cursor,
              run(std::string(Open)).cursor);
}

TEST_F(MouseReplay, TheWheelScrollsTheViewByRows) {
    const Shown down = run(std::string(Open) + "WheelDown:10,10");
    EXPECT_EQ(down.rows[0].substr(0, 5), "Row 4");
    EXPECT_EQ(down.cursor, run(std::string(Open)).cursor) << "the cursor keeps its screen place";
    const Shown back = run(std::string(Open) + "WheelDown:10,10 WheelDown:3,3 WheelUp:1,1");
    EXPECT_EQ(back.rows[0].substr(0, 5), "Row 4");
    // At the top the wheel up is nothing.
    const Shown top = run(std::string(Open) + "WheelUp:10,10");
    EXPECT_EQ(top.rows, run(std::string(Open)).rows);
    EXPECT_EQ(top.tones, run(std::string(Open)).tones);
}

TEST_F(MouseReplay, ADragMarksTheBlockAndTheReleaseEndsIt) {
    // ERASE (Ctrl+F3) with a drag from row 2 column 1 to row 3 column 5: the
    // block as the arrows and End would make it.
    const Shown dragged = run(std::string(Open) + "C-F3 Drag:2,1-3,5");
    const Shown keyed = run(std::string(Open) + "Down C-F3 Down Right Right Right Right End");
    EXPECT_EQ(dragged.rows, keyed.rows);
    EXPECT_EQ(dragged.rows[1].substr(0, 8), "      ab");
    EXPECT_EQ(dragged.rows[2].substr(0, 8), "      ab");
    EXPECT_EQ(dragged.rows[3].substr(0, 5), "Row 4");
}

TEST_F(MouseReplay, TheCommandBarTakesItsLetters) {
    // Q on the bar: quit (the form unchanged), back to the menu.
    EXPECT_EQ(run(std::string(Open) + "Escape Click:25,30").rows,
              run(std::string(Open) + "Escape q").rows);
    // ESC - Cancel: back to the form.
    EXPECT_EQ(run(std::string(Open) + "Escape Click:25,70").rows,
              run(std::string(Open) + "Escape Escape").rows);
}

TEST_F(MouseReplay, AClickWhereAScreenHasNoUseForItIsIgnored) {
    // The About screen and a notice wait for a key: clicks are not keys.
    const Shown about = run("Click:10,10 WheelDown:5,5 Drag:1,1-3,3");
    EXPECT_EQ(about.rows, run("").rows);
    EXPECT_EQ(about.tones, "");
    EXPECT_EQ(about.end, "waiting");
}

TEST_F(MouseReplay, APasteIsTypedAndIsOneUndoStep) {
    const std::string form = "Space Down Enter Enter ";  // a new master, 80 wide
    const Shown pasted =
        run(form + "Paste:\"first line\\nsecond \\\"line\\\"\\n\xc3\xa9t\xc3\xa9\"");
    const Shown typed =
        run(form + "\"first line\" Enter \"second \\\"line\\\"\" Enter \"\xc3\xa9t\xc3\xa9\"");
    EXPECT_EQ(pasted.rows, typed.rows);
    EXPECT_EQ(pasted.rows[2].substr(0, 5), "\xc3\xa9t\xc3\xa9");
    // One undo takes the whole paste back; a second finds nothing.
    const Shown undone = run(form + "Paste:\"first line\\nsecond\" M-BSpace");
    EXPECT_EQ(undone.rows, run(form).rows);
    EXPECT_EQ(run(form + "\"x\" Paste:\"ab\\ncd\" M-BSpace").rows, run(form + "\"x\"").rows);
}

}  // namespace
}  // namespace kestra
