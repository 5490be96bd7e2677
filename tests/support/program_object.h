// The whole program object, for the tests that read or set the state of
// every layer at once (the editor's and the form session's): the harness's
// TestProgram::program() gives it.
#pragma once

#include "shell/program.h"
#include "tests/support/test_program.h"
