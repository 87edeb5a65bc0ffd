#pragma once
// What the writers of one run share: its output options, the answers of the
// output path checks and the files it appends to. The run owns it (the
// steps' helper) and hands it to every writer through TyaWriterSource; a
// writer made without one gets a state of its own.

#include "core/output/TyaAppendedFiles.h"
#include "core/output/TyaOutputOptions.h"
#include "core/output/TyaOutputPaths.h"

struct TyaOutputState {
    TyaOutputOptions Options; // set before the run starts
    TyaOutputPaths Paths;
    TyaAppendedFiles Files;
};
