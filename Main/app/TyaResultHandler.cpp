/*
 * Sorts a batch of extracted results by SignIndex into result lines or download tasks, reporting
 * them through optional callbacks. Duplicate memory and the Found total last across batches until
 * Restart, while the returned task count covers one call.
 */
#include "Main/app/TyaResultHandler.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/text/yTextProc.h"
#include "core/text/yTrimText.h"
#include "shared/yDebugOutput.h"

int TyaResultHandler::HandleResults(const TyaStringList &list)
{
    int tasks = 0;
    for (const auto &item : list) {
        const QString value = Dequote(yTrimText(item->Text));
        if (value.isEmpty())
            continue;
        // A repeat is dropped before Found is raised. The value is remembered before SignIndex is
        // examined, so one that ends up creating no task also counts as seen.
        if (CheckUnique) {
            if (Contains(value))
                continue;
            AddUnique(value);
        }
        switch (item->SignIndex) {
        case 1:
            ++Found;
            if (OnResultLine)
                OnResultLine(value);
            break;
        case 2:
            ++Found;
            if (OnResultLine)
                OnResultLine(value + QStringLiteral(" | ") + item->Source);
            break;
        case 0: {
            ++Found;
            if (OnFound)
                OnFound(value);
            else
                yOutputDebugString(QStringLiteral("Found:") + value);
            // The limit holds back tasks, not reports: with CountEx 2 and five new values, Found
            // grows by 5 and tasks stops at 2. A CountEx of -1 means no limit.
            if (list.CountEx != -1 && tasks >= list.CountEx)
                break;
            if (!Controller)
                break;
            const int before = Controller->DownloadItemCount();
            TyaDownloadItem *task = Controller->AddTask(value, item->Title, ypsNone, item->Source,
                                                        item->SignType == 1 ? QString() : item->Suppers, CheckUnique);
            // An item returned without the list growing is not new, so its state and group stay
            // untouched.
            if (!task || Controller->DownloadItemCount() == before)
                break;
            task->SetState(ypsPending);
            Controller->AddPendingItem(task);
            task->FGroupId = CurrentGroupId ? CurrentGroupId() : -1;
            ++tasks;
            if (OnDownloadAdded)
                OnDownloadAdded(task);
            break;
        }
        default:
            break;
        }
    }
    return tasks;
}

void TyaResultHandler::Restart()
{
    FUnique.clear();
    Found = 0;
}

bool TyaResultHandler::Contains(const QString &value) const
{
    // Case folding makes "A.ZIP" and "a.zip" one entry; adding and removing must fold alike.
    return FUnique.contains(value.toCaseFolded());
}

void TyaResultHandler::AddUnique(const QString &value)
{
    FUnique.insert(value.toCaseFolded());
}

void TyaResultHandler::RemoveUnique(const QString &value)
{
    FUnique.remove(value.toCaseFolded());
}
