#pragma once
// Everything a project file holds, copied out of the live objects at one
// moment (TyaFileController::Snapshot, on the controlling thread). The
// texts are shared copies, so taking one is cheap; turning it into the
// bytes of a file (TyaProjectStream, TyaProjectXml) touches nothing else
// and may run on any thread, so a big project is saved without holding up
// the window.

#include <QString>
#include <QStringList>

#include <vector>

struct TyaProjectSnapshot {
    struct Group {
        qint32 GroupType = 0;
        qint32 GroupId = -1;
        QString DisplayName;
    };
    struct Download {
        QString Url, FileName, SaveTo, Referer, UserName, Password;
        qint64 FileSize = 0;
        qint64 Position = 0;
        double DownloadTime = 0;
        double FileTime = 0;
        qint32 State = 0;
        qint32 GroupId = -1;
        bool UseAuthentication = false;
        bool Resume = false;
    };
    struct StepItem {
        QString Text, Title, Suppers;
        qint32 ParentIndex = 0;
        qint32 ItemState = 0;
    };
    struct Step {
        QString Key;
        std::vector<StepItem> Items;
    };

    // An empty project: its settings only.
    bool Empty = false;
    QString OutputPath;
    QString Database;
    QString RuleFile;
    qint32 ScheduleIndex = 0;
    qint32 RemindType = 0;
    double RemindTime = 0;
    double RemindDate = 0;
    bool RemindOnStart = false;
    qint32 SaveType = 0;
    qint32 PerThreadCount = 12;
    qint32 ReadTimeOut = 12000;
    qint32 DownloadThreadCount = 20;
    qint32 RetryCount = 3;
    bool CheckFileType = false;
    qint32 FocusedGroupState = -1;
    qint32 FocusedGroupId = -1;

    QStringList StartUrls, ResultList, ReadedUrls;
    std::vector<Group> Groups;
    // Whether a download controller was assigned (the XML form then has a
    // "downloads" element, also when it is empty).
    bool HasDownloads = false;
    std::vector<Download> Downloads;
    // One per step of the parse controller, in step order.
    std::vector<Step> Steps;
};
