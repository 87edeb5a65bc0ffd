#pragma once
// How the writers of a run write, beside what each rule says (the runner's
// command line sets them before the run starts).

struct TyaOutputOptions {
    bool JsonLines = false; // every step also writes JSON Lines (a step may ask with JsonLines=1)
    bool Header = false;    // new CSV files start with a row naming the fields
};
