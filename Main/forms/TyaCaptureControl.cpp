#include "TyaCaptureControl.h"

#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "shared/TyaSysSettings.h"

#include <QAction>

TyaCaptureControl::TyaCaptureControl(TfrmMain *window) : FWindow(window) {}

TyaCaptureControl::~TyaCaptureControl() = default;

void TyaCaptureControl::ApplySettings()
{
    FWindow->Actions().UrlCapture->setShortcut(QKeySequence(yGetSysSettings()->URLCaptureShortCut));
}

void TyaCaptureControl::Connect() {}

void TyaCaptureControl::CloseCaptureWindows() {}
