// The tab-setting screen.
#include "screens/session/tab_setting.h"

#include "models/form/editing.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"

namespace kestra {

Task<void> tabSettingScreen(EditorContext& ec) {
    EditorState& e = ec.editor;
    const CurrentStyle saved = e.style;
    showPrompt(ec, PromptId::SetTabs);
    showPosition(ec);
    addTabHighlight(ec.doc);
    redrawView(ec);
    e.tabSettingMode = true;
    co_await editorLoop(ec);
    e.tabSettingMode = false;
    removeTabHighlight(ec.doc);
    redrawView(ec);
    e.style = saved;
    ec.screen.setColours(e.style.fg, e.style.bg);
}

}  // namespace kestra
