#pragma once
// A download category. User categories (type 0) are stored in the project;
// the three fixed groups (type 1) are not.

#include <QString>

struct TyaDownloadGroup {
    QString DisplayName;
    qint32 GroupType = 0;   // 0 a user category, 1 a fixed group
    qint32 GroupState = 0;  // 0 all downloads, 1 finished, 2 unfinished
    qint32 GroupId = -1;
};
