/*
 * Ties hot-key texts to callbacks. The grabber registers a key and answers an identifier, the item
 * list keeps it with the text and the callback, and a press comes back with that identifier and is
 * led to its callback. Identifier 0 marks an item without a registration. Callers address items by
 * index, which shifts when an earlier item is deleted.
 */
#include "TyaHotKeyManager.h"

#include "Main/capture/TyaKeyGrabber.h"

#include <QCoreApplication>

TyaHotKeyManager::TyaHotKeyManager() : FManager(std::make_unique<TyaKeyGrabber>())
{
    connect(FManager.get(), &TyaKeyGrabber::Pressed, this,
            [this](std::uint32_t, std::uint16_t id) { HotKeyPressed(id); });
}

TyaHotKeyManager::~TyaHotKeyManager()
{
    DeleteAllGlobalHotKeys();
}

int TyaHotKeyManager::AddGlobalHotKey(const QString &text, std::function<void()> pressEvent)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    TyaHotKeyItem *item = FItems.Add();
    item->FHotKey = TyaKeyGrabber::TextToHotKey(trimmed);
    // Text that gives no usable key makes FHotKey 0, for which Add answers 0; the item is kept
    // without a grab.
    item->FAtom = FManager->Add(item->FHotKey);
    item->FHotKeyStr = trimmed;
    item->FPressEvent = std::move(pressEvent);
    return FItems.Count() - 1;
}

bool TyaHotKeyManager::ChangeGlobalHotKey(int index, const QString &text)
{
    TyaHotKeyItem *item = FItems.Get(index);
    if (!item || item->FHotKeyStr.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    item->FHotKey = TyaKeyGrabber::TextToHotKey(text);
    // The old key is released before the new one is tried, so a refusal leaves FAtom at 0 with
    // neither key registered, and the answer is still true.
    item->FAtom = FManager->Change(item->FAtom, item->FHotKey);
    item->FHotKeyStr = text.trimmed();
    return true;
}

bool TyaHotKeyManager::DeleteGlobalHotKey(int index)
{
    TyaHotKeyItem *item = FItems.Get(index);
    if (!item)
        return false;
    // A refused key has nothing to remove; its item goes all the same.
    if (item->FAtom && !FManager->Remove(item->FAtom))
        return false;
    FItems.Delete(index);
    return true;
}

void TyaHotKeyManager::DeleteAllGlobalHotKeys()
{
    // Runs backwards because a deletion moves the later items down; forwards it would skip every
    // second one.
    for (int i = FItems.Count() - 1; i >= 0; --i)
        DeleteGlobalHotKey(i);
}

void TyaHotKeyManager::HotKeyPressed(std::uint16_t id)
{
    for (int i = 0; i < FItems.Count(); ++i) {
        TyaHotKeyItem *item = FItems.Get(i);
        // The test of id keeps items with a refused key, whose FAtom is 0, from ever matching.
        if (item->FAtom == id && id) {
            if (item->FPressEvent)
                item->FPressEvent();
            return;
        }
    }
}

TyaHotKeyManager *yGetHotKeyManager()
{
    // Lives as long as the application: released before the display goes.
    static TyaHotKeyManager *manager = [] {
        // Nothing deletes this object, so the aboutToQuit handler and not the destructor gives the
        // keys back. The application object must exist at the first call.
        auto *m = new TyaHotKeyManager;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, m, [m] { m->DeleteAllGlobalHotKeys(); });
        return m;
    }();
    return manager;
}
