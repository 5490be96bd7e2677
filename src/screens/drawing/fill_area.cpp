// FILL AREA: the highlighting of the area tool, then the fill.
#include "screens/drawing/fill_area.h"

#include "models/form/block_ops.h"
#include "screens/drawing/area_tool.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

// Back to the editor after FILL AREA: its status bar, its colours and the
// cursor where it stands.
void backToEditor(EditorContext& ec) {
    showPrompt(ec, PromptId::CurrentBar);
    placeCursor(ec);
    ec.screen.setColours(ec.editor.style.fg, ec.editor.style.bg);
}

}  // namespace

Task<int> runFillArea(EditorContext& ec) {
    EditorState& e = ec.editor;
    e.fillActive = true;
    if (e.style.doubleWidthFamily()) {
        // A fill character would need two cells; the refusal waits for a key.
        e.tools.refusalTool = " FILL AREA";
        showToolGreyBar(ec);
        co_await refuseDoubleWidth(ec);
        backToEditor(ec);
        co_return NoPendingCommand;
    }
    const AreaEnd end = co_await runAreaTool(ec, AreaOperation::Fill);
    if (end.finished) {
        fillArea(ec.doc, e.area.rect, e.currentChar.ch, e.currentChar.style, ec.use());
        redrawView(ec);
        e.area.phase = AreaPhase::None;
        e.area.operation = AreaOperation::None;
        backToEditor(ec);
        ec.screen.setCursorVisible(true);
    }
    e.fillActive = false;
    co_return end.pendingCommand;
}

}  // namespace kestra
