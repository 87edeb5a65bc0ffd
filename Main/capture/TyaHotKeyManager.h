#pragma once
// The program's system-wide hot keys (today one: show or hide the main
// window). One per process, yGetHotKeyManager(); the keys are released when
// it goes.

#include "Main/capture/TyaHotKeyItems.h"

#include <QObject>

#include <memory>

class TyaKeyGrabber;

class TyaHotKeyManager : public QObject
{
    Q_OBJECT
public:
    TyaHotKeyManager();
    ~TyaHotKeyManager() override;

    // The item's index, -1 for an empty text; an item is kept also when the
    // system refuses the key (its identifier stays 0).
    int AddGlobalHotKey(const QString &text, std::function<void()> pressEvent);
    // False for an invalid index or an unchanged text (any case).
    bool ChangeGlobalHotKey(int index, const QString &text);
    bool DeleteGlobalHotKey(int index);
    void DeleteAllGlobalHotKeys();
    TyaHotKeyItem *GetItem(int index) const { return FItems.Get(index); }
    int Count() const { return FItems.Count(); }

private:
    void HotKeyPressed(std::uint16_t id);

    std::unique_ptr<TyaKeyGrabber> FManager;
    TyaHotKeyItems FItems;
};

TyaHotKeyManager *yGetHotKeyManager();
