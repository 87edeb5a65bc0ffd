#pragma once
// The registered hot keys of the program: the notification to call, the
// identifier of the registration (0 when the system refused it, which never
// fires), the hot-key code and the text it was made from.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TyaHotKeyItem {
    std::function<void()> FPressEvent;
    std::uint16_t FAtom = 0;
    std::uint32_t FHotKey = 0;
    QString FHotKeyStr;
};

class TyaHotKeyItems
{
public:
    TyaHotKeyItem *Add();
    void Delete(int index);
    int Count() const { return static_cast<int>(FItems.size()); }
    TyaHotKeyItem *Get(int index) const;

private:
    std::vector<std::unique_ptr<TyaHotKeyItem>> FItems;
};
