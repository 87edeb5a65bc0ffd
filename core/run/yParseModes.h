#pragma once
// How a parse starts and where a whole run stands.

// ywmNormal: add the given items and go on with what is not finished;
// ywmSingle: go on with what is not finished, ignoring the given items;
// ywmRestart: read everything again.
enum TyaWorkingMode : int {
    ywmNormal = 0,
    ywmSingle = 1,
    ywmRestart = 2,
};

enum TyaParseStatus : int {
    psNone = 0,
    psDone = 1,
    psParsing = 2,
};
