/*
 * Registers system-wide keys with the X server and reports their presses. A text becomes one
 * number, modifiers in the upper 16 bits and key symbol in the lower; Add finds the key code for
 * the symbol, grabs it on the root window and files the grab in FGrabs under a new identifier.
 * nativeEventFilter compares incoming key presses with that table and emits Pressed. Without an
 * X11 connection Add answers 0 and no event filter is installed.
 */
#include "TyaKeyGrabber.h"

#include "Main/capture/yHotKeyText.h"
#include "gui/yLang.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// The symbols of F1 to F35 follow one another, so F5 is 0xffbe + 4 = 0xffc2.
constexpr std::uint32_t kKeySymF1 = 0xffbe;

// Null without an application object or when the session is not X11, such as a Wayland one;
// callers must test for it.
xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : 0;
}

// The key symbol of a key name: A-Z (as lower-case symbols), 0-9, F1-F35.
std::uint32_t keySym(const QString &key)
{
    // For ASCII letters and digits the key symbol equals the character code, so "K" gives 0x6b. A
    // lone "F" is the letter; function keys need at least two characters.
    if (key.size() == 1) {
        const QChar c = key.at(0).toLower();
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return c.unicode();
        return 0;
    }
    if (key.size() > 1 && key.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = key.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 35)
            return kKeySymF1 + static_cast<std::uint32_t>(n - 1);
    }
    return 0;
}

// Num Lock (Mod2) and Caps Lock in every combination.
constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

}  // namespace

TyaKeyGrabber::TyaKeyGrabber()
{
    if (connection()) {
        qApp->installNativeEventFilter(this);
        FFiltering = true;
    }
}

TyaKeyGrabber::~TyaKeyGrabber()
{
    // The grabs belong to the X server's state, so they are given back one by one before the table
    // goes.
    for (const Grab &grab : std::as_const(FGrabs))
        GrabKeys(grab, false);
    if (FFiltering && qApp)
        qApp->removeNativeEventFilter(this);
}

std::uint32_t TyaKeyGrabber::TextToHotKey(const QString &text)
{
    const TyaHotKeyParts parts = SeparateKeyStr(text);
    const std::uint32_t sym = keySym(parts.Key);
    if (!sym)
        return 0;
    std::uint32_t modifiers = 0;
    if (parts.Ctrl)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (parts.Shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (parts.Alt)
        modifiers |= XCB_MOD_MASK_1;
    if (parts.Win)
        modifiers |= XCB_MOD_MASK_4;
    // Ctrl (4) and Alt (8) with K (0x6b) give 12 << 16 | 0x6b = 0x000c006b. A key without
    // modifiers is accepted too.
    return modifiers << 16 | sym;
}

QString TyaKeyGrabber::Unavailable()
{
    if (connection())
        return QString();
    return yLang("rsHotKeyNoX11",
                 "Global hot keys need an X11 session; this desktop session does not offer one, so the hot key "
                 "is not registered.");
}

std::uint16_t TyaKeyGrabber::Add(std::uint32_t hotKey)
{
    xcb_connection_t *c = connection();
    if (!c || !hotKey)
        return 0;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    if (!symbols)
        return 0;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, hotKey & 0xffff);
    // A symbol can sit on several keys; only the first key code is grabbed. Code 0 means that the
    // keyboard layout has no such key.
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (!code)
        return 0;
    const Grab grab{hotKey, code, static_cast<std::uint16_t>(hotKey >> 16)};
    if (!GrabKeys(grab, true))
        return 0;
    const std::uint16_t id = FNextId++;
    // When the counter wraps to 0 it goes on at 1, because 0 is the answer for a refused key.
    if (!FNextId)
        FNextId = 1;
    FGrabs.insert(id, grab);
    return id;
}

// The old identifier is void whether or not the new key is granted; an unknown one is ignored, so
// this also works for a key refused before.
std::uint16_t TyaKeyGrabber::Change(std::uint16_t id, std::uint32_t hotKey)
{
    Remove(id);
    return Add(hotKey);
}

bool TyaKeyGrabber::Remove(std::uint16_t id)
{
    const auto it = FGrabs.constFind(id);
    if (it == FGrabs.constEnd())
        return false;
    GrabKeys(*it, false);
    FGrabs.erase(it);
    return true;
}

// The X server compares modifiers exactly, so a single grab would stay silent while Num Lock or
// Caps Lock is on. Ctrl (0x04) is therefore grabbed as 0x04, 0x14, 0x06 and 0x16.
bool TyaKeyGrabber::GrabKeys(const Grab &grab, bool on)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    bool ok = true;
    for (std::uint16_t lock : kLockMasks) {
        const std::uint16_t modifiers = grab.Modifiers | lock;
        if (on) {
            // The checked form with xcb_request_check waits for the server's verdict, so a refusal
            // is known before Add answers.
            xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, modifiers, grab.KeyCode,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Another program holding the key refuses the grab.
            if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
                std::free(error);
                ok = false;
            }
        } else {
            xcb_ungrab_key(c, grab.KeyCode, root, modifiers);
        }
    }
    // One refused combination undoes them all, so a key is held completely or not at all. The
    // inner call passes false and cannot come back here.
    if (on && !ok)
        GrabKeys(grab, false);
    // Ungrab requests wait in the output buffer; without the flush the keys could stay held for a
    // while.
    xcb_flush(c);
    return ok;
}

bool TyaKeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Lock keys and mouse buttons also show in state. Ctrl with Num Lock arrives as 0x14 and is
    // reduced to 0x04, the value stored in the grab.
    const std::uint16_t modifiers = press->state & ~(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK) &
                                    (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    for (auto it = FGrabs.constBegin(); it != FGrabs.constEnd(); ++it) {
        if (it->KeyCode == press->detail && it->Modifiers == modifiers) {
            // Both values are copied before the signal, since a receiver may remove or change the
            // grab and make the iterator invalid.
            const std::uint16_t id = it.key();
            const std::uint32_t hotKey = it->HotKey;
            Q_EMIT Pressed(hotKey, id);
            return true;
        }
    }
    return false;
}
