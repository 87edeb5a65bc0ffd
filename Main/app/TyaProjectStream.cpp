/*
 * Turns a project snapshot into the bytes of a binary project file and fills a live project from
 * such bytes. Nothing in the format is tagged: a value is known only by its place, so Write and
 * the read functions must go through the same sections in the same order with the same widths.
 * Read first runs WellFormed, a dry pass over counts and record sizes, and only then changes the
 * project. One Reader is handed from section to section and carries the position; one Writer
 * collects the output.
 */
#include "Main/app/TyaProjectStream.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaProjectSnapshot.h"

#include "core/base/yDebugLog.h"
#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "shared/TyaSecretStore.h"
#include "core/schedule/TyaScheduleItem.h"
#include "shared/yTextCodec.h"

#include <QUrl>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <limits>

namespace TyaProjectStream {
namespace {

// Reads fixed-size pieces from the front of the file. A piece that is not
// wholly there is a short read: it yields nothing and moves to the end, as
// a stream read of the whole record would.
class Reader
{
public:
    // Keeps a reference, so the bytes must outlive the Reader; the pointers that Take gives out
    // lead into them too.
    explicit Reader(const QByteArray &bytes) : FBytes(bytes) {}

    bool Take(int size, const char *&data)
    {
        if (size < 0 || FBytes.size() - FPos < size) {
            FPos = FBytes.size();
            return false;
        }
        data = FBytes.constData() + FPos;
        FPos += size;
        return true;
    }
    // On a short read value stays as it was, so callers that ignore the result set their count to
    // 0 beforehand.
    bool Int(qint32 &value)
    {
        const char *data;
        if (!Take(4, data))
            return false;
        value = qFromLittleEndian<qint32>(data);
        return true;
    }
    // The check against the bytes left comes first, so the cast to qsizetype below loses nothing
    // even where that type has 32 bits.
    bool Skip(qint64 size)
    {
        if (size < 0 || FBytes.size() - FPos < size) {
            FPos = FBytes.size();
            return false;
        }
        FPos += qsizetype(size);
        return true;
    }
    bool AtEnd() const { return FPos == FBytes.size(); }

private:
    const QByteArray &FBytes;
    qsizetype FPos = 0;
};

qint32 intAt(const char *record, int offset)
{
    return qFromLittleEndian<qint32>(record + offset);
}

double doubleAt(const char *record, int offset)
{
    return qFromLittleEndian<double>(record + offset);
}

// Writer::Bool stores true as -1, but any value other than 0 reads as true.
bool boolAt(const char *record, int offset)
{
    return intAt(record, offset) != 0;
}

// Only the first byte counts. Writer stores a state as a 32-bit little-endian integer, whose
// lowest byte comes first, so a number from 0 to 255 comes back the same.
TyaPersistentState stateAt(const char *record, int offset)
{
    return yPersistentStateFromInt(static_cast<unsigned char>(record[offset]));
}

// A field without a zero byte is taken at its full width, so the search stays inside the record.
// What follows the first zero is ignored.
QString textAt(const char *record, int offset, int width)
{
    const char *begin = record + offset;
    const void *zero = std::memchr(begin, 0, size_t(width));
    const qsizetype length = zero ? static_cast<const char *>(zero) - begin : width;
    const QByteArray bytes(begin, length);
    return yIsValidUtf8(bytes) ? QString::fromUtf8(bytes) : yDecodeLegacy(bytes);
}

class Writer
{
public:
    void Int(qint32 value)
    {
        char data[4];
        qToLittleEndian(value, data);
        FBytes.append(data, 4);
    }
    void Bool(bool value) { Int(value ? -1 : 0); }
    void Double(double value)
    {
        char data[8];
        qToLittleEndian(value, data);
        FBytes.append(data, 8);
    }
    void Zeros(int count) { FBytes.append(qsizetype(count), '\0'); }
    // UTF-8, cut at a character boundary so that the ending zero fits.
    void Text(const QString &text, int width)
    {
        QByteArray bytes = text.toUtf8();
        // A zero inside the text would end it on reading anyway; cutting here keeps the rest out
        // of the file.
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            bytes.truncate(nul);
        if (bytes.size() > width - 1) {
            qsizetype cut = width - 1;
            // bytes[cut] is the first byte to be dropped; if it continues a character, the whole
            // character goes. With width 128, 126 plain letters and a three-byte sign, cut moves
            // from 127 to the lead byte at 126, and two zeros fill the field.
            while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
                --cut;
            bytes.truncate(cut);
        }
        FBytes.append(bytes);
        Zeros(width - int(bytes.size()));
    }
    // The lowest 32 bits, as the format keeps them; a value that does not
    // fit is logged.
    void Low32(qint64 value, const char *what, int index, const QString &url)
    {
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            // RemoveUserInfo keeps a user name and password inside the address out of the log; an
            // address that does not parse is shown as "?".
            QUrl shown(url);
            yDebugLog(QStringLiteral("Project: the %1 of download %2 (%3) is %4 and was stored as its lowest 32 bits")
                          .arg(QLatin1String(what))
                          .arg(index + 1)
                          .arg(shown.isValid() ? shown.toString(QUrl::RemoveUserInfo) : QStringLiteral("?"))
                          .arg(value));
        }
        // The unsigned casts keep the low bits: 5368709120 (5 GiB) is stored as 1073741824, and
        // 3000000000 as -1294967296.
        Int(qint32(quint32(quint64(value))));
    }
    QByteArray &Bytes() { return FBytes; }

private:
    QByteArray FBytes;
};

// -------------------------------------------------------------- reading

void readOptions(TyaFileController &project, Reader &in)
{
    // The offsets are running sums of the widths in Write: two texts of 261 bytes put the first
    // integer at 522. The last field ends at 582; the other 807 bytes of the record are taken but
    // not looked at.
    const char *r;
    if (!in.Take(kOptionsSize, r))
        return;
    project.OutputPath = textAt(r, 0, 261);
    project.RuleFile = textAt(r, 261, 261);
    TyaScheduleItem *schedule = project.DefaultSchedule();
    schedule->FScheduleIndex = intAt(r, 522);
    schedule->FRemindType = yRemindTypeFromInt(intAt(r, 526));
    schedule->FRemindTime = doubleAt(r, 530);
    schedule->FRemindDate = doubleAt(r, 538);
    schedule->FRemindOnStart = boolAt(r, 546);
    project.SaveType = intAt(r, 550);
    project.PerThreadCount = intAt(r, 554);
    project.ReadTimeOut = intAt(r, 558);
    project.DownloadThreadCount = intAt(r, 562);
    project.RetryCount = intAt(r, 566);
    project.CheckFileType = boolAt(r, 570);
    project.Groups().FocusedGroupState = intAt(r, 574);
    project.Groups().FocusedGroupId = intAt(r, 578);
}

void readLines(TyaProjectLines &target, Reader &in, int width)
{
    QStringList lines;
    qint32 count = 0;
    in.Int(count);
    for (qint32 i = 0; i < count; ++i) {
        const char *r;
        if (!in.Take(width, r))
            break;
        lines << textAt(r, 0, width);
    }
    // Set gets an empty list too, so lines from before do not stay. Without an assigned target the
    // records were still read, as the next section begins after them.
    if (target.Assigned())
        target.Set(lines);
}

// The groups of the file replace those already there. The name comes last in the record, at 8,
// after the two integers.
void readGroups(TyaDownloadGroups &groups, Reader &in)
{
    groups.Clear();
    qint32 count = 0;
    in.Int(count);
    for (qint32 i = 0; i < count; ++i) {
        const char *r;
        if (!in.Take(kGroupSize, r))
            break;
        TyaDownloadGroup *group = groups.AddGroup();
        group->DisplayName = textAt(r, 8, 128);
        group->GroupType = intAt(r, 0);
        group->GroupId = intAt(r, 4);
    }
}

// False when a short read ended the section (and so the file).
bool readDownloads(TyaDownloadController *controller, Reader &in, bool version1)
{
    // Both versions hold the same fields in the same order. Only the url (128 or 513 bytes) and
    // the referer (128 or 256) differ in width, which shifts the offsets behind them: 808 + 385 +
    // 128 = 1321.
    const int size = version1 ? kLayout1.DownloadRecord : kLayout2.DownloadRecord;
    qint32 count = 0;
    if (!controller) {
        // Read past them: the step blocks follow.
        return in.Int(count) && in.Skip(qint64(qMax(count, 0)) * size);
    }
    controller->Clear(true);
    bool complete = in.Int(count);
    TyaDownloadItems &items = controller->Helper().Items();
    for (qint32 i = 0; complete && i < count; ++i) {
        const char *r;
        if (!in.Take(size, r)) {
            complete = false;
            break;
        }
        TyaDownloadItem *item = items.AddItem();
        if (version1) {
            item->SetUrl(textAt(r, 0, 128));
            item->FFileName = textAt(r, 128, 128);
            item->FSaveTo = textAt(r, 256, 128);
            item->FFileSize = intAt(r, 384);
            item->FDownloadTime = doubleAt(r, 388);
            item->FFileTime = doubleAt(r, 396);
            item->FReferer = textAt(r, 404, 128);
            item->SetState(stateAt(r, 532));
            item->FPosition = intAt(r, 536);
            item->FGroupId = intAt(r, 540);
            item->FUseAuthentication = boolAt(r, 544);
            item->FUserName = textAt(r, 548, 128);
            item->FPassword = yPasswordFromFile(textAt(r, 676, 128), true);
            item->FResume = boolAt(r, 804);
        } else {
            item->SetUrl(textAt(r, 0, 513));
            item->FFileName = textAt(r, 513, 128);
            item->FSaveTo = textAt(r, 641, 128);
            item->FFileSize = intAt(r, 769);
            item->FDownloadTime = doubleAt(r, 773);
            item->FFileTime = doubleAt(r, 781);
            item->FReferer = textAt(r, 789, 256);
            item->SetState(stateAt(r, 1045));
            item->FPosition = intAt(r, 1049);
            item->FGroupId = intAt(r, 1053);
            item->FUseAuthentication = boolAt(r, 1057);
            item->FUserName = textAt(r, 1061, 128);
            item->FPassword = yPasswordFromFile(textAt(r, 1189, 128), true);
            item->FResume = boolAt(r, 1317);
        }
    }
    // Also after a short read: items that are in the list must report.
    controller->Helper().InitDownloadItems(false);
    controller->Helper().ForgetTransfers();
    return complete;
}

// False after a short read. listOf gives the list at the first item (so a
// copy of a deep step is made only when it has items); nullptr skips them.
bool readStepItems(const std::function<TyaStringList *()> &listOf, Reader &in, const TyaLayout &layout)
{
    qint32 count = 0;
    if (!in.Int(count))
        return false;
    // The other fields follow the text, so their offsets depend on its width: ParentIndex is at
    // 384 in version 1.0 and at 769 in 2.0.
    const int text = layout.StepText;
    TyaStringList *list = nullptr;
    for (qint32 i = 0; i < count; ++i) {
        const char *r;
        if (!in.Take(layout.StepItemRecord, r))
            return false;
        // Asked once, at the first record. After a null answer the records are still taken, so
        // that the next step is read from its own start.
        if (i == 0)
            list = listOf();
        if (!list)
            continue;
        TyaStringItem *item = list->Add();
        item->Text = textAt(r, 0, text);
        item->Title = textAt(r, text, 128);
        item->Suppers = textAt(r, text + 128, 128);
        item->ParentIndex = intAt(r, text + 256);
        item->ChangeItemState(stateAt(r, text + 260));
    }
    return true;
}

void readSteps(TyaCustomCtrlsHelper *helper, Reader &in, const TyaLayout &layout)
{
    qint32 count = 0;
    if (!in.Int(count))
        return;
    for (qint32 i = 0; i < count; ++i) {
        const char *r;
        if (!in.Take(layout.StepKey, r))
            return;
        const QString key = textAt(r, 0, layout.StepKey);
        // A block fills the step of the same index, and only when the key matches as well;
        // otherwise its items are read past.
        const bool known = helper && helper->CheckIndex(i) && key == helper->StepKey(i);
        TyaCustomParserController *step = known ? helper->MadeController(i) : nullptr;
        // Captures step by reference: a controller made at the first item is then seen below,
        // where DoReadParentItems needs it.
        const auto listOf = [&]() -> TyaStringList * {
            if (known && !step)
                step = helper->Controller(i);
            return step ? step->GetList() : nullptr;
        };
        if (!readStepItems(listOf, in, layout))
            return;
        // Comes after the last item, when the list is complete. A step made earlier gets the call
        // even when its block has no items.
        if (step)
            helper->DoReadParentItems(step);
    }
}

// -------------------------------------------------------------- writing

void writeLines(Writer &out, const QStringList &texts)
{
    // Each line takes 513 bytes however short it is, and one of more than 512 bytes in UTF-8 is
    // cut.
    out.Int(qint32(texts.size()));
    for (const QString &text : texts)
        out.Text(text, kLayout2.ListText);
}

// Order and widths must match the version 2.0 offsets in readDownloads; a change here needs the
// same change there and in kLayout2.
void writeDownloads(Writer &out, const std::vector<TyaProjectSnapshot::Download> &downloads)
{
    out.Int(qint32(downloads.size()));
    int i = 0;
    for (const TyaProjectSnapshot::Download &item : downloads) {
        out.Text(item.Url, 513);
        out.Text(item.FileName, 128);
        out.Text(item.SaveTo, 128);
        out.Low32(item.FileSize, "file size", i, item.Url);
        out.Double(item.DownloadTime);
        out.Double(item.FileTime);
        out.Text(item.Referer, 256);
        out.Int(item.State);
        out.Low32(item.Position, "position", i, item.Url);
        out.Int(item.GroupId);
        out.Bool(item.UseAuthentication);
        out.Text(item.UserName, 128);
        out.Text(item.Password, 128);
        out.Bool(item.Resume);
        ++i;
    }
}

// The item count before the items is what lets a reader pass over a step whose key it does not
// know.
void writeSteps(Writer &out, const std::vector<TyaProjectSnapshot::Step> &steps)
{
    out.Int(qint32(steps.size()));
    for (const TyaProjectSnapshot::Step &step : steps) {
        out.Text(step.Key, kLayout2.StepKey);
        out.Int(qint32(step.Items.size()));
        for (const TyaProjectSnapshot::StepItem &item : step.Items) {
            out.Text(item.Text, 513);
            out.Text(item.Title, 128);
            out.Text(item.Suppers, 128);
            out.Int(item.ParentIndex);
            out.Int(item.ItemState);
        }
    }
}

} // namespace

// Walks the bytes by counts and sizes alone, without decoding a record. The shortest content it
// accepts has six counts of zero: 28 + 1389 + 6 * 4 = 1441 bytes.
bool WellFormed(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || qFromLittleEndian<qint32>(bytes.constData()) != kMagic)
        return false;
    // Any version number other than 1.0 gets the 2.0 layout, here as in Read; the two must choose
    // alike, or Read would walk records that were not measured.
    const bool version1 = qFromLittleEndian<double>(bytes.constData() + 8) == 1.0;
    const TyaLayout &layout = version1 ? kLayout1 : kLayout2;
    Reader in(bytes);
    qint32 count = 0;
    // Reads a count and passes over its records. The product is taken in 64 bits: 5000000 lines of
    // 513 bytes are 2565000000, too much for an int.
    const auto records = [&](int size) { return in.Int(count) && count >= 0 && in.Skip(qint64(count) * size); };
    if (!in.Skip(kHeaderSize) || !in.Skip(kOptionsSize))
        return false;
    for (int list = 0; list < 3; ++list)
        if (!records(layout.ListText))
            return false;
    if (!records(kGroupSize) || !records(layout.DownloadRecord))
        return false;
    qint32 steps = 0;
    if (!in.Int(steps) || steps < 0)
        return false;
    // Steps differ in size, so they are walked one by one; a count that is too large ends at the
    // first block that does not fit.
    for (qint32 i = 0; i < steps; ++i)
        if (!in.Skip(layout.StepKey) || !records(layout.StepItemRecord))
            return false;
    return in.AtEnd();
}

bool Read(TyaFileController &project, const QByteArray &bytes)
{
    // Success without Init: the project stays as it is.
    if (bytes.isEmpty())
        return true;
    if (!WellFormed(bytes))
        return false;
    const double version = qFromLittleEndian<double>(bytes.constData() + 8);
    const bool version1 = version == 1.0;
    const TyaLayout &layout = version1 ? kLayout1 : kLayout2;
    project.FileVer = version;
    project.Init();

    Reader in(bytes);
    in.Skip(kHeaderSize);
    readOptions(project, in);
    TyaCustomCtrlsHelper *helper = project.PrepareSteps();
    readLines(project.StartUrls, in, layout.ListText);
    readLines(project.ResultList, in, layout.ListText);
    readLines(project.ReadedUrls, in, layout.ListText);
    readGroups(project.Groups(), in);
    // After a short read the position is the end of the bytes, so there is no step block to look
    // for.
    if (readDownloads(project.Controller, in, version1))
        readSteps(helper, in, layout);
    return true;
}

QByteArray Write(const TyaProjectSnapshot &project)
{
    Writer out;
    // The exact final size, so that the buffer is allocated once. The six counts are those of the
    // three lists, the groups, the downloads and the steps; each step adds an item count of its
    // own.
    qsizetype size = kHeaderSize + kOptionsSize + 6 * 4 + qsizetype(project.Groups.size()) * kGroupSize
                     + qsizetype(project.Downloads.size()) * kLayout2.DownloadRecord;
    size += (project.StartUrls.size() + project.ResultList.size() + project.ReadedUrls.size()) * kLayout2.ListText;
    for (const TyaProjectSnapshot::Step &step : project.Steps)
        size += kLayout2.StepKey + 4 + qsizetype(step.Items.size()) * kLayout2.StepItemRecord;
    out.Bytes().reserve(size);
    // The header: signature, four zero bytes that put the version at offset 8, where Read takes it
    // from, and twelve more to fill it up: 4 + 4 + 8 + 12 = 28.
    out.Int(kMagic);
    out.Int(0);
    out.Double(2.0);
    out.Zeros(12);

    // The snapshot's Database has no field in this record; the XML form stores it.
    out.Text(project.OutputPath, 261);
    out.Text(project.RuleFile, 261);
    out.Int(project.ScheduleIndex);
    out.Int(project.RemindType);
    out.Double(project.RemindTime);
    out.Double(project.RemindDate);
    out.Bool(project.RemindOnStart);
    out.Int(project.SaveType);
    out.Int(project.PerThreadCount);
    out.Int(project.ReadTimeOut);
    out.Int(project.DownloadThreadCount);
    out.Int(project.RetryCount);
    out.Bool(project.CheckFileType);
    out.Int(project.FocusedGroupState);
    out.Int(project.FocusedGroupId);
    // The fields above take 582 bytes; these zeros bring the record to kOptionsSize.
    out.Zeros(807);

    writeLines(out, project.StartUrls);
    writeLines(out, project.ResultList);
    writeLines(out, project.ReadedUrls);
    out.Int(qint32(project.Groups.size()));
    for (const TyaProjectSnapshot::Group &group : project.Groups) {
        out.Int(group.GroupType);
        out.Int(group.GroupId);
        out.Text(group.DisplayName, 128);
    }
    writeDownloads(out, project.Downloads);
    writeSteps(out, project.Steps);
    return out.Bytes();
}

} // namespace TyaProjectStream
