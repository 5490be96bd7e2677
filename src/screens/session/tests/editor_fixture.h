// The session tests' editor fixture is the harness's (shared with the
// tools' and the editor's scenario tests).
#pragma once

#include "tests/support/editor_fixture.h"
