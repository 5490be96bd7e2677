// What the open form is being used for.
#pragma once

namespace kestra {

// FillIn: a form is filled in (its master text is protected). NewMaster and
// EditMaster: a master is designed (called master editing). ChoosingFile: a
// form is being chosen from the file list.
enum class FormMode { FillIn = 1, NewMaster = 2, EditMaster = 3, ChoosingFile = 4 };

// Master editing: every cell can be typed over.
inline bool masterEditing(FormMode mode) {
    return mode == FormMode::NewMaster || mode == FormMode::EditMaster;
}

}  // namespace kestra
