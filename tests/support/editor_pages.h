// A check of the editor pages for scenario tests: the editor page (1) and
// its shadow page (2) agree cell for cell, and their work area shows the
// open form through the editor's view.
#pragma once

#include <gtest/gtest.h>

#include "screens/editor/editor_view.h"

namespace kestra::test {

// Rows 1..25 of pages 1 and 2 hold the same cells, and screen cell (i, j)
// of rows 1..23 holds form cell (viewRow + i, viewCol + j) with its style
// as the attribute.
::testing::AssertionResult editorPagesShowForm(EditorView view);

}  // namespace kestra::test
