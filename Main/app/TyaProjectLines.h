#pragma once
// A list of lines a project reads and writes without owning it: the start
// URLs and results (the main window's editors) and the read URLs (the
// controls helper's list). The owner hands two functions over; Of() makes
// them for the usual holders.

#include <QStringList>

#include <functional>

class TyaReadedList;

struct TyaProjectLines {
    std::function<QStringList()> Get;
    std::function<void(const QStringList &lines)> Set;

    bool Assigned() const { return Get && Set; }

    static TyaProjectLines Of(QStringList *list);
    static TyaProjectLines Of(TyaReadedList *list);
};
