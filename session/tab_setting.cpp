// The tab-setting screen.
#include "session/tab_setting.h"

#include "editor/prompts.h"
#include "editor/view.h"
#include "form/editing.h"
#include "session/editor_loop.h"

namespace kestra {

void tabSettingScreen(EditorContext& ec) {
    EditorState& e = ec.editor;
    const CurrentStyle saved = e.style;
    showPrompt(ec, PromptId::SetTabs);
    showPosition(ec);
    // The highlight is written into the document, not just the screen, so it needs a redraw and
    // must come off again before the form can be saved.
    addTabHighlight(ec.doc);
    redrawView(ec);
    e.tabSettingMode = true;
    editorLoop(ec);
    e.tabSettingMode = false;
    removeTabHighlight(ec.doc);
    redrawView(ec);
    e.style = saved;
    // Assigning the style does not change the screen's own colours.
    ec.screen.setColours(e.style.fg, e.style.bg);
}

}  // namespace kestra
