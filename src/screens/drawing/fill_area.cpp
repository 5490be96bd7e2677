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
void backToEditor(EditorView view) {
    showPrompt(view, PromptId::CurrentBar);
    placeCursor(view);
    view.screen.setColours(view.editor.style.fg, view.editor.style.bg);
}

}  // namespace

Task<int> runFillArea(EditingUi tools) {
    const EditorView view = tools.view;
    EditorState& e = view.editor;
    e.fillActive = true;
    if (e.style.doubleWidthFamily()) {
        // A fill character would need two cells; the refusal waits for a key.
        e.tools.refusalTool = " FILL AREA";
        showToolGreyBar(view);
        co_await refuseDoubleWidth(view);
        backToEditor(view);
        co_return NoPendingCommand;
    }
    const AreaEnd end = co_await runAreaTool(tools, AreaOperation::Fill);
    if (end.finished) {
        fillArea(view.doc, e.area.rect, e.currentChar.ch, e.currentChar.style, view.use());
        redrawView(view);
        e.area.phase = AreaPhase::None;
        e.area.operation = AreaOperation::None;
        backToEditor(view);
        view.screen.setCursorVisible(true);
    }
    e.fillActive = false;
    co_return end.pendingCommand;
}

}  // namespace kestra
