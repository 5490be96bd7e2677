// What the open form is being used for.
#pragma once

namespace kestra {

// FillIn: a form is filled in (its master text is protected). NewMaster and
// EditMaster: a master is designed (called master editing). ChoosingFile: a
// form is being chosen from the file list.
enum class FormMode { FillIn = 1, NewMaster = 2, EditMaster = 3, ChoosingFile = 4 };

// What the editing operations need to know of the mode: master editing (a
// new or an opened master: every cell can be typed over) or filling in a
// form (master text is protected, field positions and tab stops keep their
// kind).
enum class FormUse { Master, FillingIn };

inline FormUse formUse(FormMode mode) {
    return mode == FormMode::FillIn ? FormUse::FillingIn : FormUse::Master;
}

// The extension of the files a mode opens and saves: filled-in forms .FMS,
// masters .FM_.
inline const char* formFileExtension(FormMode mode) {
    return mode == FormMode::FillIn ? ".FMS" : ".FM_";
}

}  // namespace kestra
