#pragma once
// System-wide hot keys on X11: a key grab on the root window through xcb,
// for every combination with Num Lock and Caps Lock, so those locks never
// stop a hot key. Elsewhere (no X11 display) every registration is refused.

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class TyaKeyGrabber : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    TyaKeyGrabber();
    ~TyaKeyGrabber() override;
    TyaKeyGrabber(const TyaKeyGrabber &) = delete;
    TyaKeyGrabber &operator=(const TyaKeyGrabber &) = delete;

    // Hot-key text ("Ctrl+Shift+F9") to its code: modifiers in the upper
    // 16 bits, the key's symbol in the lower; 0 for a text it cannot read.
    static std::uint32_t TextToHotKey(const QString &text);

    // The registration's identifier, 0 when refused.
    std::uint16_t Add(std::uint32_t hotKey);
    // The new identifier (0 when refused); the old registration is gone.
    std::uint16_t Change(std::uint16_t id, std::uint32_t hotKey);
    bool Remove(std::uint16_t id);

    // Why nothing can be registered here; empty when keys can be grabbed.
    static QString Unavailable();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void Pressed(std::uint32_t hotKey, std::uint16_t id);

private:
    struct Grab {
        std::uint32_t HotKey;
        std::uint8_t KeyCode;
        std::uint16_t Modifiers;
    };
    bool GrabKeys(const Grab &grab, bool on);

    QHash<std::uint16_t, Grab> FGrabs;
    std::uint16_t FNextId = 1;
    bool FFiltering = false;
};
