/*
 * Ties the main window to the shared capture helper and the global hot key manager. The
 * constructor wires only the menu action; Connect, which takes effect once, attaches the overlay's
 * signals and then runs ApplySettings, which can be called again after each settings change.
 * Capture hides the window when it goes on, and ending it by command, accept or cancel brings the
 * window back.
 */
#include "TyaCaptureControl.h"

#include "Main/capture/TfrmObjectDraw.h"
#include "Main/capture/TyaHotKeyManager.h"
#include "Main/capture/TyaKeyGrabber.h"
#include "Main/capture/TyaObjectDrawHelper.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "gui/yLang.h"
#include "shared/TyaSysSettings.h"

#include <QAction>
#include <QPlainTextEdit>

TyaCaptureControl::TyaCaptureControl(TfrmMain *window) : FWindow(window)
{
    connect(window->Actions().UrlCapture, &QAction::triggered, this, &TyaCaptureControl::UrlCapture);
}

TyaCaptureControl::~TyaCaptureControl()
{
    // Without Connect no overlay signal was attached and no hot key registered here, so the shared
    // objects are left alone.
    if (FConnected) {
        yGetObjectDrawHelper()->SetEnabled(false);
        yGetObjectDrawHelper()->ObjectDrawForm()->disconnect(this);
        yGetHotKeyManager()->DeleteAllGlobalHotKeys();
    }
}

void TyaCaptureControl::ApplySettings()
{
    TyaSysSettings *s = yGetSysSettings();
    FWindow->Actions().UrlCapture->setShortcut(QKeySequence(s->URLCaptureShortCut));
    TyaObjectDrawHelper *helper = yGetObjectDrawHelper();
    helper->SetDelay(s->URLCaptureDelay);
    helper->SetAddressBarName(s->GetAddressBarName());
    // Before Connect only the shortcut and helper settings are applied; the hot key waits for the
    // call Connect makes.
    if (!FConnected)
        return;
    TyaHotKeyManager *keys = yGetHotKeyManager();
    // Clearing first lets a repeated call replace the old key instead of adding a second one.
    keys->DeleteAllGlobalHotKeys();
    const int index = keys->AddGlobalHotKey(s->RestoreMainHotKeyStr, [window = FWindow] { window->ToggleVisible(); });
    FHotKeyRefused = index >= 0 && keys->GetItem(index)->FAtom == 0;
}

void TyaCaptureControl::Connect()
{
    if (FConnected)
        return;
    FConnected = true;
    TfrmObjectDraw *form = yGetObjectDrawHelper()->ObjectDrawForm();
    connect(form, &TfrmObjectDraw::OnDrawObjectAcceptEvent, this, [this](bool accept, Qt::MouseButton) { Accept(accept); });
    connect(form, &TfrmObjectDraw::OnDrawObjectKeyDownEvent, this, [this](int key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Escape) {
            Accept(false);
            return;
        }
        // Key and modifiers are joined so that they compare with the action's whole shortcut.
        const QKeySequence pressed(QKeyCombination(shift, Qt::Key(key)));
        if (pressed == FWindow->Actions().UrlCapture->shortcut())
            UrlCapture();
    });
    ApplySettings();
}

void TyaCaptureControl::UrlCapture()
{
    TyaObjectDrawHelper *helper = yGetObjectDrawHelper();
    // Tested before Enabled, so a second trigger over a highlight takes the value instead of just
    // cancelling.
    if (helper->OverlayShowing()) {
        Accept(true);
        return;
    }
    if (helper->Enabled()) {
        helper->SetEnabled(false);
        FWindow->RestoreFromTray();
    } else {
        helper->SetEnabled(true);
        FWindow->hide();
    }
}

void TyaCaptureControl::Accept(bool accept)
{
    TyaObjectDrawHelper *helper = yGetObjectDrawHelper();
    helper->SetEnabled(false);
    FWindow->RestoreFromTray();
    // The value is read after capture went off, so it has to outlast SetEnabled(false).
    if (accept)
        FWindow->StartUrlsEdit()->appendPlainText(helper->ObjectValue());
}

void TyaCaptureControl::CloseCaptureWindows()
{
    yGetObjectDrawHelper()->SetEnabled(false);
}

QString TyaCaptureControl::HotKeyNote() const
{
    // A general obstacle outranks a refused key.
    const QString unavailable = TyaKeyGrabber::Unavailable();
    if (!unavailable.isEmpty())
        return unavailable;
    if (FHotKeyRefused)
        return yLang("rsHotKeyRefused", "The hot key is taken by another program; choose another one.");
    return QString();
}
