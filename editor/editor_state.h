// The editor's state: cursor, view origin, colours, modes and flags.
#pragma once

namespace kestra {

struct EditorState {
    int curRow = 1;  // 1..23
    int curCol = 1;  // 1..80
    int viewRow = 0;  // 0..40
    int viewCol = 0;  // 0..width-80
    int fg = 2;
    int bg = 0;
    bool insertMode = false;
    int pendingCommand = 0;
};

}  // namespace kestra
