#pragma once
// The project of the main window (and of trawlex-run --project): its
// settings, the project file name, and reading and writing the whole
// project - start URLs, results, read URLs, categories, the download list,
// every step's items and the default schedule - to one file.
//
// Two kinds of file, told apart by the extension: ".trwx" (any case) is XML
// (TyaProjectXml), anything else the binary form (TyaProjectStream).
// Project files hold site-login passwords: they are written with mode 0600
// and replaced atomically.
//
// The lists, the download controller, the parse controller and the schedule
// controller are not owned; the owner assigns them before any read or
// write. Lives on the controlling thread; no parse may run while a project
// is read.

#include "Main/app/TyaDownloadGroups.h"
#include "Main/app/TyaProjectLines.h"
#include "Main/app/TyaProjectSnapshot.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TyaCustomCtrlsHelper;
class TyaDownloadController;
class TyaMainParserController;
class TyaScheduleController;
class TyaScheduleItem;
class TyaStringItem;

class TyaFileController
{
public:
    // FileName := the program folder + "default.trw", FileVer 2.0, Init.
    TyaFileController();
    ~TyaFileController();
    TyaFileController(const TyaFileController &) = delete;
    TyaFileController &operator=(const TyaFileController &) = delete;

    // OutputPath and the download settings back to their defaults; the
    // file name, the rule file and the lists stay.
    void Init();
    // Empties the assigned lists (start URLs, read URLs, results).
    void Clear();

    const QString &FileName() const { return FFileName; }
    // A name different from the current one (case-sensitive) clears
    // OutputPath: a new project never inherits the old output folder.
    void SetFileName(const QString &fileName);

    // Loads the project when FileName names an existing file; true when
    // there was nothing to load. False with LastError set when the file
    // cannot be read or is not a readable project.
    bool Read();
    // Saves the whole project to FileName (nothing for an empty name).
    bool Write();
    // Writes an empty project to FileName (its settings kept); with
    // setDefault SetDefaultOutputPath first, so the file holds the folder.
    bool New(bool setDefault);
    // OutputPath := the file name without folder and extension, when it is
    // empty and there is a file name.
    void SetDefaultOutputPath();

    // False (LastError says why, nothing changed) when the file cannot be
    // read or is not a whole project of its kind.
    bool LoadFromFile(const QString &fileName);
    // LoadFromFile's tests alone: whether the file would load.
    static bool CheckFile(const QString &fileName, QString &error);
    bool SaveToFile(const QString &fileName, bool empty);

    // The binary form. False, with nothing changed, when the bytes are not a
    // whole project (signature, every count and record against the bytes
    // that remain); LoadFromFile then fails with InvalidFormatText.
    bool ReadFromStream(const QByteArray &bytes);
    static QString InvalidFormatText();
    QByteArray WriteToStream(bool empty);
    // The whole project as it stands now (with empty: its settings only),
    // to be written by either form on any thread.
    TyaProjectSnapshot Snapshot(bool empty);
    // The bytes of the file fileName names for a snapshot: ".trwx" XML,
    // otherwise binary.
    static QByteArray Encode(const QString &fileName, const TyaProjectSnapshot &snapshot);
    // The XML form. False (nothing changed) when the text is not a project.
    bool ReadFromXml(const QByteArray &text);
    QByteArray WriteToXml(bool empty);

    // ".trwx", any case.
    static bool IsXmlFile(const QString &fileName);

    // -- what the project reads and writes (not owned)
    TyaDownloadController *Controller = nullptr;
    TyaMainParserController *ParserController = nullptr;
    TyaProjectLines StartUrls;
    TyaProjectLines ResultList;
    TyaProjectLines ReadedUrls;
    // The controller whose default item is the project's schedule; the
    // process-wide one (yGetScheduleController) when none is assigned.
    TyaScheduleController *ScheduleController = nullptr;
    // Controller and ParserController in one go, with the parse's own
    // read-URL list as ReadedUrls.
    void Attach(TyaMainParserController &parser, TyaDownloadController &downloads);

    TyaDownloadGroups &Groups() { return *FGroups; }

    // -- settings
    QString RuleFile;
    QString OutputPath;
    // Results also go to this database: "sqlite:FILE" or "postgresql://..."; "" none.
    QString Database;
    qint32 SaveType = 0;
    qint32 PerThreadCount = 12;
    qint32 ReadTimeOut = 12000;
    qint32 DownloadThreadCount = 20;
    qint32 RetryCount = 3;
    bool CheckFileType = false;
    double FileVer = 2.0;

    // Why the last Read, Write, New, LoadFromFile or SaveToFile failed.
    QString LastError;

    // -- for the two formats
    TyaScheduleItem *DefaultSchedule();
    // The parse controller's helper, or none.
    TyaCustomCtrlsHelper *CtrlsHelper() const;
    // Before the step items are read: the helper takes the project's rule
    // file and every step's item list is emptied, so a project never keeps
    // items of the one read before it.
    TyaCustomCtrlsHelper *PrepareSteps();
    // The items saved for the step at index: its list, then what the run
    // found for it and has not handed over yet (texts not in the list).
    std::vector<const TyaStringItem *> StepItemsToSave(int index) const;

private:
    QString FFileName;
    std::unique_ptr<TyaDownloadGroups> FGroups;
};
