// The edit history's cost: the memory it holds after 10 000 typed
// characters (in runs along rows, as a user types, and each character a
// step of its own) and after 200 moves of almost the whole form, and the
// time of a commit and of one undo and redo of a full-form move.
#include <cstdio>

#include "dev/bench/bench_common.h"
#include "models/form/block_ops.h"
#include "models/form/cells.h"
#include "models/form/history.h"

using namespace kestra;
using kestra::bench::fullForm;
using kestra::bench::measure;

namespace {

void typeAt(FormDocument& doc, int row, int col, uint16_t ch) {
    storeTypedCell(doc, {row, col}, ch, NormalStyle, FormUse::Master, false);
}

double kilobytes(size_t bytes) {
    return static_cast<double>(bytes) / 1024.0;
}

}  // namespace

int main() {
    constexpr int Characters = 10000;
    {
        FormDocument doc;
        doc.setWidth(4);
        FormHistory history;
        history.reset(doc);
        int typed = 0;
        for (int row = 1; typed < Characters; row = row % FormRows + 1) {
            for (int col = 1; col <= 80 && typed < Characters; ++col, ++typed)
                typeAt(doc, row, col, static_cast<uint16_t>('a' + typed % 26));
            history.commit(doc, {row, 1});  // a run ends at the end of the row
        }
        std::printf("%-52s %10.1f KB  (%zu steps)\n", "10000 characters typed in runs of 80",
                    kilobytes(history.bytesHeld()), history.steps());
    }
    {
        FormDocument doc;
        doc.setWidth(4);
        FormHistory history;
        history.reset(doc);
        for (int n = 0; n < Characters; ++n) {
            const int row = n / FormMaxColumns % FormRows + 1, col = n % FormMaxColumns + 1;
            doc.ch(row, col) = static_cast<uint16_t>('a' + n % 26);
            history.commit(doc, {row, col});
        }
        std::printf("%-52s %10.1f KB  (%zu steps kept)\n", "10000 characters, each a step",
                    kilobytes(history.bytesHeld()), history.steps());
    }
    {
        FormDocument doc = fullForm();
        FormHistory history;
        history.reset(doc);
        // Down and right by one, then back: every move changes almost every
        // cell.
        for (int n = 0; n < 200; ++n) {
            CellRect block = n % 2 == 0 ? CellRect{1, 1, FormRows - 1, FormMaxColumns - 1}
                                        : CellRect{2, 2, FormRows, FormMaxColumns};
            moveBlock(doc, BlockOperation::Move, block, n % 2 == 0 ? CellPos{2, 2} : CellPos{1, 1},
                      FormUse::Master);
            history.commit(doc, {1, 1});
        }
        std::printf("%-52s %10.1f KB  (%zu steps)\n", "200 moves of rows 1-62 x cols 1-135",
                    kilobytes(history.bytesHeld()), history.steps());

        measure("undo + redo of a full-form move", 2000, [&] {
            history.undo(doc);
            history.redo(doc);
        });
        measure("commit with nothing changed (every key)", 20000, [&] {
            history.commit(doc, {1, 1});
        });
        bool flip = false;
        measure("commit of one typed character", 20000, [&] {
            doc.ch(5, 5) = (flip = !flip) ? 'p' : 'q';
            history.commit(doc, {5, 5});
        });
    }
    return 0;
}
