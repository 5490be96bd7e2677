// Prints the time per operation of the drawing tools' form operations on a
// full 136 x 63 form: moving a block, inserting and deleting rows and
// columns, drawing a grid from markers every 4 columns and 2 rows, and the
// line tool's drawing steps per second.
#include <cstdio>

#include "dev/bench/bench_common.h"
#include "models/form/block_ops.h"
#include "models/form/grid.h"
#include "models/form/line_step.h"
#include "models/form/rows_columns.h"

using namespace kestra;
using kestra::bench::fullForm;
using kestra::bench::measure;

namespace {

// Places the markers of a grid over the whole form: the anchor at (1, 1),
// columns every 4 along row 1, rows every 2 down column 1.
void placeFullGridMarkers(FormDocument& doc) {
    for (int col = 1; col <= FormMaxColumns; col += 4) placeGridMarker(doc, {1, col});
    for (int row = 3; row <= FormRows; row += 2) placeGridMarker(doc, {row, 1});
}

}  // namespace

int main() {
    FormDocument doc = fullForm();
    int outcomes = 0;  // keeps the results alive

    measure("moveBlock full form one cell down-right (Too Far)", 20000, [&] {
        CellRect all{1, 1, FormRows, FormMaxColumns};
        outcomes +=
            static_cast<int>(moveBlock(doc, BlockOperation::Move, all, {2, 2}, FormUse::Master));
    });
    measure("moveBlock rows 1-62 x cols 1-135 one down-right", 2000, [&] {
        CellRect block{1, 1, FormRows - 1, FormMaxColumns - 1};
        outcomes +=
            static_cast<int>(moveBlock(doc, BlockOperation::Move, block, {2, 2}, FormUse::Master));
    });
    measure("copy of that block while filling in", 2000, [&] {
        CellRect block{1, 1, FormRows - 1, FormMaxColumns - 1};
        outcomes += static_cast<int>(
            moveBlock(doc, BlockOperation::Copy, block, {2, 2}, FormUse::FillingIn));
    });

    doc = fullForm();
    measure("insertRow at row 1 (full form)", 5000, [&] { insertRow(doc, 1); });
    measure("deleteRow at row 1 (full form)", 5000, [&] { deleteRow(doc, 1); });
    measure("insertColumn at column 1 (full form)", 5000, [&] { insertColumn(doc, 1); });
    measure("deleteColumn at column 1 (full form)", 5000, [&] { deleteColumn(doc, 1); });

    FormDocument grid = fullForm();
    const double placing =
        measure("place the grid's 34 + 31 markers", 5000, [&] { placeFullGridMarkers(grid); });
    const double both = measure("place the markers and drawGrid (full form)", 5000, [&] {
        placeFullGridMarkers(grid);
        outcomes += drawGrid(grid, {1, 1}, loadBoxCharSet(LineKind::Single)).table.right;
    });
    std::printf("%-52s %10.2f us/op\n", "  drawGrid alone (difference)", both - placing);

    // Laps round the whole form, over the lines of the previous laps, so
    // that every step looks for a junction among existing lines.
    FormDocument lines;
    lines.setWidth(4);
    const CurrentStyle style;
    long steps = 0;
    const int lengths[] = {FormMaxColumns - 3, FormRows - 3, FormMaxColumns - 3, FormRows - 3};
    const int stepsPerLap = lengths[0] + lengths[1] + lengths[2] + lengths[3];
    const auto lap = [&] {
        LineStepRequest req;
        req.cursor = {{2, 2}, 2, 2};
        const MoveDirection sides[] = {MoveDirection::Right, MoveDirection::Down,
                                       MoveDirection::Left, MoveDirection::Up};
        for (int side = 0; side < 4; ++side) {
            req.direction = sides[side];
            for (int i = 0; i < lengths[side]; ++i) {
                const LineStepResult r = lineStep(lines, req, style);
                ++steps;
                if (r.outcome == StepOutcome::Drawn) req.cursor.cell = r.target;
            }
        }
    };
    const double perLap = measure("line tool: one lap round the form", 2000, lap);
    std::printf("%-52s %10d steps\n", "  steps per lap", stepsPerLap);
    std::printf("%-52s %10.0f steps/s\n", "line steps per second", stepsPerLap / (perLap * 1e-6));
    std::printf("(%d outcomes, %ld steps)\n", outcomes, steps);
    return 0;
}
