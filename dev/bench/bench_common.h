// What the benchmarks share: timing an operation and a full form to run it
// on.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "models/form/form_document.h"
#include "models/print/printer_profile.h"

namespace kestra::bench {

// Runs `op` once to warm up, then `count` times, and prints the mean time
// per run; returns it in microseconds.
inline double measure(const char* what, int count, const std::function<void()>& op) {
    op();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) op();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    const double perRun = spent.count() / count;
    std::printf("%-52s %10.2f us/op  (%d runs)\n", what, perRun, count);
    return perRun;
}

// The middle value of a benchmark's runs (the upper middle of an even
// count), zero when there were none.
template <typename T>
T median(std::vector<T> v) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A 136-column form with content in every cell: letters of three styles,
// master text with a field position every seventh column.
inline FormDocument fullForm() {
    FormDocument doc;
    doc.setWidth(4);
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= FormMaxColumns; ++col) {
            doc.ch(row, col) = static_cast<uint16_t>('A' + (row + col) % 26);
            doc.style(row, col) = static_cast<uint16_t>(2 + (col % 3) * 8);
            doc.kind(row, col) = col % 7 == 0 ? FieldKind::FieldPosition : FieldKind::MasterText;
        }
        doc.rowLength[row] = FormMaxColumns;
    }
    return doc;
}

// An ESC/P-like printer definition: every style string a short escape.
inline PrinterProfile escpLikeProfile() {
    PrinterProfile p;
    p.name = "BENCH";
    p.initCodes = "\x1b@";
    p.returnMethod = "\x1b";
    p.returnCode = 27;
    p.biOn = "\x1bU0";
    p.uniOn = "\x1bU1";
    p.pitch10 = "\x1bP";
    p.italicOn = "\x1b\x34";
    p.italicOff = "\x1b\x35";
    p.boldOnA =
        "\x1b"
        "E";
    p.boldOffA =
        "\x1b"
        "F";
    p.boldOnB = "\x1bG";
    p.boldOffB = "\x1bH";
    p.wideOn = "\x1bW1";
    p.wideOff = "\x1bW0";
    p.highOn = "\x1bw1";
    p.highOff = "\x1bw0";
    p.superOn = "\x1bS0";
    p.subOn = "\x1bS1";
    p.scriptOff = "\x1bT";
    p.condensedOn = "\x0f";
    p.condensedOff = "\x12";
    p.underlineOn = "\x1b-1";
    p.underlineOff = "\x1b-0";
    p.pendingPitch = p.pitch10;
    return p;
}

}  // namespace kestra::bench
