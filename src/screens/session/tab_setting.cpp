// The tab-setting screen.
#include "screens/session/tab_setting.h"

#include "models/form/editing.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"

namespace kestra {

Task<void> tabSettingScreen(EditingUi ed) {
    const EditorView view = ed.view;
    EditorState& e = view.editor;
    // A copy, because the Alt+letter style keys still work inside the loop and can change e.style.
    const CurrentStyle saved = e.style;
    showPrompt(view, PromptId::SetTabs);
    showPosition(view);
    addTabHighlight(view.doc);
    redrawView(view);
    e.tabSettingMode = true;
    co_await editorLoop(ed);
    e.tabSettingMode = false;
    // The highlight sits in the document's own cells, so it comes off before the redraw, or the
    // view would still show it.
    removeTabHighlight(view.doc);
    redrawView(view);
    e.style = saved;
    view.screen.setColours(e.style.fg, e.style.bg);
}

}  // namespace kestra
