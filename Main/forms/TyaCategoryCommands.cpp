#include "TyaCategoryCommands.h"

#include "Main/forms/TfrmMain.h"

TyaCategoryCommands::TyaCategoryCommands(TfrmMain *window) : FWindow(window) {}
