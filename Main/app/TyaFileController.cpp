/*
 * Holds a project's settings and turns the whole project into file bytes and back. For saving,
 * Snapshot copies settings, lists, groups, downloads and step items into a plain value, and the
 * file extension decides whether the XML or the binary writer encodes it. For loading, the file is
 * read in full first and its bytes go to the matching reader, which fills this object. Downloads
 * and steps come from controllers the owner attaches beforehand; without them Snapshot leaves
 * those parts out. Read, Write, New, LoadFromFile and SaveToFile share LastError and clear it on
 * entry.
 */
#include "Main/app/TyaFileController.h"

#include "Main/app/TyaProjectStream.h"
#include "Main/app/TyaProjectXml.h"
#include "shared/yAtomicFile.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/items/TyaStringListKeys.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/schedule/TyaScheduleController.h"
#include "core/schedule/TyaScheduleItem.h"
#include "core/text/yUrl.h"
#include "shared/TyaSecretStore.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

TyaFileController::TyaFileController()
    : FFileName(yUserDataDir() + QStringLiteral("default.trw")), FGroups(TyaDownloadGroups::GetInstance())
{
    Init();
}

TyaFileController::~TyaFileController() = default;

// The values repeat the member initialisers in the header, so a changed default has to be changed
// in both places. RuleFile and FileVer are not reset here.
void TyaFileController::Init()
{
    OutputPath.clear();
    Database.clear();
    SaveType = 0;
    PerThreadCount = 12;
    ReadTimeOut = 12000;
    DownloadThreadCount = 20;
    RetryCount = 3;
    CheckFileType = false;
}

void TyaFileController::Clear()
{
    // A list the owner has not assigned is skipped, so this may be called with only some of them
    // set.
    for (TyaProjectLines *lines : {&StartUrls, &ReadedUrls, &ResultList})
        if (lines->Assigned())
            lines->Set({});
}

void TyaFileController::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    OutputPath.clear();
}

bool TyaFileController::IsXmlFile(const QString &fileName)
{
    // suffix() is the text after the last dot: "a.b.TRWX" gives "TRWX" and counts as XML, while
    // "a.trwx.bak" gives "bak" and is treated as binary.
    return QFileInfo(fileName).suffix().compare(QLatin1String("trwx"), Qt::CaseInsensitive) == 0;
}

bool TyaFileController::Read()
{
    LastError.clear();
    // A name without an existing file is a success, not an error: the current values simply stay.
    // Callers that must know whether something was loaded cannot tell it from the result.
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile())
        return true;
    return LoadFromFile(FFileName);
}

bool TyaFileController::Write()
{
    LastError.clear();
    if (FFileName.isEmpty())
        return true;
    return SaveToFile(FFileName, false);
}

bool TyaFileController::New(bool setDefault)
{
    LastError.clear();
    if (FFileName.isEmpty())
        return true;
    // The output folder first, so that the file holds it: the new project
    // is read back from the file at once.
    if (setDefault)
        SetDefaultOutputPath();
    // Only the file becomes empty. Lists, downloads and step items in memory are left alone,
    // because Snapshot just skips them when empty is true.
    return SaveToFile(FFileName, true);
}

void TyaFileController::SetDefaultOutputPath()
{
    // completeBaseName cuts the folder and the last extension only, so "/p/site.v2.trw" gives
    // "site.v2". The result is a bare name, not a full path.
    if (!FFileName.isEmpty() && OutputPath.isEmpty())
        OutputPath = QFileInfo(FFileName).completeBaseName();
}

namespace {

bool readWhole(const QString &fileName, QByteArray &bytes, QString &error)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        // readAll has no failure result of its own, so the error state is what tells a genuinely
        // empty file from a failed read. After a failure bytes may hold part of the file.
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
    return false;
}

} // namespace

bool TyaFileController::CheckFile(const QString &fileName, QString &error)
{
    QByteArray bytes;
    if (!readWhole(fileName, bytes, error))
        return false;
    if (IsXmlFile(fileName)) {
        if (TyaProjectXml::Check(bytes, error))
            return true;
        // On the right, error still holds the reason from Check; the new message is built around
        // it before the assignment replaces it.
        error = QStringLiteral("%1 is not a project file: %2").arg(QDir::toNativeSeparators(fileName), error);
        return false;
    }
    // An empty binary file passes without the format test, whereas an empty XML file has already
    // gone through TyaProjectXml::Check above.
    if (bytes.isEmpty() || TyaProjectStream::WellFormed(bytes))
        return true;
    error = InvalidFormatText() + QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(fileName));
    return false;
}

bool TyaFileController::LoadFromFile(const QString &fileName)
{
    LastError.clear();
    QByteArray bytes;
    if (!readWhole(fileName, bytes, LastError))
        return false;
    if (IsXmlFile(fileName)) {
        if (!ReadFromXml(bytes)) {
            LastError = QStringLiteral("%1 is not a project file: %2").arg(QDir::toNativeSeparators(fileName), LastError);
            return false;
        }
        return true;
    }
    if (!ReadFromStream(bytes)) {
        LastError = InvalidFormatText() + QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return true;
}

// Works from the snapshot alone and touches no member, so TyaProjectAutoSave can call it on its
// writer thread while the project goes on changing.
QByteArray TyaFileController::Encode(const QString &fileName, const TyaProjectSnapshot &snapshot)
{
    return IsXmlFile(fileName) ? TyaProjectXml::Write(snapshot) : TyaProjectStream::Write(snapshot);
}

bool TyaFileController::SaveToFile(const QString &fileName, bool empty)
{
    LastError.clear();
    const QByteArray content = IsXmlFile(fileName) ? WriteToXml(empty) : WriteToStream(empty);
    yRemoveAtomicLeftovers(fileName);
    return yWriteFileAtomic(fileName, content, &LastError, TyaFileAccess::OwnerOnly);
}

bool TyaFileController::ReadFromStream(const QByteArray &bytes)
{
    return TyaProjectStream::Read(*this, bytes);
}

QString TyaFileController::InvalidFormatText()
{
    return QStringLiteral("Invalid file format!");
}

QByteArray TyaFileController::WriteToStream(bool empty)
{
    // Snapshot does not copy FileVer, and the static Encode cannot set it, so the auto-save sets
    // the same value itself when it writes a binary file.
    FileVer = 2.0;
    return TyaProjectStream::Write(Snapshot(empty));
}

bool TyaFileController::ReadFromXml(const QByteArray &text)
{
    return TyaProjectXml::Read(*this, text, LastError);
}

QByteArray TyaFileController::WriteToXml(bool empty)
{
    return TyaProjectXml::Write(Snapshot(empty));
}

TyaScheduleItem *TyaFileController::DefaultSchedule()
{
    TyaScheduleController *schedule = ScheduleController ? ScheduleController : yGetScheduleController();
    return schedule->GetDefaultSchedule();
}

TyaCustomCtrlsHelper *TyaFileController::CtrlsHelper() const
{
    return ParserController ? ParserController->CtrlsHelper() : nullptr;
}

TyaCustomCtrlsHelper *TyaFileController::PrepareSteps()
{
    TyaCustomCtrlsHelper *helper = CtrlsHelper();
    if (!helper)
        return nullptr;
    helper->SetRuleFile(RuleFile);
    for (int i = 0; i < helper->Count(); ++i) {
        // Copies of a deep step not made yet hold nothing.
        TyaCustomParserController *step = helper->MadeController(i);
        if (!step)
            continue;
        // The queue points into the list.
        step->ParserHelper()->ClearQueue();
        step->GetList()->Clear();
    }
    return helper;
}

TyaProjectSnapshot TyaFileController::Snapshot(bool empty)
{
    TyaProjectSnapshot snap;
    snap.Empty = empty;
    const TyaScheduleItem *schedule = DefaultSchedule();
    snap.OutputPath = OutputPath;
    snap.Database = Database;
    snap.RuleFile = RuleFile;
    snap.ScheduleIndex = schedule->FScheduleIndex;
    snap.RemindType = schedule->FRemindType;
    snap.RemindTime = schedule->FRemindTime;
    snap.RemindDate = schedule->FRemindDate;
    snap.RemindOnStart = schedule->FRemindOnStart;
    snap.SaveType = SaveType;
    snap.PerThreadCount = PerThreadCount;
    snap.ReadTimeOut = ReadTimeOut;
    snap.DownloadThreadCount = DownloadThreadCount;
    snap.RetryCount = RetryCount;
    snap.CheckFileType = CheckFileType;
    snap.FocusedGroupState = FGroups->FocusedGroupState;
    snap.FocusedGroupId = FGroups->FocusedGroupId;
    // Set before the early return, so even an empty snapshot tells "no download controller" apart
    // from "a controller with no downloads".
    snap.HasDownloads = Controller != nullptr;
    if (empty)
        return snap;
    const auto lines = [](const TyaProjectLines &list) { return list.Assigned() ? list.Get() : QStringList(); };
    snap.StartUrls = lines(StartUrls);
    snap.ResultList = lines(ResultList);
    snap.ReadedUrls = lines(ReadedUrls);
    snap.Groups.reserve(size_t(FGroups->Count()));
    // This walks the user categories only; the three fixed groups are separate members of
    // TyaDownloadGroups and never appear in Item(i). GroupState is not copied.
    for (int i = 0; i < FGroups->Count(); ++i) {
        const TyaDownloadGroup *group = FGroups->Item(i);
        snap.Groups.push_back({group->GroupType, group->GroupId, group->DisplayName});
    }
    if (Controller) {
        snap.Downloads.reserve(size_t(Controller->DownloadItemCount()));
        // Asked once before the loop, so every password in one snapshot is handled the same way:
        // all as keyring references or all as they are.
        const bool keyring = yUseKeyring();
        for (int i = 0; i < Controller->DownloadItemCount(); ++i) {
            const TyaDownloadItem *item = Controller->Item(i);
            TyaProjectSnapshot::Download d;
            d.Url = item->FUrl;
            d.FileName = item->FFileName;
            d.SaveTo = item->FSaveTo;
            d.Referer = item->FReferer;
            d.UserName = item->FUserName;
            // With the keyring in use the file gets a reference, one keyring
            // entry per distinct password.
            d.Password = keyring ? yKeyringReferenceFor(item->FPassword,
                                                        QStringLiteral("Trawlex project login %1 %2")
                                                            .arg(yGetUrlHost(item->FUrl, false), item->FUserName))
                                 : item->FPassword;
            d.FileSize = item->FFileSize;
            d.Position = item->FPosition;
            d.DownloadTime = item->FDownloadTime;
            d.FileTime = item->FFileTime;
            d.State = item->FState;
            d.GroupId = item->FGroupId;
            d.UseAuthentication = item->FUseAuthentication;
            d.Resume = item->FResume;
            snap.Downloads.push_back(std::move(d));
        }
    }
    if (const TyaCustomCtrlsHelper *helper = CtrlsHelper()) {
        snap.Steps.reserve(size_t(helper->Count()));
        for (int i = 0; i < helper->Count(); ++i) {
            TyaProjectSnapshot::Step step;
            step.Key = helper->StepKey(i);
            // These are pointers into lists owned elsewhere, so the fields are copied into
            // step.Items right away and the snapshot stays valid when the lists change later.
            const std::vector<const TyaStringItem *> items = StepItemsToSave(i);
            step.Items.reserve(items.size());
            for (const TyaStringItem *item : items)
                step.Items.push_back({item->Text, item->Title, item->Suppers, item->ParentIndex, item->ItemState()});
            snap.Steps.push_back(std::move(step));
        }
    }
    return snap;
}

// Merges two sources by key: with A and B in the step's list and B and C waiting, the result is A,
// B, C, and B is the list's own item. A step not made yet contributes just its waiting items. The
// pointers belong to those lists and hold only while the lists are unchanged.
std::vector<const TyaStringItem *> TyaFileController::StepItemsToSave(int index) const
{
    std::vector<const TyaStringItem *> items;
    const TyaCustomCtrlsHelper *helper = CtrlsHelper();
    if (!helper)
        return items;
    // A copy of a deep step not made yet has no list of its own.
    const TyaCustomParserController *step = helper->MadeController(index);
    if (step)
        for (const auto &item : *step->GetList())
            items.push_back(item.get());
    if (const TyaStringList *waiting = helper->WaitingFor(index)) {
        QSet<QString> present;
        for (const TyaStringItem *item : items)
            present.insert(TyaStringListKeys::KeyOf(item->Text));
        for (const auto &item : *waiting)
            if (!present.contains(TyaStringListKeys::KeyOf(item->Text)))
                items.push_back(item.get());
    }
    return items;
}

void TyaFileController::Attach(TyaMainParserController &parser, TyaDownloadController &downloads)
{
    ParserController = &parser;
    Controller = &downloads;
    // Binds to the parser's own list, so read URLs found during a run are saved without copying
    // them over first. StartUrls and ResultList are not touched and must be assigned separately.
    ReadedUrls = TyaProjectLines::Of(&parser.CtrlsHelper()->ReadedList());
}
