#pragma once
// What the page kinds' writers need from their parser, and running a writer
// with its failure logged (a result file that cannot be written must not
// take the step down with it).

#include "core/TyaCustomWriter.h"

class TyaCustomResultParser;

// The parser's result list, rule name, rule set file and output folder.
TyaWriterSource yWriterSourceOf(const TyaCustomResultParser &parser);

// Writes; a failure is logged with the writer's message. Answers success.
bool yRunWriter(TyaCustomWriter &writer);
