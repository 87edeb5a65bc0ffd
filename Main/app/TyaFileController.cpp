#include "Main/app/TyaFileController.h"

#include "Main/app/TyaProjectStream.h"
#include "Main/app/TyaProjectXml.h"
#include "shared/yAtomicFile.h"

#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/schedule/TyaScheduleController.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TyaFileController::TyaFileController()
    : FFileName(yAppDir() + QStringLiteral("default.trw")), FGroups(TyaDownloadGroups::GetInstance())
{
    Init();
}

TyaFileController::~TyaFileController() = default;

void TyaFileController::Init()
{
    OutputPath.clear();
    SaveType = 0;
    PerThreadCount = 12;
    ReadTimeOut = 12000;
    DownloadThreadCount = 20;
    RetryCount = 3;
    CheckFileType = false;
}

void TyaFileController::Clear()
{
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
    return QFileInfo(fileName).suffix().compare(QLatin1String("trwx"), Qt::CaseInsensitive) == 0;
}

bool TyaFileController::Read()
{
    LastError.clear();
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
    return SaveToFile(FFileName, true);
}

void TyaFileController::SetDefaultOutputPath()
{
    if (!FFileName.isEmpty() && OutputPath.isEmpty())
        OutputPath = QFileInfo(FFileName).completeBaseName();
}

bool TyaFileController::LoadFromFile(const QString &fileName)
{
    LastError.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LastError = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LastError = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    if (IsXmlFile(fileName)) {
        if (!ReadFromXml(bytes)) {
            LastError = QStringLiteral("%1 is not a project file: %2").arg(QDir::toNativeSeparators(fileName), LastError);
            return false;
        }
        return true;
    }
    ReadFromStream(bytes);
    return true;
}

bool TyaFileController::SaveToFile(const QString &fileName, bool empty)
{
    LastError.clear();
    const QByteArray content = IsXmlFile(fileName) ? WriteToXml(empty) : WriteToStream(empty);
    return yWriteFileAtomic(fileName, content, &LastError, TyaFileAccess::OwnerOnly);
}

void TyaFileController::ReadFromStream(const QByteArray &bytes)
{
    TyaProjectStream::Read(*this, bytes);
}

QByteArray TyaFileController::WriteToStream(bool empty)
{
    FileVer = 2.0;
    return TyaProjectStream::Write(*this, empty);
}

bool TyaFileController::ReadFromXml(const QByteArray &text)
{
    return TyaProjectXml::Read(*this, text, LastError);
}

QByteArray TyaFileController::WriteToXml(bool empty)
{
    return TyaProjectXml::Write(*this, empty);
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

void TyaFileController::Attach(TyaMainParserController &parser, TyaDownloadController &downloads)
{
    ParserController = &parser;
    Controller = &downloads;
    ReadedUrls = TyaProjectLines::Of(&parser.CtrlsHelper()->ReadedList());
}
